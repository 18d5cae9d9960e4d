#pragma once

#include <cstdint>
#include <string>

#include "libFX/CReference.h"
#include "libFX/IDataStream.h"

namespace libFX {

// Loop of a recording in frames; a start below 0, or equal to the end, means no loop.
struct SampleLoop {
    int32_t start = 0;
    int32_t end = 0;
    uint8_t enabled = 0;
};

// A stereo recording held in memory, reference counted. It owns its channel blocks, which come
// from allocateChannel: each has kChannelPadding zero samples before and after its frames, so
// that players may interpolate a little past either end. A mono recording gives the same block
// as both channels.
class ISample : public CReference {
public:
    static constexpr int32_t kChannelPadding = 256;

    ISample() = default;
    ~ISample() override;

    virtual void setChannelCount(int32_t count) { channelCount = count; }
    virtual int32_t getChannelCount() { return channelCount; }
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual float getSampleRate() { return sampleRate; }
    virtual void setFrameCount(int32_t frames) { frameCount = frames; }
    virtual int32_t getFrameCount() { return frameCount; }
    // 1 on success, 0 on failure.
    virtual int32_t load(IDataStream* stream) = 0;
    // Takes ownership of the pair's blocks (one block when both point to it) and frees the blocks
    // held before, unless they are kept; null clears the channels.
    virtual void setChannels(float** pair);
    // Left and right, or null while there are none.
    virtual float** getChannels() { return hasChannels ? channelPair : nullptr; }
    virtual void setBitsPerSample(int32_t bits) { bitsPerSample = bits; }
    virtual int32_t getBitsPerSample() { return bitsPerSample; }
    virtual void setName(const char* text) { name = text ? text : ""; }
    virtual const char* getName() { return name.c_str(); }
    virtual void setLoop(const SampleLoop& value) { loop = value; }
    virtual void getLoop(SampleLoop& out) { out = loop; }

    // A zeroed channel block of frames plus padding on both sides; returns where the frames begin.
    static float* allocateChannel(int32_t frames);
    static void freeChannel(float* data);

private:
    void freeChannels();

    int32_t channelCount = 0;
    float sampleRate = 0.0f;
    int32_t frameCount = 0;
    int32_t bitsPerSample = 0;
    std::string name;
    float* channelPair[2] = {nullptr, nullptr};
    bool hasChannels = false;
    SampleLoop loop;
};

}  // namespace libFX
