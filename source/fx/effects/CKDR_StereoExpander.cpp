#include "source/fx/effects/CKDR_StereoExpander.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// The mix row holds the old maximum of 125; the property is registered with 100.
constexpr float kRegisteredMixMaximum = 100.0f;
constexpr float kGainLimit = 24.0f;  // dB

// Unit codes: 5 Hz, 0 ms, 2 %, 1 %, 4 dB.
const Ostra::EffectParameterRow* parameterRows()
{
    static const Ostra::EffectParameterRow rows[CKDR_StereoExpander::kNumParameters] = {
        {"MONO2ST_FFT_HPF", "Split Frequency", "Split Freq.", 15.0f, 18000.0f, 340.0f, 340.0f, true, 15.0f, 5, 0},
        {"Expander DELAY", "Expander Delay", "Expndr.Delay", 3.0f, 15.0f, 10.0f, 10.0f, true, 0.0f, 0, 1},
        {"Expander MIX", "Expander Mix", "Expndr.Width", 0.0f, 125.0f, 20.0f, 20.0f, true, 0.0f, 2, 2},
        {"Expander Color", "Expander Color", "Expndr.Color", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 3},
        {"Expander Gain", "Expander Post Gain", "Expndr.PstGain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 4},
    };
    return rows;
}

struct KeyPair {
    const char* older;
    const char* current;
};

constexpr KeyPair kOlderKeys[] = {
    {"COMP DELAY", "Expander DELAY"},
    {"COMP Width", "Expander MIX"},
    {"COMP Filter", "Expander Color"},
};

}  // namespace

const char* CKDR_StereoExpander::Expander_CInserFXPPIDConverter::convertName(const char* recordKey)
{
    if (recordKey)
        for (const KeyPair& pair : kOlderKeys)
            if (std::strcmp(recordKey, pair.older) == 0)
                return pair.current;
    return CInserFXPPIDConverter::convertName(recordKey);
}

CKDR_StereoExpander::CKDR_StereoExpander()
    : delay_(kMaximumDelayFrames), expanderConverter_(&propertyManager_)
{
    registerRows(parameterRows(), kMix, kRegisteredMixMaximum);
    delay_.setParameter(CMonoToStereo_Delay::kMix, kDelayMix);
}

CKDR_StereoExpander::~CKDR_StereoExpander() = default;

const Ostra::EffectParameterRow* CKDR_StereoExpander::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &parameterRows()[index] : nullptr;
}

void CKDR_StereoExpander::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    delay_.setSampleRate(rate);
    splitter_.setSampleRate(rate);
}

void CKDR_StereoExpander::reset()
{
    postGainCurrent_ = postGainTarget_;
    delay_.reset();
    resetSplit();
    std::memset(modulation_, 0, sizeof modulation_);
}

void CKDR_StereoExpander::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    const float value = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kSplitFrequency:
        splitFrequency_ = value;
        splitter_.setTargetSplitFrequency(value);
        break;
    case kDelay:
        delay_.setParameter(CMonoToStereo_Delay::kDelay, float(double(value) * double(sampleRate_) * 0.001));
        break;
    case kMix:
        mix_ = value / 100.0f;
        mixPair_.target = mix_;
        break;
    case kColour:
        delay_.setParameter(CMonoToStereo_Delay::kColour, (1.0f + value) * 0.5f);
        break;
    case kPostGain:
        postGainTarget_ = float(std::pow(10.0, double(std::clamp(value, -kGainLimit, kGainLimit)) * 0.05));
        break;
    default:
        break;
    }
}

void CKDR_StereoExpander::widen(const float* high, float* const widened[2], int32_t frames)
{
    delay_.process(high, widened, frames);
}

void CKDR_StereoExpander::shapeProcessed(float* const output[2], int32_t frames)
{
    float gain = postGainCurrent_;
    const float target = postGainTarget_;
    for (int32_t i = 0; i < frames; ++i) {
        gain = float(double(gain) + 1e-19 + double(target - gain) * 0.005);
        output[0][i] *= gain;
        output[1][i] *= gain;
    }
    postGainCurrent_ = gain;
}

void CKDR_StereoExpander::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames > 0)
        processWidened(inputs, outputs, frames);
}
