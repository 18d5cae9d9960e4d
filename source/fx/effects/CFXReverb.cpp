#include "source/fx/effects/CFXReverb.h"

#include <algorithm>
#include <cstring>

#include "CORE/VectorOps.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 0 ms, 1 share of the range.
const Ostra::EffectParameterRow kRows[CFXReverb::kNumParameters] = {
    {"ReverbTime", "Revb. Time", "Rev. Time", 0.0f, 1.0f, 0.8f, 0.8f, true, 0.0f, 1, 0},
    {"Rev.PreDly", "Revb. PreDelay", "Rev. PreDly", 0.0f, 100.0f, 0.8f, 0.8f, true, 0.0f, 0, 1},
    {"ReverbDamp", "Revb. Damp", "Rev. Damp", 0.0f, 1.0f, 0.6f, 0.6f, true, 0.0f, 1, 2},
    {"ReverbLPF", "Revb. Color", "Rev. Color", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 3},
    {"ReverbModD", "Revb. Mod", "Rev. Mod", 0.0f, 1.0f, 0.83f, 0.83f, true, 0.0f, 1, 4},
    {"ReverbWidth", "Revb. Width", "Rev. Width", 0.0f, 2.0f, 1.0f, 1.0f, true, 0.0f, 1, 5},
    {"ReverbMix", "Revb. Mix", "Rev. Mix", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, 1, 6},
};

}  // namespace

CFXReverb::CFXReverb()
{
    chain_.setBlockSize(1024);
    engine_.mute();
    std::memset(modulation_, 0, sizeof modulation_);
    mix_ = 0.4f;
    engine_.setSpread(30208.5f);
    engine_.setWidth(1.0f);
    engine_.mute();
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    loadInitialPreset();
}

CFXReverb::~CFXReverb()
{
    // The host detached the editor; its destructor leaves a container it still sits in.
    delete editor_;
    editor_ = nullptr;
}

const Ostra::EffectParameterRow* CFXReverb::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

float CFXReverb::roomValue(float time) { return 5.0f * 0.7f * time / (4.0f * 0.7f * time + 1.0f); }

void CFXReverb::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames <= 0)
        return;
    if (bypass_) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    chain_.process(engine_, inputs, outputs, frames);
}

bool CFXReverb::isTailActive() { return engine_.getSilenceCounter() < engine_.getTailThreshold(); }

void CFXReverb::resetTail()
{
    CInsertFX::resetTail();
    engine_.setSilenceCounter(0);
}

void CFXReverb::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    chain_.setHostRate(rate);
}

void CFXReverb::setBlockSize(int32_t frames)
{
    CInsertFX::setBlockSize(frames);
    chain_.setBlockSize(frames);
    engine_.mute();
}

IFXEditor* CFXReverb::getEditor() { return editor_; }

void CFXReverb::createEditor()
{
    if (editor_)
        return;
    editor_ = FXEditorRegistry::createEditor(*this);
    if (editor_)
        editor_->remember();
}

void CFXReverb::reset()
{
    engine_.mute();
    chain_.reset();
}

Ostra::ParameterProperty* CFXReverb::getProperty(int32_t id) { return propertyManager_.findPropertyById(id); }

float* CFXReverb::getParameter(int32_t index)
{
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

void CFXReverb::setSendMode(bool sendMode)
{
    CInsertFX::setSendMode(sendMode);
    EffectSkeleton::applySendMode(getProperty(kMix), this);
}

void CFXReverb::parameterChanged(Ostra::ParameterProperty* property)
{
    const RenderChange change(*this, property, this);
    if (change.deferred())
        return;
    const int32_t id = property->id;
    if (id < 0 || id >= kNumParameters)
        return;
    const float v = modulatedValue(property, modulation_[id]);
    switch (id) {
    case kTime:
        room_ = roomValue(v);
        engine_.setRoomSize(room_);
        break;
    case kPreDelay:
        preDelay_ = v * 44100.0f * 0.001f;
        engine_.setPreDelaySamples(int32_t(preDelay_));
        break;
    case kDamp:
        engine_.setDamping(v + 0.2f);
        break;
    case kColor:
        // The colour follows the control alone, never its modulation.
        color_ = property->getValue();
        engine_.setColor(color_);
        break;
    case kModulation:
        engine_.setModulationDepth(v);
        break;
    case kWidth:
        engine_.setWidth(v);
        break;
    case kMix:
        mix_ = EffectSkeleton::sendModeMix(isSendMode(), v);
        dry_ = std::clamp(2.0f * (1.0f - mix_), 0.0f, 1.0f);
        wet_ = std::clamp(2.0f * mix_, 0.0f, 1.0f);
        engine_.setDry(dry_);
        engine_.setWet(wet_);
        break;
    default:
        break;
    }
}
