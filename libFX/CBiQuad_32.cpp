#include "libFX/CBiQuad_32.h"

#include <cmath>

namespace libFX {

namespace {

constexpr float kDenormalGuard = 1e-19f;
constexpr float kInverseQ = 0.8f;  // Q = 1.25

}  // namespace

void CBiQuad_32::designLowPass(float rate, float cutoff)
{
    inverseRate = 1.0f / rate;
    const float k = std::tan(float(M_PI) * cutoff / rate);
    const float kk = k * k;
    const float n = kk + kInverseQ * k + 1.0f;
    b0 = kk / n;
    b1 = 2.0f * kk / n;
    b2 = kk / n;
    minusA1 = -2.0f * (kk - 1.0f) / n;
    minusA2 = -(kk - kInverseQ * k + 1.0f) / n;
}

void CBiQuad_32::process(const float* input, float* output, int32_t frames)
{
    float s1 = w1;
    float s2 = w2;
    for (int32_t i = 0; i < frames; ++i) {
        const float w = input[i] + minusA1 * s1 + minusA2 * s2 + kDenormalGuard;
        output[i] = b0 * w + b1 * s1 + b2 * s2;
        s2 = s1;
        s1 = w;
    }
    if (std::fabs(s1) < kDenormalGuard)
        s1 = 0.0f;
    w1 = s1;
    w2 = s2;
}

void CBiQuad_32::resetState()
{
    w1 = 0.0f;
    w2 = 0.0f;
}

}  // namespace libFX
