#include "source/fx/effects/CKDR_StereoExpander.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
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
    libFX::initDryWetMix(mixPair_);
    propertyManager_.muteNotifications();
    const Ostra::EffectParameterRow* rows = parameterRows();
    for (int32_t i = 0; i < kNumParameters; ++i) {
        Ostra::EffectParameterRow row = rows[i];
        if (i == kMix)
            row.max = kRegisteredMixMaximum;
        properties_[i] = propertyManager_.getProperty(row);
        properties_[i]->addListener(this, false);
    }
    propertyManager_.unmuteAndNotify();
    delay_.setParameter(CMonoToStereo_Delay::kMix, kDelayMix);
}

CKDR_StereoExpander::~CKDR_StereoExpander()
{
    for (Ostra::ParameterProperty* property : properties_)
        if (property)
            property->removeListener(this);
    if (editor_)
        editor_->forget();
}

const Ostra::EffectParameterRow* CKDR_StereoExpander::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &parameterRows()[index] : nullptr;
}

float* CKDR_StereoExpander::getParameter(int32_t index)
{
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

void CKDR_StereoExpander::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    delay_.setSampleRate(rate);
    splitter_.setSampleRate(rate);
}

void CKDR_StereoExpander::setBlockSize(int32_t frames)
{
    CInsertFX::setBlockSize(frames);
    if (frames <= 0)
        return;
    for (Ostra::CStereoBuffer* buffer : {&widened_, &side_, &bands_, &dry_})
        buffer->resize(frames);
}

IFXEditor* CKDR_StereoExpander::getEditor() { return editor_; }

void CKDR_StereoExpander::createEditor()
{
    if (!editor_)
        editor_ = FXEditorRegistry::createEditor(*this);
}

void CKDR_StereoExpander::reset()
{
    postGainCurrent_ = postGainTarget_;
    delay_.reset();
    splitter_.reset();
    for (Ostra::CStereoBuffer* buffer : {&widened_, &side_, &bands_, &dry_})
        if (buffer->left && buffer->right)
            buffer->clear(0);
    std::memset(modulation_, 0, sizeof modulation_);
}

void CKDR_StereoExpander::parameterChanged(Ostra::ParameterProperty* property)
{
    const RenderChange change(*this, property, this);
    if (change.deferred())
        return;
    int32_t index = 0;
    while (index < kNumParameters && properties_[index] != property)
        ++index;
    if (index == kNumParameters)
        return;
    const float value = modulatedValue(property, modulation_[index]);
    switch (index) {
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

void CKDR_StereoExpander::processChunk(float* const inputs[2], float* const outputs[2], int32_t frames,
                                       int32_t offset)
{
    const float* input[2] = {inputs[0] + offset, inputs[1] + offset};
    float* output[2] = {outputs[0] + offset, outputs[1] + offset};
    float* side[2] = {side_.left, side_.right};
    float* dry[2] = {dry_.left, dry_.right};
    float* widened[2] = {widened_.left, widened_.right};
    float* low = bands_.left;
    float* high = bands_.right;
    splitter_.process(input, low, high, side, dry, frames);
    delay_.process(high, widened, frames);
    float gain = postGainCurrent_;
    const float target = postGainTarget_;
    for (int32_t i = 0; i < frames; ++i) {
        gain = float(double(gain) + 1e-19 + double(target - gain) * 0.005);
        const float mid = low[i] + high[i];
        output[0][i] = (widened[0][i] + side[0][i] + mid) * gain;
        output[1][i] = (widened[1][i] + side[1][i] + mid) * gain;
    }
    postGainCurrent_ = gain;
    libFX::applyDryWetMix(mixPair_, output, dry, uint32_t(frames));
}

void CKDR_StereoExpander::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames <= 0)
        return;
    const int32_t room = std::min({widened_.frames, side_.frames, bands_.frames, dry_.frames});
    const bool buffersReady = widened_.left && widened_.right && side_.left && side_.right && bands_.left &&
                              bands_.right && dry_.left && dry_.right && room > 0;
    if (bypass_ || !buffersReady) {
        // Without working buffers the effect passes the input rather than fail the bus.
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    // A block longer than the buffers runs in pieces.
    for (int32_t at = 0; at < frames; at += room)
        processChunk(inputs, outputs, std::min(room, frames - at), at);
}
