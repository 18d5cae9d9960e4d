/*
 * Turns each stereo frame into a mid and two side signals, filters them and sums them back, while
 * a moving split frequency is converted to coefficients by design. setSampleRate, reset and the
 * glide step in process all end in design, which keeps the crossover and the separate side
 * all-pass on identical coefficients. The two mid bands add up to the all-passed mid, so the sides
 * need that same phase shift to recombine with it.
 */
#include "source/fx/CSplitter.h"

#include <algorithm>
#include <cmath>

#include "libFX/IIRSectionRun.h"

namespace {

constexpr int kButterworthOrder = 2;
constexpr int kCrossoverSlope = 12 * kButterworthOrder;  // dB per octave of each low-pass half
constexpr float kLowestSplit = 5.0f;                     // Hz
constexpr float kHighestSplitShare = 0.99f;              // of half the sample rate

// Single-precision direct form I on the float mirrors, one channel's state.
inline float runSingle(const CIIRCascade& cascade, float x, float* x1, float* x2, float* y1, float* y2)
{
    const int sections = cascade.getActiveSections();
    for (int j = 0; j < sections; ++j) {
        const float y = cascade.b0f[j] * x + cascade.b1f[j] * x1[j] + cascade.b2f[j] * x2[j] -
                        cascade.a1f[j] * y1[j] - cascade.a2f[j] * y2[j];
        // The older history slot is filled before the newer one is overwritten; the reverse order
        // would put the current sample in both.
        x2[j] = x1[j];
        x1[j] = x;
        y2[j] = y1[j];
        y1[j] = y;
        x = y;
    }
    return x;
}

}  // namespace

CSplitter::CSplitter() : crossover_(CIIRCascade::kDefaultCapacity * 2), sideAllpass_(CIIRCascade::kDefaultCapacity)
{
    crossover_.setSlope(kCrossoverSlope);
    design();
}

void CSplitter::setSampleRate(float rate)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!(rate > 0.0f))
        return;
    sampleRate_ = rate;
    // At 88,200 Hz this is 128 / 0.5 = 256 frames, which keeps the glide's speed in seconds.
    period_ = int32_t(float(kBasePeriod) / (44100.0f / rate));
    design();
}

void CSplitter::reset()
{
    crossover_.reset();
    current_ = getTargetSplitFrequency();
    design();
}

void CSplitter::design()
{
    float frequency = std::max(current_, kLowestSplit);
    const float highest = kHighestSplitShare * sampleRate_ * 0.5f;
    if (frequency > highest)
        frequency = highest;
    // The limited value is stored back, so the glide continues from the frequency the filters
    // really use. At 44,100 Hz the upper limit is 21,829.5 Hz.
    current_ = frequency;
    crossover_.setSampleRate(sampleRate_);
    crossover_.setFrequency(frequency);
    sideAllpass_.copyCoefficientsFrom(crossover_.getCascade(CCrossoverBank::kAllpass));
}

void CSplitter::process(const float* const input[2], float* low, float* high, float* const side[2],
                        float* const rebuilt[2], int32_t frames)
{
    CIIRCascade& lowpass = crossover_.getCascade(CCrossoverBank::kLowpass);
    CIIRCascade& lowpassAgain = crossover_.getCascade(CCrossoverBank::kLowpassAgain);
    CIIRCascade& allpass = crossover_.getCascade(CCrossoverBank::kAllpass);
    const float target = getTargetSplitFrequency();
    // Decided once per block. From 340 Hz towards 1,000 Hz the steps give 670, then 835, and no
    // new glide starts once a block begins within 1 Hz of the target.
    const bool gliding = std::fabs(current_ - target) > 1.0f;
    for (int32_t i = 0; i < frames; ++i) {
        if (gliding && ++counter_ > period_) {
            counter_ = 0;
            current_ = float(double(current_) + 1e-24 + double(target - current_) * 0.5);
            design();
        }
        const float left = input[0][i];
        const float right = input[1][i];
        const float mid = float(double(left + right) * 0.5);
        // Both sides share one set of coefficients but keep separate histories, the right one in
        // the fields ending in R. The tiny offset keeps decaying filter state out of the slow
        // denormal range.
        const float sideLeft = runSingle(sideAllpass_, left - mid + 1e-19f, sideAllpass_.x1f, sideAllpass_.x2f,
                                         sideAllpass_.y1f, sideAllpass_.y2f);
        const float sideRight = runSingle(sideAllpass_, right - mid + 1e-19f, sideAllpass_.x1fR, sideAllpass_.x2fR,
                                          sideAllpass_.y1fR, sideAllpass_.y2fR);
        const double midIn = double(mid) + 1e-19;
        const double lowBand = libFX::runDirectForm1(lowpassAgain, libFX::runDirectForm1(lowpass, midIn) + 1e-19);
        // Taking the high band as the all-passed mid minus the low band makes the two bands sum to
        // the all-pass output by construction.
        const double highBand = libFX::runDirectForm1(allpass, midIn) - lowBand;
        const float lowOut = float(lowBand);
        const float highOut = float(highBand);
        low[i] = lowOut;
        high[i] = highOut;
        side[0][i] = sideLeft;
        side[1][i] = sideRight;
        rebuilt[0][i] = sideLeft + lowOut + highOut;
        rebuilt[1][i] = sideRight + lowOut + highOut;
    }
}
