/*
 * Blends a processed stereo block with its unprocessed source, writing the result over the wet
 * block. Both public mixes share one loop, blend, and differ only in the gain law passed as a
 * template argument. While the amount is moving, gains are recomputed for every sample; otherwise
 * one pair serves the whole block.
 */
#include "libFX/DryWetMix.h"

#include <algorithm>
#include <cmath>

namespace libFX {

namespace {

constexpr double kSettled = 1e-6;
constexpr double kGlide = 0.005;

struct Gains {
    float wet;
    float dry;
};

Gains linearGains(float amount) { return {amount, 1.0f - amount}; }

// Amount 0.5 gives 1 and 1; amount 0.75 gives wet 1 and dry 0.5.
Gains doubledGains(float amount)
{
    return {std::clamp(2.0f * amount, 0.0f, 1.0f), std::clamp(2.0f * (1.0f - amount), 0.0f, 1.0f)};
}

template <Gains (*gainsFor)(float)>
void blend(DryWetMix& mix, float* const wet[2], const float* const dry[2], uint32_t frames)
{
    float* wetL = wet[0];
    float* wetR = wet[1];
    const float* dryL = dry[0];
    const float* dryR = dry[1];
    // Tested once per block, so a glide runs to the block's end. Each sample closes 0.5% of the
    // remaining gap, leaving about 37% of it after 200 samples.
    if (std::fabs(double(mix.target) - double(mix.current)) >= kSettled) {
        for (uint32_t i = 0; i < frames; ++i) {
            mix.current = static_cast<float>(mix.current + (double(mix.target) - mix.current) * kGlide);
            const Gains g = gainsFor(mix.current);
            wetL[i] = wetL[i] * g.wet + dryL[i] * g.dry;
            wetR[i] = wetR[i] * g.wet + dryR[i] * g.dry;
        }
        return;
    }
    const Gains g = gainsFor(mix.target);
    for (uint32_t i = 0; i < frames; ++i) {
        wetL[i] = wetL[i] * g.wet + dryL[i] * g.dry;
        wetR[i] = wetR[i] * g.wet + dryR[i] * g.dry;
    }
}

}  // namespace

void initDryWetMix(DryWetMix& mix)
{
    // Equal values keep the first block from gliding.
    mix.target = 1.0f;
    mix.current = 1.0f;
}

void applyDryWetMix(DryWetMix& mix, float* const wet[2], const float* const dry[2], uint32_t frames)
{
    blend<&linearGains>(mix, wet, dry, frames);
}

void applyDryWetMixDoubled(DryWetMix& mix, float* const wet[2], const float* const dry[2],
                           uint32_t frames)
{
    blend<&doubledGains>(mix, wet, dry, frames);
}

}  // namespace libFX
