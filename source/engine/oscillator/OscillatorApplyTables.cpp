/*
 * Computes the gains, detune and panning of up to seven unison slots, and draws numbers from one
 * generator shared by the whole module. The gain step writes its array, while the panning step
 * multiplies into arrays that must already hold gains. The random functions share one state, so a
 * draw by one oscillator moves the sequence on for the others.
 */
#include "source/engine/oscillator/OscillatorApplyTables.h"

namespace oscapply {

SourceRandom& sourceRandom()
{
    static SourceRandom generator;
    return generator;
}

uint32_t drawSourceRandom()
{
    SourceRandom& g = sourceRandom();
    const uint32_t state = g.state.load(std::memory_order_relaxed);
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
    g.state.store(state * g.multiplier.load(std::memory_order_relaxed) + 1u, std::memory_order_relaxed);
    return state >> 16;
}

uint32_t advanceSourceRandom()
{
    SourceRandom& g = sourceRandom();
    const uint32_t state = g.state.load(std::memory_order_relaxed) * g.multiplier.load(std::memory_order_relaxed) + 1u;
    g.state.store(state, std::memory_order_relaxed);
    return state;
}

float applyVoiceSpread(float a, int32_t j, float b) { return a + kUnisonDetuneOffsets[j] * a * b; }

void computeUnisonSpreadCoeffs(float mix, float gains[kUnisonSlots], int32_t /*count*/)
{
    // Mix 0 gives the first slot 0.99785 and the others about 0.0355; mix 1 gives 0.44419 and
    // about 0.582. All seven entries are written whatever the count.
    const double m = mix;
    gains[0] = static_cast<float>(0.99785 - 0.55366 * m);
    const float others = static_cast<float>(0.54646 * m * m + 0.0354976);
    for (int32_t j = 1; j < kUnisonSlots; ++j)
        gains[j] = others;
}

float unisonDetuneCurve(float x)
{
    // Without this cut the polynomial's constant term would leave a detune of about 0.003 at zero.
    if (x < 0.001f)
        return 0.0f;
    static constexpr double kCoefficients[12] = {
        0.0030115596,      0.6717417634,     -24.1878824391,     404.2703938388,
        -3425.0836591318,  17019.951858008,  -53046.9642751875,  106649.6679158292,
        -138150.6761080548, 111363.4808729368, -50818.8652045924, 10028.7312891634,
    };
    // The large terms of alternating sign nearly cancel, so the sum is kept in double.
    double sum = kCoefficients[0];
    float power = 1.0f;
    for (int32_t k = 1; k < 12; ++k) {
        power *= x;
        sum += kCoefficients[k] * double(power);
    }
    return static_cast<float>(sum);
}

void selectVoicingCurve(int32_t count, float /*mix*/, float spread, float left[kUnisonSlots],
                        float right[kUnisonSlots])
{
    // Count 3 takes row 1 and count 7 row 5; a count of 2 falls to row 0.
    const int32_t row = count >= 3 && count <= 7 ? count - 2 : 0;
    for (int32_t j = 0; j < kUnisonSlots; ++j) {
        // A mask of 1 keeps the gain and a mask of 0 scales it by 1 - spread: spread 0.25 leaves
        // 0.75 of it, spread 1 silences that side.
        left[j] *= (kUnisonPanMasks[row][0][j] - 1.0f) * spread + 1.0f;
        right[j] *= (kUnisonPanMasks[row][1][j] - 1.0f) * spread + 1.0f;
    }
}

}  // namespace oscapply
