#pragma once

#include <cstdint>

// The linear congruential generator whose sequence the reverb's delay lengths are tuned to:
// state = state x 214013 + 2531011 (mod 2^32), value = bits 16..30 of the state. Each length
// computation makes its own, so engines on different threads never share a sequence.
class ReverbRandom {
public:
    static constexpr int32_t kMax = 32767;
    static constexpr uint32_t kLengthSeed = 34;

    explicit constexpr ReverbRandom(uint32_t seed = kLengthSeed) : state_(seed) {}

    // 0..kMax.
    constexpr int32_t next()
    {
        state_ = state_ * 214013u + 2531011u;
        return int32_t((state_ >> 16) & 0x7FFFu);
    }

private:
    uint32_t state_;
};
