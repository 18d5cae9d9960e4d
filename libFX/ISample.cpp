/*
 * Manages the padded channel blocks of a recording: setChannels takes over new blocks and frees
 * those no longer used, and the destructor clears through the same path.
 */
#include "libFX/ISample.h"

#include <algorithm>

namespace libFX {

ISample::~ISample() { freeChannels(); }

float* ISample::allocateChannel(int32_t frames)
{
    const size_t total = size_t(std::max(frames, 0)) + 2 * size_t(kChannelPadding);
    float* block = new float[total]();
    // The caller's pointer lies inside the allocation, so only freeChannel, which steps back by
    // the padding, may release it.
    return block + kChannelPadding;
}

void ISample::freeChannel(float* data)
{
    if (data)
        delete[] (data - kChannelPadding);
}

void ISample::setChannels(float** pair)
{
    float* left = pair ? pair[0] : nullptr;
    float* right = pair ? pair[1] : nullptr;
    if (hasChannels) {
        // An old block is kept if it appears on either new side, so swapping channels frees
        // nothing.
        const bool keepLeft = channelPair[0] == left || channelPair[0] == right;
        const bool keepRight = channelPair[1] == left || channelPair[1] == right;
        if (!keepLeft)
            freeChannel(channelPair[0]);
        // A mono recording holds one block twice and must free it once.
        if (!keepRight && channelPair[1] != channelPair[0])
            freeChannel(channelPair[1]);
    }
    channelPair[0] = left;
    channelPair[1] = right;
    hasChannels = pair != nullptr;
}

void ISample::freeChannels() { setChannels(nullptr); }

}  // namespace libFX
