#pragma once

#include <cstdint>

#include "CORE/IStreamInterface.h"

namespace Core {

// A loaded sample file: two float channels, frame count, rate, loop and the source's format.
// Every reader of a sample format implements the two loads and fills the fields; the accessors
// hand the fields out unchanged unless a reader knows better.
class IAudioSample {
public:
    virtual ~IAudioSample() = default;

    virtual bool loadFile(const char* path) = 0;
    // Reads from the stream's current position (a reader may ask for position 0 itself).
    virtual bool loadFromStream(IStreamInterface* stream) = 0;

    // Null when the last load set no message; the text is constant and never owned.
    virtual const char* getErrorText() { return errorText; }
    virtual void setErrorText(const char* text) { errorText = text; }
    // The {left, right} pair; for a one-channel source the right is equal to the left (it may be
    // the same buffer). Each buffer holds the frames and 10 zero samples behind them.
    virtual float** getSampleBuffers() { return buffers; }
    virtual uint32_t getNumFrames() { return numFrames; }
    virtual float getSampleRate() { return sampleRate; }
    virtual int getBitsPerSample() { return bitsPerSample; }
    virtual int getChannelCount() { return channelCount; }
    virtual bool hasLoop() { return loopEnabled; }
    virtual uint32_t getLoopStart() { return loopStart; }
    // The first frame after the loop.
    virtual uint32_t getLoopEnd() { return loopEnd; }

protected:
    IAudioSample() = default;
    IAudioSample(const IAudioSample&) = delete;
    IAudioSample& operator=(const IAudioSample&) = delete;

    const char* errorText = nullptr;
    uint32_t numFrames = 0;
    float sampleRate = 0.0f;
    bool loopEnabled = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    int bitsPerSample = 0;
    int channelCount = 0;
    float** buffers = nullptr;
};

}  // namespace Core
