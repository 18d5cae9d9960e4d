#pragma once

#include <cstdint>

namespace Core {

// The left and right float buffers that a sample reader fills: frame count + 10 zeroed floats
// each, so that 10 zero samples follow the last frame. Whether the reader frees them or hands
// them to its caller is decided at construction.
class CSampleChannels {
public:
    static constexpr uint32_t kTailFrames = 10;

    explicit CSampleChannels(bool ownsBuffers) : ownsBuffers(ownsBuffers) {}
    ~CSampleChannels();
    CSampleChannels(const CSampleChannels&) = delete;
    CSampleChannels& operator=(const CSampleChannels&) = delete;

    // Replaces the buffers of an earlier fill (freed while they are still ours; buffers that went
    // to a caller are only forgotten). Without a separate right buffer the right is the left.
    // False, with both pointers null, when the memory is not available.
    bool allocate(uint32_t frames, bool separateRight);
    // Frees the buffers of the fill in progress, which no caller can have taken yet.
    void discard();
    // Called when a new load starts: the buffers of the last load stay the caller's unless owned.
    void startLoad();

    float** pair() { return buffers; }
    float* left() const { return buffers[0]; }
    float* right() const { return buffers[1]; }
    bool ownsChannelData() const { return ownsBuffers; }

private:
    float* buffers[2] = {nullptr, nullptr};
    bool ownsBuffers;
};

}  // namespace Core

// Frees the left buffer of a {left, right} pair and the right one when it is a different buffer;
// both pointers become null.
void freeChannelPair(float** pair);
