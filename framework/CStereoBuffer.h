#pragma once

#include <cstdint>

namespace Ostra {

// A pair of single-precision channels of one length, owned (64-byte aligned) or borrowed from
// another buffer.
class CStereoBuffer {
public:
    enum Ownership : int32_t { kEmpty = -1, kBorrowed = 0, kOwned = 1 };

    CStereoBuffer() = default;
    // Frees owned channels, so an owner that forgets release() leaks nothing.
    ~CStereoBuffer() { release(); }
    CStereoBuffer(const CStereoBuffer&) = delete;
    CStereoBuffer& operator=(const CStereoBuffer&) = delete;

    // A view of the other buffer's channels; frames beyond the other's length are not viewed.
    // The view must not outlive the buffer it views.
    void copyConstruct(const CStereoBuffer& other, int32_t viewFrames);
    void release();
    // Zeroes the first n samples of both channels; 0 means all frames.
    void clear(int32_t n);
    // New zeroed channels of n samples; when memory runs out both stay null and frames keeps n.
    void resize(int32_t n);

    // Every one of the first n samples has x * x at most 1e-11 (about -110 dB). False for a
    // channel other than 0 or 1, n above frames or a null channel; true for n = 0.
    bool isChannelSilent(int32_t channel, int32_t n) const;
    bool isSilent(int32_t n) const;

    float* left = nullptr;
    float* right = nullptr;
    int32_t frames = 0;
    int32_t bytes = 0;
    int32_t ownership = kEmpty;
};

}  // namespace Ostra
