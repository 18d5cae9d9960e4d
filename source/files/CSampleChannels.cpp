/*
 * Allocates, replaces and frees the pair of float buffers behind a sample reader, where one buffer
 * may stand for both channels.
 */
#include "source/files/CSampleChannels.h"

#include <limits>

#include "CORE/VectorOps.h"

namespace Core {

CSampleChannels::~CSampleChannels()
{
    if (ownsBuffers)
        freeChannelPair(buffers);
}

bool CSampleChannels::allocate(uint32_t frames, bool separateRight)
{
    discard();
    // Keeps frames plus tail within the int that the allocator takes: at most 2147483637 frames
    // pass.
    if (frames > uint32_t(std::numeric_limits<int>::max()) - kTailFrames)
        return false;
    const int count = int(frames + kTailFrames);
    buffers[0] = vec_alloc_zeroed(count);
    buffers[1] = separateRight ? vec_alloc_zeroed(count) : buffers[0];
    if (!buffers[0] || !buffers[1]) {
        // Also frees a left buffer whose right partner could not be allocated.
        discard();
        return false;
    }
    return true;
}

void CSampleChannels::discard() { freeChannelPair(buffers); }

void CSampleChannels::startLoad()
{
    if (ownsBuffers)
        freeChannelPair(buffers);
    buffers[0] = buffers[1] = nullptr;
}

}  // namespace Core

void freeChannelPair(float** pair)
{
    if (!pair)
        return;
    // A shared buffer must be freed only once.
    if (pair[1] != pair[0])
        Core::vec_free(pair[1]);
    Core::vec_free(pair[0]);
    pair[0] = pair[1] = nullptr;
}
