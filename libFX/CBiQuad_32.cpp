#include "libFX/CBiQuad_32.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace libFX {

namespace {

constexpr float kDenormalGuard = 1e-19f;
constexpr float kStateFloor = 1e-34f;
constexpr float kInverseQ = 0.8f;  // Q = 1.25
constexpr float kHighestCutoff = 0.499f;

// One run of the recursion; the crossfade renders both of its filters through it, so a faded
// block ends on exactly what either filter alone would give.
inline void runSection(const float* input, float* output, int32_t count, float b0, float b1, float b2, float minusA1,
                       float minusA2, float& w1, float& w2)
{
    float s1 = w1;
    float s2 = w2;
    for (int32_t i = 0; i < count; ++i) {
        const float w = input[i] + minusA1 * s1 + minusA2 * s2;
        output[i] = b0 * w + b1 * s1 + b2 * s2;
        s2 = s1;
        s1 = w;
    }
    w1 = s1;
    w2 = s2;
}

}  // namespace

void CBiQuad_32::setSampleRate(float rate)
{
    inverseRate = 1.0f / rate;
}

void CBiQuad_32::setLowPass(float frequency, float damping)
{
    design(frequency, damping, false);
}

void CBiQuad_32::setHighPass(float frequency, float damping)
{
    design(frequency, damping, true);
}

// A second change before the next block keeps the set that was heard last as the one to leave.
void CBiQuad_32::keepOldSet()
{
    if (changePending == 0) {
        oldB0 = b0;
        oldB1 = b1;
        oldB2 = b2;
        oldMinusA1 = minusA1;
        oldMinusA2 = minusA2;
        oldW1 = w1;
        oldW2 = w2;
    }
    changePending = 1;
}

void CBiQuad_32::design(float frequency, float damping, bool highPass)
{
    keepOldSet();
    const float fs = 1.0f / inverseRate;
    const float f = std::min(frequency, kHighestCutoff * fs);
    const float k = std::tan(float(M_PI) * f / fs);
    const float kk = k * k;
    const float n = 1.0f / (kk + damping * k + 1.0f);
    if (highPass) {
        b0 = n;
        b1 = -2.0f * n;
        b2 = n;
    } else {
        b0 = kk * n;
        b1 = 2.0f * kk * n;
        b2 = kk * n;
    }
    minusA1 = -2.0f * (kk - 1.0f) * n;
    minusA2 = -(kk - damping * k + 1.0f) * n;
}

void CBiQuad_32::reset()
{
    w1 = w2 = 0.0f;
    oldW1 = oldW2 = 0.0f;
    std::fill(std::begin(scratch), std::end(scratch), 0.0f);
}

void CBiQuad_32::process(const float* input, float* output, int32_t count)
{
    // An empty block leaves a pending fade for the next one that has samples to fade over.
    if (count <= 0)
        return;
    if (changePending == 0) {
        runSection(input, output, count, b0, b1, b2, minusA1, minusA2, w1, w2);
    } else {
        const int32_t m = std::min(count, kFadeSpan);
        const int32_t fade = m - kOldLead;
        // The old filter reads its input before an in-place run of the new one overwrites it.
        runSection(input, scratch, m, oldB0, oldB1, oldB2, oldMinusA1, oldMinusA2, oldW1, oldW2);
        runSection(input, output, count, b0, b1, b2, minusA1, minusA2, w1, w2);
        std::copy(scratch, scratch + std::min(count, kOldLead), output);
        for (int32_t i = 0; i < fade; ++i) {
            const float oldWeight = float(fade - i) / float(fade);
            const float newWeight = float(i) / float(fade);
            output[kOldLead + i] = scratch[kOldLead + i] * oldWeight + output[kOldLead + i] * newWeight;
        }
        changePending = 0;
    }
    // Both states of both filters: with w1 alone cut, a ring-down settles into a limit cycle of
    // denormal numbers that w2 hands back to w1 in every block.
    for (float* state : {&w1, &w2, &oldW1, &oldW2})
        if (std::fabs(*state) < kStateFloor)
            *state = 0.0f;
}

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

void CBiQuad_32::processAntiAlias(const float* input, float* output, int32_t frames)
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
