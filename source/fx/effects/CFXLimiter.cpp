/*
 * Runs a stereo pair through a single limiter core that works in place on the output buffers.
 * Parameter changes reach the core through applyParameter, which turns each modulated value into a
 * core setting; process only copies and runs. Latency and reset are passed straight on to the
 * core, which holds the signal state.
 */
#include "source/fx/effects/CFXLimiter.h"

#include <cmath>
#include <cstdio>

#include "CORE/VectorOps.h"
#include "framework/ParameterDisplayText.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 0 ms, 1 share of the range, 3 gain in dB, 4 dB, 8 switch.
const Ostra::EffectParameterRow kRows[CFXLimiter::kNumParameters] = {
    {"LimiterInputGain", "Limiter InputGain", "LmtrInGn", 0.0f, 3.981072f, 1.0f, 1.0f, true, 0.0f, 3, 0},
    {"LimiterRelease", "Limiter Release", "LmtrRls", 0.5f, 1000.0f, 90.0f, 90.0f, true, 10.0f, 0, 1},
    {"LimiterThreshold", "Limiter Threshold", "LmtrThrsld", -48.0f, 0.0f, 0.0f, 0.0f, true, 0.0f, 4, 2},
    {"LimiterOutputGain", "Limiter OutputGain", "LmtrOutGn", 0.0f, 4.0f, 1.0f, 1.0f, true, 2.0f, 3, 3},
    {"LimiterMix", "Limiter Mix", "LmtrMix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 4},
    {"LimiterAutogain", "Limiter Autogain", "LmtrAutoGn", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f, 8, 5},
};

// The release always shows its unit.
void releaseText(float value, char* out, bool /*withUnit*/)
{
    std::snprintf(out, Ostra::kParameterTextCapacity, "%.2f ms", double(value));
}

}  // namespace

CFXLimiter::CFXLimiter()
{
    // The core's delay length, which getLatency reports to the host, is set before the parameters
    // are registered.
    core_.setLookahead(CLimiterCore::kDefaultLookahead);
    core_.setParameter(CLimiterCore::kMix, 1.0f);
    sampleRate_ = 44100.0f;
    core_.sampleRate = sampleRate_;
    Ostra::ParameterProperty* properties[kNumParameters] = {};
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, properties);
    if (properties[kRelease])
        properties[kRelease]->valueToText = releaseText;
}

CFXLimiter::~CFXLimiter() = default;

void CFXLimiter::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    core_.sampleRate = rate;
}

int32_t CFXLimiter::getLatency() { return int32_t(core_.getDelayLength()); }

void CFXLimiter::reset() { core_.reset(); }

void CFXLimiter::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    // The value already includes this parameter's modulation slot, so the core never sees the bare
    // property value.
    const float value = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kInputGain:
        core_.setParameter(CLimiterCore::kInputGain, value);
        break;
    case kRelease:
        core_.setParameter(CLimiterCore::kRelease, value);
        break;
    case kThreshold:
        // The core takes a linear threshold: 0 dB gives 1.0, -6 dB about 0.501 and the lowest
        // setting, -48 dB, about 0.004. The two gains are passed on without conversion.
        core_.setParameter(CLimiterCore::kThreshold, float(std::pow(10.0, 0.05 * double(value))));
        break;
    case kOutputGain:
        core_.setParameter(CLimiterCore::kOutputGain, value);
        break;
    case kMix:
        core_.setParameter(CLimiterCore::kMix, value);
        break;
    // Of the six ids only kAutoGain gets here; its 0 or 1 goes on as the make-up setting.
    default:
        core_.setParameter(CLimiterCore::kMakeUp, value);
        break;
    }
}

void CFXLimiter::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames <= 0)
        return;
    // The core overwrites the buffer it reads, so the input is copied first and stays untouched.
    Core::vec_copy(inputs[0], outputs[0], frames);
    Core::vec_copy(inputs[1], outputs[1], frames);
    // Under bypass the plain copy is the result, and the core's state stands still until bypass
    // ends.
    if (bypass_)
        return;
    core_.process(outputs, frames);
}
