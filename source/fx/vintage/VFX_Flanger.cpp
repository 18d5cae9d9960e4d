/*
 * Delays each channel by an LFO-swept amount, feeds part of the delayed signal back and mixes a
 * filtered copy with the input. derive converts parameters into coefficients and into targets for
 * the smoothed values, and process moves those values along sample by sample. Much of what derive
 * produces depends on the sample rate, so init stores the rate first and then derives all
 * parameters again. Both channels share the write position and LFO phase, with an offset for the
 * right one.
 */
#include "source/fx/vintage/VFX_Flanger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 2.0f * vintage::kPi;

const char* const kNames[VFX_Flanger::kNumParameters] = {
    "Depth", "Pre Delay", "Feedback", "", "Filter", "LFO Rate", "LFO Shape", "LFO LR Phase", "", "Mix", "Pan", "Width",
};

}  // namespace

VFX_Flanger::VFX_Flanger() : VintageTableFX("Flanger", kNames, kNumParameters)
{
    const float initial[kNumParameters] = {0.2f, 0.005f, 0.0f, 0.0f, 0.53f, 0.016f,
                                           0.99f, 0.5f, 0.5f, 1.0f, 0.5f, 1.0f};
    for (int32_t i = 0; i < kNumParameters; ++i)
        defaults[i] = initial[i];
}

void VFX_Flanger::init(float rate)
{
    sampleRate = rate;
    invSampleRate = 1.0f / rate;
    phase_ = 0.0f;
    write_ = 0.0f;
    lowPassState_[0] = lowPassState_[1] = 0.0f;
    const size_t length = size_t(4 * int32_t(std::floor(0.1f * rate)) + 2);
    for (std::vector<float>& buffer : buffer_) {
        if (buffer.size() != length)
            buffer.assign(length, 0.0f);
        else
            std::fill(buffer.begin(), buffer.end(), 0.0f);
    }
    // The part of the buffer in use: 7497 of 17642 slots at 44,100 Hz. The bound by length - 1
    // keeps the indices in process inside the storage.
    delayLength_ = std::min(int32_t(std::floor(0.17f * rate)), int32_t(length) - 1);
    smoothing_ = vintage::smoothingFactor(rate);
    for (int32_t i = 0; i < kNumParameters; ++i)
        derive(i, params[i]);
    setParameter(-1, 0.0f);
}

void VFX_Flanger::snapSmoothed()
{
    depth_.snap();
    preDelay_.snap();
    dry_.snap();
    wet_.snap();
    width_.snap();
    balance_.snap();
}

void VFX_Flanger::derive(int32_t index, float x)
{
    switch (index) {
    case 0:
        // Up to 50 ms in whole samples. process halves the sum of depth and pre-delay, so the
        // sweep really spans up to 25 ms, and the pre-delay below up to 10 ms.
        depth_.target = std::floor(50.0f * x * sampleRate * 0.001f);
        break;
    case 1:
        preDelay_.target = std::floor(20.0f * x * sampleRate * 0.001f);
        break;
    case 2:
        // The power lifts low settings: 0.1 gives about 0.39. Staying below 1 lets the
        // recirculating signal die away.
        feedback_ = 0.99f * std::pow(x, 0.4f);
        break;
    case 3:
        // Flips both the feedback and the wet signal; exactly 0.5 counts as positive.
        sign_ = x <= 0.5f ? 1.0f : -1.0f;
        break;
    case 4:
        lowPass_.setCutoff(19990.0f * x + 10.0f, sampleRate);
        break;
    case 5:
        phaseIncrement_ = kTwoPi * 5.0f * x / sampleRate;
        break;
    case 6:
        // Never reaches 0, so the LFO's zero points stay at 0 when raised to this power.
        shape_ = 0.9f * x + 0.1f;
        break;
    case 7: {
        // 0.5 means no offset and the ends mean a quarter turn either way, which sets one
        // channel's peak against the other's trough. Cubing gives fine control near the middle:
        // 0.75 yields an eighth of the full offset.
        const float d = 360.0f * x - 180.0f;
        const float r = std::fabs(d) / 180.0f;
        rightOffset_ = (d > 0.0f ? 1.0f : d < 0.0f ? -1.0f : 0.0f) * r * r * r * vintage::kPi * 0.5f;
        break;
    }
    case 8:
        wetGain_ = vintage::wetLevelGain(x);
        break;
    case 9:
        // Constant-power fade: at 0.5 both gains are about 0.707.
        dry_.target = std::cos(x * vintage::kPi * 0.5f);
        wet_.target = std::sin(x * vintage::kPi * 0.5f);
        break;
    case 10:
        balance_.set(x);
        break;
    case 11:
        width_.set(x);
        break;
    default:
        break;
    }
}

void VFX_Flanger::process(float** pair, int32_t frames)
{
    // Interpolation needs two slots; before init the length is 0 and the audio passes through
    // unchanged.
    if (delayLength_ <= 1)
        return;
    float* io[2] = {pair[0], pair[1]};
    const float lengthF = float(delayLength_);
    const float a2 = 2.0f * lowPass_.a;
    const float b = lowPass_.b;
    for (int32_t s = 0; s < frames; ++s) {
        phase_ += phaseIncrement_;
        if (phase_ >= kTwoPi)
            phase_ -= kTwoPi;
        balance_.advance(smoothing_);
        const float wet = wet_.next(smoothing_);
        width_.advance(smoothing_);
        const float dry = dry_.next(smoothing_);
        const float depth = depth_.next(smoothing_);
        const float preDelay = preDelay_.next(smoothing_);

        const float lfo[2] = {std::pow(1.0f - std::fabs(std::sin(phase_)), shape_),
                              std::pow(1.0f - std::fabs(std::sin(phase_ + rightOffset_)), shape_)};
        const int32_t write = int32_t(write_);
        float out[2];
        for (int32_t c = 0; c < 2; ++c) {
            float* buffer = buffer_[c].data();
            // write_ - 1 is the newest stored sample. The 0.1 keeps the read slightly behind it:
            // with write_ at 100 and no delay the position is 98.95, so slots 98 and 99 are
            // blended and the unwritten slot 100 is left out.
            float position = (write_ - 1.0f) - (lfo[c] * depth + 0.1f + preDelay) * 0.5f;
            if (position < 0.0f)
                position += lengthF;
            // A tiny negative position can round to exactly lengthF when wrapped; the clamp then
            // keeps the index on the last slot.
            int32_t i = std::clamp(int32_t(std::floor(position)), 0, delayLength_ - 1);
            const float fraction = position - float(i);
            const int32_t j = i + 1 >= delayLength_ ? 0 : i + 1;
            const float y = (1.0f - fraction) * buffer[i] + fraction * buffer[j];
            const float in = io[c][s];
            // Stores the input inverted, so with a positive sign the wet path subtracts a delayed
            // copy from the dry signal. The feedback takes y before the low-pass, so repeats are
            // not filtered again on each round.
            buffer[write] = -in - feedback_ * y * sign_;
            lowPassState_[c] = a2 * y + b * lowPassState_[c];
            out[c] = in * dry + lowPassState_[c] * (wet * sign_) * wetGain_;
        }
        write_ = write + 1 >= delayLength_ ? 0.0f : float(write + 1);
        // Width and balance act on the finished mix, dry part included.
        width_.apply(out[0], out[1]);
        balance_.apply(out[0], out[1]);
        io[0][s] = out[0];
        io[1][s] = out[1];
    }
}
