/*
 * Sends each channel through a chain of allpass units and a peaking filter whose tuning follows an
 * LFO. derive stores the sweep limits, feedback and gains; controlTick reads the phase and has
 * aimChannel set ramps and filter coefficients for both channels; processChannel follows the ramps
 * sample by sample. The phase runs from -1 to 1 and is squared before use, so one cycle falls and
 * rises once. init derives all parameters again because the sweep limits and the phase increment
 * depend on the rate.
 */
#include "source/fx/vintage/VFX_Phaser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const kNames[VFX_Phaser::kNumParameters] = {
    "Steepness", "Center", "Depth", "Spread", "Feedback", "Resonance", "Lfo Rate", "Lfo Shape", "Lfo LR Phase",
    "Width",     "Mix",    "",
};

inline float limitCoefficient(float a)
{
    return std::clamp(a, -VFX_Phaser::kCoefficientLimit, VFX_Phaser::kCoefficientLimit);
}

// Two first-order allpasses with a, two with b.
inline float allpassChain(float* state, float in, float a, float b)
{
    // Each stage needs one state value and alters phase, not level. The notches appear when the
    // result is mixed with the dry signal.
    const float coefficients[4] = {a, a, b, b};
    float x = in;
    for (int32_t i = 0; i < 4; ++i) {
        const float y = coefficients[i] * x + state[i];
        state[i] = x - coefficients[i] * y;
        x = y;
    }
    return x;
}

}  // namespace

VFX_Phaser::VFX_Phaser() : VintageTableFX("Phaser", kNames, kNumParameters)
{
    const float initial[kNumParameters] = {1.0f, 0.1f, 0.8f, 0.0f, 0.5f, 0.5f,
                                           0.02f, 0.425f, 0.0f, 1.0f, 1.0f, 0.5f};
    for (int32_t i = 0; i < kNumParameters; ++i)
        defaults[i] = initial[i];
}

void VFX_Phaser::init(float rate)
{
    sampleRate = rate;
    invSampleRate = 1.0f / rate;
    // Also returns the ramps to 0, from where the first tick moves the allpass coefficients to
    // their targets.
    channels_[0] = Channel();
    channels_[1] = Channel();
    phase_ = 0.0f;
    samplesPerMs_ = std::max(1, int32_t(std::floor(rate * 0.001f)));
    invSamplesPerMs_ = 1.0f / float(samplesPerMs_);
    counter_ = 0;
    smoothing_ = vintage::smoothingFactor(rate);
    for (int32_t i = 0; i < kNumParameters; ++i)
        derive(i, params[i]);
    setParameter(-1, 0.0f);
}

void VFX_Phaser::snapSmoothed()
{
    feedback_.snap();
    dry_.snap();
    wet_.snap();
    rightOffset_.snap();
    width_.snap();
}

void VFX_Phaser::deriveSweep()
{
    const float p1 = params[1];
    const float p2 = params[2];
    // Runs from 1 to 2 and separates the two allpass pairs, while k lowers both as they part. With
    // params[1] at 0.5, no spread puts f1 and f2 at 3700; full spread puts them near 1495 and
    // 8458.
    const float s = params[3] + 1.0f;
    const float k = (s + 1.1f) / 2.1f;
    const float r1 = p1 / k;
    const float r2 = p1 * s / k;
    const float f1 = 25600.0f * r1 * r1 * r1 + 500.0f;
    const float f2 = 25600.0f * r2 * r2 * r2 + 500.0f;
    // Low settings lie near -1: 3700 at 44,100 Hz gives about -0.916. The LFO adds a positive
    // amount to this.
    c1_ = f1 / sampleRate - 1.0f;
    c2_ = f2 / sampleRate - 1.0f;
    // Squared, so full depth without spread gives 25600 / sampleRate, the same as manualRange_.
    const float sweep = 160.0f * p2 / k;
    sweepRange_ = sweep * sweep / sampleRate;
    manualRange_ = 25600.0f / sampleRate;
    // With the LFO stopped, the depth parameter serves as the fixed sweep position.
    manualPosition_ = p2;
}

void VFX_Phaser::deriveFeedback()
{
    // 0.5 means no feedback. The limits shrink as units are added, since each unit has its own
    // loop: full positive feedback ends at 0.582 with three units and about 0.92 with one.
    const float v = 2.0f * params[4] - 1.0f;
    float scaled;
    if (units_ == 1)
        scaled = 0.95f * v;
    else if (units_ == 2)
        scaled = v < 0.0f ? 0.85f * v : 0.75f * v;
    else
        scaled = v < 0.0f ? 0.75f * v : 0.6f * v;
    feedback_.target = scaled * 0.97f;
}

void VFX_Phaser::derive(int32_t index, float x)
{
    switch (index) {
    case 0:
        // 0 gives one unit, 0.5 two and 1 three. The feedback scale depends on the count, so it is
        // refreshed too.
        units_ = std::clamp(int32_t(std::floor(2.0f * x + 1.0f)), 1, kUnits);
        deriveFeedback();
        break;
    case 1:
    case 2:
    case 3:
        deriveSweep();
        break;
    case 4:
        deriveFeedback();
        break;
    case 5: {
        const float v = 2.0f * x - 1.0f;
        // 12 at the top, -48 at the bottom and 0 in the middle.
        peakGainDb_ = v >= 0.0f ? 12.0f * v : 48.0f * v;
        break;
    }
    case 6:
        // Exactly 0 stops the LFO; controlTick then puts the phase back at the manual position on
        // every tick.
        if (x == 0.0f) {
            manual_ = true;
            phaseIncrement_ = 0.4f / sampleRate;
        } else {
            manual_ = false;
            // A cycle spans 2 phase units, hence the factor 2; a value of 0.02 gives 0.2 Hz.
            phaseIncrement_ = 2.0f * std::max(10.0f * x, 0.001f) / sampleRate;
        }
        break;
    case 7:
        shape_ = 1.9f * x + 0.1f;
        break;
    case 8:
        rightOffset_.target = 2.0f * x;
        break;
    case 9:
        width_.set(x);
        break;
    case 10:
        dry_.target = 1.0f - x;
        wet_.target = 2.0f * x - x * x;
        break;
    case 11:
        wetGain_ = std::pow(10.0f, (48.0f * x - 24.0f) * 0.05f);
        break;
    default:
        break;
    }
}

void VFX_Phaser::aimChannel(Channel& channel, float lfo)
{
    // Both ends of a ramp are limited, so the coefficients in between stay within the limit as
    // well.
    const float target1 = limitCoefficient(c1_ + lfo);
    const float target2 = limitCoefficient(c2_ + lfo);
    channel.step1 = (target1 - channel.ramp1) * invSamplesPerMs_;
    channel.step2 = (target2 - channel.ramp2) * invSamplesPerMs_;

    const float A = std::pow(10.0f, peakGainDb_ / 20.0f);
    // Adding 1 undoes the -1 in c1_ and c2_, so the peak sits midway between the two allpass
    // settings. The limit keeps w between 0.001 and 1.999, where the sine is positive.
    const float w = 1.0f + (target1 + target2) * 0.5f;
    const float alpha = std::sin(w) / (2.0f * kPeakQ);
    // Divides all coefficients by the leading one. With a gain of 0 dB, A is 1, numerator and
    // denominator match and the filter changes nothing.
    const float n = 1.0f / (1.0f + alpha / A);
    channel.b0 = (1.0f + alpha * A) * n;
    channel.b1 = -2.0f * std::cos(w) * n;
    channel.b2 = (1.0f - alpha * A) * n;
    channel.a1 = -2.0f * std::cos(w) * n;
    channel.a2 = (1.0f - alpha / A) * n;
}

void VFX_Phaser::controlTick()
{
    float range = sweepRange_;
    if (manual_) {
        phase_ = manualPosition_;
        range = manualRange_;
    } else if (phase_ > 1.0f) {
        phase_ -= 2.0f;
    }
    aimChannel(channels_[0], std::pow(phase_ * phase_, shape_) * range);
    // The offset is at most 2, so the sum stays at or below 3 and one subtraction brings it back
    // into range.
    float phaseR = phase_ + rightOffset_.current;
    if (phaseR > 1.0f)
        phaseR -= 2.0f;
    aimChannel(channels_[1], std::pow(phaseR * phaseR, shape_) * range);
    counter_ = samplesPerMs_;
}

float VFX_Phaser::processChannel(Channel& channel, float in, float feedback, float dry, float wet)
{
    channel.ramp1 += channel.step1;
    channel.ramp2 += channel.step2;
    float u = in;
    float o = 0.0f;
    for (int32_t i = 0; i < units_; ++i) {
        // Later units receive the previous unit's input and output mixed by the dry and wet gains;
        // fully wet, the units run purely in series.
        if (i > 0)
            u = dry * u + wet * o;
        Unit& unit = channel.units[i];
        // Feedback uses the unit's output from the previous sample, as the current one is not
        // known yet.
        o = allpassChain(unit.state, u + feedback * unit.last, channel.ramp1, channel.ramp2);
        unit.last = o;
    }
    const float y = channel.b0 * o + channel.b1 * channel.x1 + channel.b2 * channel.x2 - channel.a1 * channel.y1 -
                    channel.a2 * channel.y2;
    channel.x2 = channel.x1;
    channel.x1 = o;
    channel.y2 = channel.y1;
    channel.y1 = y;
    // The dry part is the last unit's input, which equals the channel input when there is just one
    // unit.
    return y * wetGain_ * wet + u * dry;
}

void VFX_Phaser::process(float** pair, int32_t frames)
{
    float* left = pair[0];
    float* right = pair[1];
    for (int32_t s = 0; s < frames; ++s) {
        if (counter_ <= 0)
            controlTick();
        --counter_;
        phase_ += phaseIncrement_;
        const float feedback = feedback_.next(smoothing_);
        const float dry = dry_.next(smoothing_);
        const float wet = wet_.next(smoothing_);
        // Read only at ticks, but advanced per sample so it glides at the same pace as the other
        // smoothed values.
        rightOffset_.next(smoothing_);
        width_.advance(smoothing_);
        float outL = processChannel(channels_[0], left[s], feedback, dry, wet);
        float outR = processChannel(channels_[1], right[s], feedback, dry, wet);
        width_.apply(outL, outR);
        left[s] = outL;
        right[s] = outR;
    }
}
