#pragma once

#include <algorithm>
#include <cstdint>

// Samples in zero pages that remember how far they have been written: a long delay line costs
// memory only as far as its delays reach, and clearing it touches only what was written.
class LazySampleBuffer {
public:
    // Not real-time. Every sample starts at zero; capacity is 0 when the system refuses.
    explicit LazySampleBuffer(int32_t capacity);
    ~LazySampleBuffer();
    LazySampleBuffer(const LazySampleBuffer&) = delete;
    LazySampleBuffer& operator=(const LazySampleBuffer&) = delete;

    float* data() const { return samples_; }
    int32_t capacity() const { return capacity_; }
    // Before writing any of the samples [0, end).
    void markWritten(int32_t end) { written_ = std::max(written_, std::min(end, capacity_)); }
    // Zeroes the samples from start to the end.
    void clearFrom(int32_t start);
    void clear() { clearFrom(0); }

private:
    float* samples_ = nullptr;
    int32_t capacity_ = 0;
    int32_t written_ = 0;  // every sample from here on is zero
};
