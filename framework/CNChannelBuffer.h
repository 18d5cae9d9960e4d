#pragma once

#include <cstddef>
#include <cstdint>

#include "CORE/Lock.h"

namespace Ostra {

// n channels of float samples of one length, each on a 64-byte boundary. The buffer never takes
// its own lock: clients that share it between threads use tryLock on both sides and skip on failure.
class CNChannelBuffer {
public:
    CNChannelBuffer();
    virtual ~CNChannelBuffer();
    CNChannelBuffer(const CNChannelBuffer&) = delete;
    CNChannelBuffer& operator=(const CNChannelBuffer&) = delete;

    void release();
    // Replaces the storage with zeroed channels; throws std::bad_alloc when memory runs out.
    void allocate(size_t frames, size_t channels);

    void clear();
    void clearFrames(size_t frames);
    void clearRange(size_t start, size_t frames);

    // The first min(channel count, count) channels; frames beyond the buffer's length are not copied.
    // Neither allocates nor locks: safe on the audio thread.
    void copyIn(const float* const* source, size_t count, size_t frames);
    void copyOut(float* const* destination, size_t count, size_t frames) const;

    bool tryLock();
    // Waits for the lock: for a writer whose reader only tries it and holds it briefly.
    void lock();
    void unlock();

    float* getChannel(size_t index) const { return index < channelCount ? channels[index] : nullptr; }
    float** getChannels() const { return channels; }
    size_t getChannelCount() const { return channelCount; }
    size_t getFrameCount() const { return frameCount; }

private:
    void zeroRange(size_t start, size_t frames);

    float** channels = nullptr;
    size_t channelCount = 0;
    size_t frameCount = 0;
    Core::Threads::Lock lock_;
};

}  // namespace Ostra
