/*
 * Glides a peaking section's gain and frequency towards their targets and recomputes the biquad at
 * each step. The setters store targets and raise updateNeeded_; update takes one step and decides
 * whether another is due.
 */
#include "source/engine/filters/CSmoothedPeakSection.h"

#include <algorithm>
#include <cmath>

CSmoothedPeakSection::CSmoothedPeakSection() { biquad_.init(); }

void CSmoothedPeakSection::setFrequency(float hz)
{
    if (hz != frequencyTarget_)
        updateNeeded_ = true;
    frequencyTarget_ = hz;
}

void CSmoothedPeakSection::setGain(float unitGain)
{
    if (unitGain != gainTarget_)
        updateNeeded_ = true;
    gainTarget_ = unitGain;
}

void CSmoothedPeakSection::setQ(float q)
{
    if (q != q_)
        updateNeeded_ = true;
    q_ = q;
}

void CSmoothedPeakSection::setMaxGain(float decibels)
{
    maxGainDb_ = decibels;
    // Raised even for an unchanged value, unlike in the other setters.
    updateNeeded_ = true;
}

void CSmoothedPeakSection::update()
{
    const float gainBefore = gainCurrent_;
    gainCurrent_ += kGlide * (gainTarget_ - gainCurrent_) + 1e-19f;
    frequencyCurrent_ += kGlide * (frequencyTarget_ - frequencyCurrent_) + 1e-19f;
    const float e = std::clamp(frequencyCurrent_, 40.0f, 20000.0f);
    // Near the top the peak narrows and gives up to 5 dB; near the bottom it fades out.
    const float v = 1.0f - (e - 15000.0f) / 5000.0f;
    // At 17500 Hz v is 0.5, so Q shrinks to 0.7 of its value and the peak loses 2.5 dB.
    const bool high = e > 15000.0f;
    const float q = high ? q_ * (0.6f * v + 0.4f) : q_;
    const float maxGain = high ? maxGainDb_ - 5.0f * (1.0f - v) : maxGainDb_;
    // At the 40 Hz floor this leaves 0.35 of the decibels.
    const float lowFade = e < 100.0f ? (e - 5.0f) / 100.0f : 1.0f;
    biquad_.setup(libFX::CBiquadSection::kPeaking, e, q, gainCurrent_ * maxGain * lowFade, false);
    updateNeeded_ = std::fabs(gainTarget_ - gainBefore) > 0.001f ||
                    std::fabs(frequencyCurrent_ - frequencyTarget_) > 1.0f;
}

void CSmoothedPeakSection::reset()
{
    biquad_.resetState();
    // Ends the glide, but the coefficients stay as they were until update runs.
    gainCurrent_ = gainTarget_;
    frequencyCurrent_ = frequencyTarget_;
}
