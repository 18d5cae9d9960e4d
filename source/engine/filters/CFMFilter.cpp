/*
 * Maps resonance to sweep depth and shifted cutoff to sweep rate, then hands both to the vibrato
 * that does the per-sample work.
 */
#include "source/engine/filters/CFMFilter.h"

#include <algorithm>

float CFMFilter::modulationRate(float cutoffHz, float shiftSemitones)
{
    return std::clamp(cutoffHz * semitonesToRatio(shiftSemitones) + 5.0f, kMinRateHz, kMaxRateHz);
}

CFMFilter::CFMFilter()
    : vibrato_(kMaxDelaySamples)
{
    vibrato_.reset();
}

void CFMFilter::setResonance(float r) { depth_ = depthOfResonance(r); }

void CFMFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    // Must follow the base update, which derives an effective cutoff of its own.
    effectiveCutoff = modulationRate(cutoff, cutoffShift);
    vibrato_.setParameter(DSP::FX::CVibrato::kRate, effectiveCutoff);
    vibrato_.setParameter(DSP::FX::CVibrato::kDepth, depth_);
}
