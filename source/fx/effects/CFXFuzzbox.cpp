/*
 * Translates a table of eight parameters into calls on a fuzz engine that does the audio work.
 * Each property change arrives in applyParameter, which adds modulation, converts the unit where
 * the engine wants another one and passes the result on under the same id. The oversampling value
 * goes through one index lookup for both its display text and its factor, so the two agree inside
 * the list. Saving and loading are left to the state object.
 */
#include "source/fx/effects/CFXFuzzbox.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/ParameterDisplayText.h"
#include "libFX/libFXFuzzbox.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 1 share of the range, 2 percent, 4 dB, 5 Hz; the oversampling text is its own.
const Ostra::EffectParameterRow kRows[CFXFuzzbox::kNumParameters] = {
    {"Mix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 0},
    {"Fuzz", "Fuzz", "Fuzz", 0.0f, 500.0f, 0.0f, 0.0f, true, 100.0f, 2, 1},
    {"EQ1Freq", "EQ 1 Freq", "EQ 1 Freq", 40.0f, 16000.0f, 500.0f, 500.0f, true, 30.0f, 5, 2},
    {"EQ1Gain", "EQ 1 Gain", "EQ 1 Gain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 3},
    {"EQ2Freq", "EQ 2 Freq", "EQ 2 Freq", 40.0f, 16000.0f, 5000.0f, 5000.0f, true, 30.0f, 5, 4},
    {"EQ2Gain", "EQ 2 Gain", "EQ 2 Gain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 5},
    {"OutputGain", "OutputGain", "OutputGain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4, 6},
    {"Oversample", "Oversample", "Oversample", 0.0f, 3.0f, 0.0f, 0.0f, true, 0.0f, 4, 7},
};

// Indexed by the list position that oversamplingIndex returns.
constexpr int32_t kFactors[CFXFuzzbox::kNumOversamplingSteps] = {1, 2, 4, 8};

// List index of a value: its integer part after a small bias; -1 outside the list.
int32_t oversamplingIndex(float value)
{
    // The bias absorbs values that fall just short of a step: 1.99 becomes 2.01 and selects index
    // 2, a factor of 4. The negated comparison also sends NaN to -1.
    const float biased = value + 0.02f;
    if (!(biased >= 0.0f) || biased >= float(CFXFuzzbox::kNumOversamplingSteps))
        return -1;
    return int32_t(biased);
}

void oversamplingText(float value, char* text, bool /*withUnit*/)
{
    const int32_t index = oversamplingIndex(value);
    if (index < 0)
        text[0] = 0;
    else if (index == 0)
        std::snprintf(text, Ostra::kParameterTextCapacity, "OFF");
    else
        std::snprintf(text, Ostra::kParameterTextCapacity, "%ix", int(kFactors[index]));
}

}  // namespace

CFXFuzzbox::CFXFuzzbox() : ParameterTableEffect(kMix), engine_(std::make_unique<libFX::libFXFuzzbox>())
{
    std::memset(modulation_, 0, sizeof modulation_);
    Ostra::ParameterProperty* properties[kNumParameters] = {};
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, properties);
    // Replaces the decibel unit text that code 4 in the row would stand for.
    if (properties[kOversample])
        properties[kOversample]->valueToText = oversamplingText;
    loadInitialPreset();
}

CFXFuzzbox::~CFXFuzzbox() = default;

int32_t CFXFuzzbox::oversamplingFactor(float value)
{
    // Unlike the text, which is empty outside the list, the factor always has a value: 5 gives 8,
    // while -0.5 and NaN give 1.
    const int32_t index = oversamplingIndex(value);
    if (index < 0)
        return value > 0.0f ? kFactors[kNumOversamplingSteps - 1] : kFactors[0];
    return kFactors[index];
}

void CFXFuzzbox::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    // A missing transport counts as sample position 0.
    EffectSkeleton::processThroughEngine(engine_.get(), inputs, outputs, frames,
                                         transport ? transport->samplePosition : 0.0);
}

void CFXFuzzbox::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    tailLength_ = 1;
}

int32_t CFXFuzzbox::getChunk(void** data, int32_t* size) { return state_.save(*this, data, size); }

void CFXFuzzbox::setChunk(const void* data, int32_t size) { state_.load(*this, data, size); }

void CFXFuzzbox::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    if (!engine_)
        return;
    if (id == kFuzz) {
        // The engine takes the fuzz twice, as the position of the control and as the scaled value,
        // and the position is set first.
        float travel = 0.0f;
        const float fuzz = EffectSkeleton::travelScaledValue(property, modulation_[id], &travel);
        engine_->driveNormalised = travel;
        engine_->setParameter(id, fuzz);
        return;
    }
    float value = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kMix:
        value = EffectSkeleton::sendModeMix(isSendMode(), value);
        break;
    case kOutputGain:
        // Decibels to a linear factor: 6 dB gives about 1.995, -24 dB about 0.063.
        value = float(std::pow(10.0, 0.05 * double(value)));
        break;
    case kOversample:
        // The engine gets the factor itself, so a list value of 2 arrives as 4.
        value = float(oversamplingFactor(value));
        break;
    default:
        break;
    }
    engine_->setParameter(id, value);
}
