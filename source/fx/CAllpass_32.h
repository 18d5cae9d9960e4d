#pragma once

#include <cstdint>

// A Schroeder allpass of at most kCapacity samples, the diffusion stage of the algorithmic
// reverb and its early reflections.
class CAllpass_32 {
public:
    static constexpr int32_t kCapacity = 1000;
    static constexpr int32_t kMinLength = 10;

    CAllpass_32() = default;
    virtual ~CAllpass_32() = default;

    // kMinLength..kCapacity samples; zeroes the buffer beyond the new length.
    void setLength(int32_t samples);
    // -1..1.
    void setCoefficient(float c);
    void clear();
    // In place allowed.
    void process(const float* src, float* dst, int32_t frames);

    bool cleared = true;
    int32_t length = 200;
    float coefficient = -0.5f;
    float buffer[kCapacity] = {};
    int32_t position = 0;
    int32_t remaining = 200;  // samples before the position wraps
};
