#pragma once

#include <cstdint>

#include "source/fx/LazySampleBuffer.h"

// The reverb's pre-delay: a plain ring of whole samples.
class CDelay_32 {
public:
    // Not real-time: reserves `capacity` zero samples (at least one); the length starts there.
    explicit CDelay_32(int32_t capacity);
    virtual ~CDelay_32();
    CDelay_32(const CDelay_32&) = delete;
    CDelay_32& operator=(const CDelay_32&) = delete;

    bool isAllocated() const { return samples.data() != nullptr; }
    // 0..capacity samples; lengths 0 and 1 both delay by one sample. Zeroes the ring beyond the
    // new length; the position stays and wraps at the next sample when it lies beyond.
    void setDelay(int32_t delaySamples);
    // In place allowed.
    void process(const float* src, float* dst, int32_t frames);
    void clear();

    LazySampleBuffer samples;
    int32_t position = 0;
    int32_t length = 0;
    int32_t capacity = 0;
};
