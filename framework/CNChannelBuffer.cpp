#include "framework/CNChannelBuffer.h"

#include <algorithm>
#include <new>

#include "CORE/VectorOps.h"

namespace Ostra {

CNChannelBuffer::CNChannelBuffer() { Core::Threads::create_lock(lock_); }

CNChannelBuffer::~CNChannelBuffer()
{
    release();
    Core::Threads::destroy_lock(lock_);
}

void CNChannelBuffer::release()
{
    if (channels) {
        for (size_t i = 0; i < channelCount; ++i)
            Core::vec_free(channels[i]);
        delete[] channels;
    }
    channels = nullptr;
    channelCount = 0;
    frameCount = 0;
}

void CNChannelBuffer::allocate(size_t frames, size_t channelsWanted)
{
    release();
    channels = new float*[channelsWanted]();
    channelCount = channelsWanted;
    frameCount = frames;
    if (frames == 0)
        return;
    for (size_t i = 0; i < channelsWanted; ++i) {
        channels[i] = frames <= 0x7FFFFFFF ? Core::vec_alloc_zeroed(static_cast<int>(frames)) : nullptr;
        if (!channels[i]) {
            release();
            throw std::bad_alloc();
        }
    }
}

void CNChannelBuffer::zeroRange(size_t start, size_t frames)
{
    if (!channels || start >= frameCount)
        return;
    frames = std::min(frames, frameCount - start);
    if (frames == 0)
        return;
    for (size_t i = 0; i < channelCount; ++i)
        Core::vec_zero(channels[i] + start, static_cast<int>(frames));
}

void CNChannelBuffer::clear() { zeroRange(0, frameCount); }

void CNChannelBuffer::clearFrames(size_t frames) { zeroRange(0, frames); }

void CNChannelBuffer::clearRange(size_t start, size_t frames) { zeroRange(start, frames); }

void CNChannelBuffer::copyIn(const float* const* source, size_t count, size_t frames)
{
    if (!channels || !source)
        return;
    const int length = static_cast<int>(std::min(frames, frameCount));
    const size_t copied = std::min(count, channelCount);
    for (size_t i = 0; i < copied; ++i)
        Core::vec_copy(source[i], channels[i], length);  // a null source channel is skipped
}

void CNChannelBuffer::copyOut(float* const* destination, size_t count, size_t frames) const
{
    if (!channels || !destination)
        return;
    const int length = static_cast<int>(std::min(frames, frameCount));
    const size_t copied = std::min(count, channelCount);
    for (size_t i = 0; i < copied; ++i)
        Core::vec_copy(channels[i], destination[i], length);
}

bool CNChannelBuffer::tryLock() { return Core::Threads::try_lock(lock_); }

void CNChannelBuffer::lock() { Core::Threads::lock(lock_); }

void CNChannelBuffer::unlock() { Core::Threads::unlock(lock_); }

}  // namespace Ostra
