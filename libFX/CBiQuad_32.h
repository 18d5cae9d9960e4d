#pragma once

#include <cstdint>

namespace libFX {

// The anti-alias low-pass of a sample-rate conversion kernel: one direct-form-II biquad in
// single precision that stores its feedback coefficients negated.
class CBiQuad_32 {
public:
    virtual ~CBiQuad_32() = default;

    // Second-order low-pass with Q = 1.25 at `cutoff` Hz for a filter running at `rate` Hz.
    void designLowPass(float rate, float cutoff);
    // In place allowed. Adds 1e-19 in the recursion against denormals.
    void process(const float* input, float* output, int32_t frames);
    void resetState();

    float w1 = 0.0f;
    float w2 = 0.0f;
    float inverseRate = 1.0f / 44100.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float minusA1 = 0.0f;
    float minusA2 = 0.0f;
};

}  // namespace libFX
