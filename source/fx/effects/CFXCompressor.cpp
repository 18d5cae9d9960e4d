#include "source/fx/effects/CFXCompressor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CORE/VectorOps.h"
#include "framework/ParameterDisplayText.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 0 ms, 3 gain in dB, 8 switch, 14 ratio. The keys are spelled as stored
// ("Comprssor").
const Ostra::EffectParameterRow kRows[CFXCompressor::kNumParameters] = {
    {"ComprssorInputGain", "Compressor InputGain", "CmpsrInGn", 0.0f, 3.981072f, 1.0f, 1.0f, true, 0.0f, 3, 0},
    {"ComprssorThreshold", "Compressor Threshold", "CmpsrTrhsld", 0.003981071f, 1.0f, 1.0f, 1.0f, true, 0.0f, 3, 1},
    {"ComprssorAttack", "Compressor Attack", "CmpsrAtk", 0.0f, 125.0f, 25.0f, 25.0f, true, 10.0f, 0, 2},
    {"ComprssorRelease", "Compressor Release", "CmpsrRls", 24.0f, 500.0f, 90.0f, 90.0f, true, 10.0f, 0, 3},
    {"ComprssorRatio", "Compressor Ratio", "CmpsrRatio", 1.0f, 10.0f, 2.0f, 2.0f, true, 0.0f, 14, 4},
    {"ComprssorAutoGain", "Compressor AutoGain", "CmpsrAuGn", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 8, 5},
    {"ComprssorOutputGain", "Compressor OutputGain", "CmpsrOutGn", 0.0f, 8.0f, 1.0f, 1.0f, true, 0.0f, 3, 6},
};

constexpr double kGainGlide = 0.01;
constexpr float kGainSettled = 0.000001f;
// Look-ahead per sample of rate: 2.5 ms.
constexpr double kLookaheadSeconds = 0.0025;

void releaseText(float value, char* out, bool withUnit)
{
    if (value < CFXCompressor::kAutoReleaseBelow)
        std::snprintf(out, Ostra::kParameterTextCapacity, "Auto");
    else
        std::snprintf(out, Ostra::kParameterTextCapacity, withUnit ? "%.2fms" : "%.2f", double(value));
}

int32_t lookaheadAt(float rate) { return int32_t(double(rate) * kLookaheadSeconds); }

// A settled gain of 0 or 1 costs no multiplication; otherwise the gain moves 1 % of the way
// per frame.
void applyGain(float* left, float* right, int32_t frames, float& gain, float target)
{
    if (std::fabs(target - gain) < kGainSettled) {
        gain = target;
        if (target == 0.0f) {
            Core::vec_zero(left, frames);
            Core::vec_zero(right, frames);
        } else if (target != 1.0f) {
            Core::vec_mul_const(left, target, left, frames);
            Core::vec_mul_const(right, target, right, frames);
        }
        return;
    }
    for (int32_t i = 0; i < frames; ++i) {
        gain = float(double(gain) + (double(target) - double(gain)) * kGainGlide);
        left[i] *= gain;
        right[i] *= gain;
    }
}

}  // namespace

CFXCompressor::CFXCompressor()
{
    core_.setBlockSize(kCoreFrames);
    core_.setDelayLength(lookaheadAt(sampleRate_));
    sampleRate_ = 44100.0f;
    core_.setSampleRate(sampleRate_);
    core_.setDelayLength(lookaheadAt(sampleRate_));
    Ostra::ParameterProperty* properties[kNumParameters] = {};
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, properties);
    if (properties[kRelease])
        properties[kRelease]->valueToText = releaseText;
    core_.clearBuffers();
    inputGain_ = inputTarget_;
    outputGain_ = outputTarget_;
}

CFXCompressor::~CFXCompressor() = default;

void CFXCompressor::setSampleRate(float rate)
{
    // A rate that is not a positive number would give no look-ahead length.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    CInsertFX::setSampleRate(rate);
    core_.setSampleRate(rate);
    core_.setDelayLength(lookaheadAt(rate));
}

void CFXCompressor::setBlockSize(int32_t frames)
{
    CInsertFX::setBlockSize(frames);
    core_.setBlockSize(frames);
}

int32_t CFXCompressor::getLatency() { return core_.getDelayLength(); }

void CFXCompressor::reset()
{
    core_.clearBuffers();
    inputGain_ = inputTarget_;
    outputGain_ = outputTarget_;
}

void CFXCompressor::takeMeterPeaks(float* left, float* right)
{
    if (left)
        *left = peakLeft_.exchange(0.0f, std::memory_order_relaxed);
    else
        peakLeft_.store(0.0f, std::memory_order_relaxed);
    if (right)
        *right = peakRight_.exchange(0.0f, std::memory_order_relaxed);
    else
        peakRight_.store(0.0f, std::memory_order_relaxed);
}

void CFXCompressor::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float value = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kInputGain:
        inputTarget_ = value;
        break;
    case kThreshold:
        core_.setParameter(FXCompressor::kThreshold, value);
        break;
    case kAttack:
        core_.setParameter(FXCompressor::kAttack, value);
        break;
    case kRelease:
        core_.setParameter(FXCompressor::kRelease, value);
        core_.setMode(value < kAutoReleaseBelow);
        break;
    case kRatio:
        core_.setParameter(FXCompressor::kRatio, value);
        break;
    case kAutoGain:
        core_.computeMakeupGain(value > 0.5f);
        break;
    default:
        outputTarget_ = value;
        break;
    }
}

void CFXCompressor::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames <= 0)
        return;
    float* inL = inputs[0];
    float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    Core::vec_copy(inL, outL, frames);
    Core::vec_copy(inR, outR, frames);
    if (bypass_)
        return;
    applyGain(outL, outR, frames, inputGain_, inputTarget_);
    float peak = 0.0f;
    Core::vec_max_abs(outL, frames, &peak);
    if (peak > peakLeft_.load(std::memory_order_relaxed))
        peakLeft_.store(peak, std::memory_order_relaxed);
    Core::vec_max_abs(outR, frames, &peak);
    if (peak > peakRight_.load(std::memory_order_relaxed))
        peakRight_.store(peak, std::memory_order_relaxed);
    // The core also delays the input pair by its look-ahead; the host overwrites it anyway.
    for (int32_t f = 0; f < frames; f += kCoreFrames) {
        const int32_t n = std::min(kCoreFrames, frames - f);
        core_.process(outL + f, outR + f, inL + f, inR + f, n);
    }
    applyGain(outL, outR, frames, outputGain_, outputTarget_);
}
