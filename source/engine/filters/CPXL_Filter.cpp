/*
 * Builds steep filter responses from two table filters and adds resonance with two gliding peak
 * sections, or with feedback around the first table. updateCoefficients tunes the tables at once
 * but gives the peaks new targets only; process moves the peaks on at intervals and then runs the
 * sample through the chain of the current mode. Both switch on mode, so a mode change needs
 * updateCoefficients before the next sample.
 */
#include "source/engine/filters/CPXL_Filter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSharpQ = 8.0f;  // 12 dB types
constexpr float kSteepQ = 5.0f;  // 24 dB types

void tune(CDesignTableFilter& filter, int32_t slope, int32_t response, float cutoffHz)
{
    filter.setSlope(slope);
    filter.setResponse(response);
    filter.setCutoff(cutoffHz);
    filter.update();
}

// Sets targets without calling update, unlike the table version above; the peak's coefficients
// follow from process.
void tune(CSmoothedPeakSection& peak, float hz, float q, float gain)
{
    peak.setFrequency(hz);
    peak.setQ(q);
    peak.setGain(gain);
    peak.setMaxGain(CPXL_Filter::kPeakMaxGainDb);
}

bool isSteep(int32_t mode) { return mode == 3 || mode == 7 || mode == 9 || mode == 19 || mode == 26; }

}  // namespace

CPXL_Filter::CPXL_Filter()
    : table1_(6),
      table2_(8)
{
}

void CPXL_Filter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const float fe = effectiveCutoff;
    const float d = drive;
    const float ra = resonanceAmount_;
    // The edges lie 3d octaves either side of fe: at fe = 1000 Hz and d = 0.5, fLo is about 354 Hz
    // and fHi about 2828 Hz.
    const float fLo = fe / static_cast<float>(std::exp2(3.0 * d));
    const float fHi = fLo * static_cast<float>(std::exp2(6.0 * d));
    const int32_t slope = isSteep(mode) ? 24 : 12;
    const float q = isSteep(mode) ? kSteepQ : kSharpQ;
    // Narrow bands keep less of their edge resonance.
    const float passGain = ra * (0.6f + 0.4f * std::clamp(15.0f * d, 0.0f, 1.0f));
    // Rises from 0.4 ra at d = 0 to the full ra at d = 0.1; d = 0.05 gives 0.7 ra.
    const float stopGain = ra * (0.4f + 0.6f * std::clamp(10.0f * d, 0.0f, 1.0f));
    using D = CDesignTableFilter;
    switch (mode) {
    case kModeLowPass12:
    case kModeLowPass24:
        tune(table1_, slope, D::kLowpass, fe);
        tune(peak1_, fe, q, ra);
        break;
    case kModeHighPass12:
    case kModeHighPass24:
        tune(table1_, slope, D::kHighpass, fe);
        tune(peak1_, fe, q, ra);
        break;
    case kModeBandPass12:
    case kModeBandPass24:
        tune(table1_, slope, D::kLowpass, fHi);
        tune(table2_, slope, D::kHighpass, fLo);
        tune(peak1_, fLo, q, passGain);
        tune(peak2_, fHi, q, passGain);
        break;
    case kModeBandStop12:
    case kModeBandStop24:
        // Both tables are low-passes here, since process forms the upper band by subtraction.
        tune(table1_, slope, D::kLowpass, fLo);
        tune(table2_, slope, D::kLowpass, fHi);
        tune(peak1_, fLo, q, stopGain);
        tune(peak2_, fHi, q, stopGain);
        break;
    case kModeFeedback12:
    case kModeFeedback24:
        // Set before tune, whose last step is the table's update.
        table1_.setFeedbackAmount(ra);
        tune(table1_, slope, D::kLowpass, fe);
        break;
    default:
        break;
    }
}

float CPXL_Filter::process(float x)
{
    if (peakCountdown_ < 1) {
        if (started_) {
            peakCountdown_ = kPeakUpdateInterval;
            for (CSmoothedPeakSection* peak : {&peak1_, &peak2_})
                if (peak->needsUpdate())
                    peak->update();
        } else {
            // The first sample after a reset puts the peaks straight on their targets instead of
            // gliding there from old values. The countdown stays below 1, so the next sample
            // starts the regular interval.
            started_ = true;
            peak1_.reset();
            peak2_.reset();
            peak1_.update();
            peak2_.update();
        }
    }
    --peakCountdown_;

    // Silence enters as 1e-19 instead of zero; at ordinary signal levels the offset vanishes in
    // float rounding.
    const double v = double(x + 1e-19f);
    double y;
    switch (mode) {
    case kModeLowPass12:
    case kModeLowPass24:
    case kModeHighPass12:
    case kModeHighPass24:
        y = peak1_.process(float(table1_.processPair(v)));
        break;
    case kModeBandPass12:
    case kModeBandPass24:
        y = peak1_.process(peak2_.process(float(table2_.processPair(table1_.processPair(v)))));
        break;
    case kModeBandStop12:
    case kModeBandStop24: {
        // The low-pass at the lower edge plus the complement of the one at the upper edge.
        const double below = table1_.processPair(v);
        // Both calls take the same v, and their difference is what the upper low-pass removes.
        const double above = table2_.processAllpass(v) - table2_.processPair(v);
        y = peak1_.process(peak2_.process(float(below + above)));
        break;
    }
    case kModeFeedback12:
    case kModeFeedback24:
        y = table1_.processWithFeedback(x);
        break;
    default:
        y = x;
        break;
    }
    return float(y);
}

void CPXL_Filter::reset()
{
    table1_.reset();
    table2_.reset();
    peak1_.reset();
    peak2_.reset();
    // Clearing this makes the next process call recompute both peaks, whatever the countdown held.
    started_ = false;
    peakCountdown_ = 0;
}

float CPXL_Filter::getBalancedGain(float r)
{
    switch (mode) {
    case kModeBandPass12:
    case kModeBandPass24:
    case kModeBandStop12:
    case kModeBandStop24:
        // A cut of 12 dB at r = 1, a factor of about 0.25; the default modes lose 8 dB, about 0.4.
        return std::pow(10.0f, -12.0f * r / 20.0f);
    case kModeFeedback12:
        return 1.0f;
    case kModeFeedback24:
        return std::pow(10.0f, -6.0f * r / 20.0f);
    default:
        return std::pow(10.0f, -8.0f * r / 20.0f);
    }
}

float CPXL_Filter::getAdditiveGain(float r)
{
    // Only the feedback modes are raised: at r = 1 this one gives about 2.41 and the 24 dB one
    // about 2.72, and r = 0 gives 1 in both.
    if (mode == kModeFeedback12)
        return static_cast<float>(1.0 + 1.4125375747680664 * std::pow(double(r), 10.0 / 11.0));
    if (mode == kModeFeedback24)
        return static_cast<float>(1.0 + 1.7179083824157715 * std::pow(double(r), 10.0 / 13.0));
    return 1.0f;
}
