#include "source/fx/effects/CFXClipper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 4 dB, 5 Hz, 1 %.
const Ostra::EffectParameterRow* parameterRows()
{
    static const Ostra::EffectParameterRow rows[CFXClipper::kNumParameters] = {
        {"ClipThreshold", "Threshold", "Threshold", -20.0f, 0.0f, 0.0f, 0.0f, true, 0.0f, 4, 0},
        {"ClipFilter", "Clip Filter", "DistFltr", 20.0f, 22050.0f, 22050.0f, 22050.0f, true, 10.0f, 5, 1},
        {"ClipPostGain", "Clipper Gain", "Dist. Gain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 2},
        {"ClipMix", "Clipper Mix", "Dist. Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 3},
    };
    return rows;
}

float decibelsToGain(float decibels) { return float(std::pow(10.0, double(decibels) * 0.05)); }

// One glide step in double precision, stored as a float; the tiny constant keeps it off
// denormals.
inline float glide(float current, float target)
{
    return float(double(current) + 1e-19 + double(target - current) * CFXClipper::kGlideFactor);
}

inline float clip(float x, float threshold)
{
    if (x <= -threshold)
        return -threshold;
    return x > threshold ? threshold : x;
}

// The difference and product in single precision, the sum in double.
inline float lowPass(float state, float input, float coefficient)
{
    const float step = (input - state) * coefficient;
    return float(double(state) + 1e-19 + double(step));
}

}  // namespace

CFXClipper::CFXClipper()
{
    const Ostra::EffectParameterRow* rows = parameterRows();
    for (int32_t i = 0; i < kNumParameters; ++i) {
        properties_[i] = propertyManager_.getProperty(rows[i]);
        properties_[i]->addListener(this, false);
    }
    tailLength_ = 10;
    loadInitialPreset();
    // Whatever the initial preset set, the first block starts at it without a glide.
    postGainCurrent_ = getPostGainTarget();
    mixCurrent_ = getMixTarget();
}

CFXClipper::~CFXClipper()
{
    EffectSkeleton::leaveRows(properties_, kNumParameters, this);
    if (editor_)
        editor_->forget();
    // Held by its reference count, not by the base.
    editor_ = nullptr;
}

const Ostra::EffectParameterRow* CFXClipper::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &parameterRows()[index] : nullptr;
}

void CFXClipper::setSampleRate(float rate) { CInsertFX::setSampleRate(rate); }

void CFXClipper::createEditor()
{
    if (!editor_)
        editor_ = FXEditorRegistry::createEditor(*this);
}

void CFXClipper::reset()
{
    resetTail();
    filterState_[0] = 0.0f;
    filterState_[1] = 0.0f;
}

void CFXClipper::setSendMode(bool sendMode)
{
    CInsertFX::setSendMode(sendMode);
    if (Ostra::ParameterProperty* mix = properties_[kMix]) {
        mix->setAutomatable(false);
        parameterChanged(mix);
    }
}

void CFXClipper::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float value = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kThreshold:
        threshold_.store(decibelsToGain(value), std::memory_order_relaxed);
        break;
    case kFilter:
        cutoff_ = std::max(value, kMinimumCutoff);
        filterCoefficient_.store(float(double(cutoff_) / kFilterReference + 1e-12), std::memory_order_relaxed);
        break;
    case kPostGain:
        postGainTarget_.store(decibelsToGain(value), std::memory_order_relaxed);
        break;
    case kMix:
        mixTarget_.store(sendMode_ ? 1.0f : value, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void CFXClipper::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;
    const float* inLeft = inputs[0];
    const float* inRight = inputs[1];
    float* outLeft = outputs[0];
    float* outRight = outputs[1];
    float mix = mixCurrent_;
    float gain = postGainCurrent_;
    float stateLeft = filterState_[0];
    float stateRight = filterState_[1];
    const float threshold = getThreshold();
    const float coefficient = getFilterCoefficient();
    const float mixTarget = getMixTarget();
    const float gainTarget = getPostGainTarget();
    for (int32_t i = 0; i < frames; ++i) {
        const float xL = inLeft[i];
        const float xR = inRight[i];
        mix = glide(mix, mixTarget);
        gain = glide(gain, gainTarget);
        stateLeft = lowPass(stateLeft, clip(xL, threshold), coefficient);
        stateRight = lowPass(stateRight, clip(xR, threshold), coefficient);
        outLeft[i] = xL + (gain * stateLeft - xL) * mix;
        outRight[i] = xR + (gain * stateRight - xR) * mix;
    }
    mixCurrent_ = mix;
    postGainCurrent_ = gain;
    filterState_[0] = stateLeft;
    filterState_[1] = stateRight;
    trackTail(outputs, frames);
}
