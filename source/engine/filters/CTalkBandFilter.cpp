/*
 * Builds band-pass and band-stop responses from ladder filters tuned to the two edges of a band.
 * updateCoefficients derives the edges from the cutoff and width, then gives each ladder its mode,
 * cutoff and resonance. process runs the ladders in series to pass the band and in parallel to
 * notch it, so the mode must be the same in both methods. A changed mode or setting therefore
 * needs updateCoefficients before the next sample.
 */
#include "source/engine/filters/CTalkBandFilter.h"

#include <algorithm>
#include <cmath>

namespace {

// Ladder mode numbers (their mix rows).
constexpr int32_t kLadderLowPass6 = 0;
constexpr int32_t kLadderLowPass24 = 3;
constexpr int32_t kLadderHighPass6 = 4;
constexpr int32_t kLadderHighPass24 = 7;
constexpr int32_t kLadderAllPass6 = 20;
constexpr int32_t kLadderAllPass24 = 23;

float unitClamp(float v) { return std::clamp(v, 0.0f, 1.0f); }

void tune(CMoogLadderFilter& ladder, int32_t ladderMode, float cutoffHz, float resonance)
{
    ladder.setMode(ladderMode);
    ladder.cutoff = cutoffHz;
    ladder.resonance = resonance;
}

}  // namespace

CTalkBandFilter::CTalkBandFilter()
{
    mode = kModeBandPass6;
    ladder1_.reset();
    ladder2_.reset();
}

void CTalkBandFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const float fe = effectiveCutoff;
    const float d = drive;
    const float r = resonance;
    // The edges lie symmetrically around fe in octaves. With fe 1000 Hz and d 1/3, fLo is 1000 / 2
    // = 500 Hz and fHi is 500 x 4 = 2000 Hz.
    const float fLo = fe / static_cast<float>(std::exp2(3.0 * d));
    const float fHi = fLo * static_cast<float>(std::exp2(6.0 * d));
    // The band-pass resonance opens fully once the band is a little wide.
    const float passResonance = r * (0.8f + 0.2f * unitClamp(20.0f * d));
    // The band-stop edges lose resonance towards low frequencies.
    const float x = (r - 1.0f) / 9.0f;
    // A resonance of 1 stays 1 at any edge. A resonance of 10 stays 10 from fullFromHz upwards,
    // but at a tenth of it falls to 1 + 9 x 0.19 = 2.71.
    const auto stopResonance = [x](float edgeHz, float fullFromHz) {
        return 1.0f + 9.0f * x * (0.1f + 0.9f * unitClamp(edgeHz / fullFromHz));
    };
    switch (mode) {
    case kModeBandPass6:
        inputGain_ = 1.0f;
        // To pass the band the low-pass takes the upper edge and the high-pass the lower one; the
        // band-stop modes swap the edges.
        tune(ladder1_, kLadderLowPass6, fHi, passResonance);
        tune(ladder2_, kLadderHighPass6, fLo, passResonance);
        break;
    case kModeBandPass24:
        inputGain_ = 1.4f;
        tune(ladder1_, kLadderLowPass24, fHi, passResonance / 1.1f);
        tune(ladder2_, kLadderHighPass24, fLo, passResonance);
        break;
    case kModeBandStop6:
        inputGain_ = 1.0f;
        tune(ladder1_, kLadderLowPass6, fLo, stopResonance(fLo, 500.0f));
        tune(ladder2_, kLadderHighPass6, fHi, stopResonance(fHi, 500.0f));
        ladder3_.setMode(kLadderAllPass6);
        ladder3_.cutoff = fHi;
        ladder3_.updateCoefficients();
        break;
    case kModeBandStop24:
        inputGain_ = 1.4f;
        tune(ladder1_, kLadderLowPass24, fLo, stopResonance(fLo, 200.0f));
        tune(ladder2_, kLadderHighPass24, fHi, stopResonance(fHi, 200.0f));
        ladder3_.setMode(kLadderAllPass24);
        ladder3_.cutoff = fHi;
        ladder3_.updateCoefficients();
        break;
    default:
        ladder1_.resonance = r;
        ladder2_.resonance = r;
        break;
    }
    // These calls follow the switch so that they work from the cutoff and resonance just assigned.
    ladder1_.updateCoefficients();
    ladder2_.updateCoefficients();
}

float CTalkBandFilter::process(float in)
{
    const float x = in * inputGain_;
    switch (mode) {
    case kModeBandPass6:
    case kModeBandPass24:
        return ladder1_.process(ladder2_.process(x));
    case kModeBandStop6:
        return ladder2_.process(x) + ladder1_.process(x);
    case kModeBandStop24:
        // Only the high-pass branch runs through the all-pass, which turns its phase before the
        // two branches are summed.
        return ladder1_.process(x) + ladder3_.process(ladder2_.process(x));
    default:
        return 0.0f;
    }
}

void CTalkBandFilter::reset()
{
    ladder1_.reset();
    ladder2_.reset();
}

float CTalkBandFilter::getAdditiveGain(float r)
{
    if (mode == kModeBandPass6 || mode == kModeBandPass24)
        return 1.0f + 1.9952624f * r;
    return 1.0f;
}

// v equals r / (2 - r), so it runs from 0 at r = 0 to 1 at r = 1, with 1/3 at r = 0.5. Mode 18
// falls from 0 to -2 dB over that range; mode 19 has a further fixed -2 dB and falls from -2 to -6
// dB.
float CTalkBandFilter::getBalancedGain(float r)
{
    const float v = 1.0f - 2.0f * (1.0f - r) / (2.0f - r);
    if (mode == kModeBandStop6)
        return std::pow(10.0f, -2.0f * v / 20.0f);
    if (mode == kModeBandStop24)
        return std::pow(10.0f, -4.0f * v / 20.0f) * 0.7943282f;
    return 1.0f;
}
