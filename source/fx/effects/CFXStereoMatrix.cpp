/*
 * Delays left and right separately, rebalances the mid and side of the delayed pair and blends the
 * result with the dry input. applyParameter writes targets, and process moves the values in use
 * towards them, so a control change doesn't click. The delay line writes its result into the
 * output buffers first, and the second loop of process then reworks those buffers in place.
 */
#include "source/fx/effects/CFXStereoMatrix.h"

#include <cmath>

#include "CORE/VectorOps.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 0 ms, 1 share of the range, 2 percent. "RevMix" is the stored short name.
const Ostra::EffectParameterRow kRows[CFXStereoMatrix::kNumParameters] = {
    {"DelayLeft", "Left DelayTime", "LeftDlyTime", 0.0f, 25.0f, 0.0f, 0.0f, true, 0.0f, 0, 0},
    {"DelayRight", "Right DelayTime", "RightDlyTime", 0.0f, 25.0f, 0.0f, 0.0f, true, 0.0f, 0, 1},
    {"MonoLevel", "Mono Level", "MonoLevel", 0.0f, 200.0f, 100.0f, 100.0f, true, 0.0f, 2, 2},
    {"StereoLevel", "Stereo Level", "StereoLevel", 0.0f, 200.0f, 100.0f, 100.0f, true, 0.0f, 2, 3},
    {"MatrixMix", "Matrix Mix", "RevMix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 4},
};

// Share of the remaining distance a gliding value moves per sample.
constexpr double kGlide = 0.005;
// Delays closer than this to their setting go through the line in one call per block.
constexpr double kSettled = 0.1;

// The added 1e-19 keeps a value that decays towards zero out of the denormal range; with a target
// of 0 it settles near 2e-17.
inline float glide(float current, float target)
{
    return current + (target - current) * float(kGlide) + 1e-19f;
}

}  // namespace

CFXStereoMatrix::CFXStereoMatrix()
{
    sampleRate_ = 44100.0f;
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    loadInitialPreset();
    // Copies the targets into the values in use, so the first block doesn't glide up from the zero
    // initialisers.
    CFXStereoMatrix::reset();
}

CFXStereoMatrix::~CFXStereoMatrix() = default;

void CFXStereoMatrix::reset()
{
    leftDelay_ = wantedDelay(leftTarget_);
    rightDelay_ = wantedDelay(rightTarget_);
    mono_ = monoTarget_;
    stereo_ = stereoTarget_;
    mix_ = mixTarget_;
}

const Ostra::EffectParameterRow* CFXStereoMatrix::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

void CFXStereoMatrix::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float value = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kDelayLeft:
        leftTarget_ = double(value);
        break;
    case kDelayRight:
        rightTarget_ = double(value);
        break;
    case kMonoLevel:
        // Percent to factor: 100 becomes 1, the maximum of 200 becomes 2.
        monoTarget_ = value * 0.01f;
        break;
    case kStereoLevel:
        stereoTarget_ = value * 0.01f;
        break;
    default:
        mixTarget_ = value;
        break;
    }
}

void CFXStereoMatrix::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames <= 0)
        return;
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    // Neither the line nor the glides advance during bypass, so both resume from where they stood.
    if (bypass_) {
        Core::vec_copy(inL, outL, frames);
        Core::vec_copy(inR, outR, frames);
        return;
    }
    const double wantedL = wantedDelay(leftTarget_);
    const double wantedR = wantedDelay(rightTarget_);
    // Both sides must be close, since one call serves both channels. Otherwise the line runs
    // sample by sample, with the delay moved before each call. A change from 0 to 1 ms at 44,100
    // Hz (44.1 samples) takes about 1,200 samples to come within 0.1.
    if (std::fabs(leftDelay_ - wantedL) < kSettled && std::fabs(rightDelay_ - wantedR) < kSettled) {
        line_.process(inL, inR, outL, outR, float(wantedL), float(wantedR), frames);
    } else {
        for (int32_t i = 0; i < frames; ++i) {
            leftDelay_ += (wantedL - leftDelay_) * kGlide + 1e-19;
            rightDelay_ += (wantedR - rightDelay_) * kGlide + 1e-19;
            line_.process(inL + i, inR + i, outL + i, outR + i, float(leftDelay_), float(rightDelay_), 1);
        }
    }
    for (int32_t i = 0; i < frames; ++i) {
        mono_ = glide(mono_, monoTarget_);
        stereo_ = glide(stereo_, stereoTarget_);
        mix_ = glide(mix_, mixTarget_);
        // The dry sample is read after the line has filled the outputs, so this relies on input
        // and output being different buffers.
        const float left = inL[i];
        const float right = inR[i];
        const float delayedL = outL[i];
        const float delayedR = outR[i];
        // The side part is delayedL - mid on the left and its negative on the right. For a delayed
        // pair of 1 and 0, mid is 0.5 and the sides are +0.5 and -0.5: both levels at 1 restore
        // the pair, while a stereo level of 0 leaves 0.5 on both channels.
        const float mid = (delayedL + delayedR) * 0.5f;
        outL[i] = left + mix_ * (mono_ * mid + stereo_ * (delayedL - mid) - left);
        outR[i] = right + mix_ * (mono_ * mid + stereo_ * (delayedR - mid) - right);
    }
}
