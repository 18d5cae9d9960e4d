#include "source/fx/effects/CFXBitcrusher.h"

#include <cstring>

#include "CORE/VectorOps.h"
#include "libFX/libFXBitcrusher.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Stored states carry these keys; the last one's names say what it does.
const Ostra::EffectParameterRow kRows[CFXBitcrusher::kNumParameters] = {
    {"CrusherBits", "CrusherBits", "CrusherBits", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 0},
    {"CrusherRate", "CrusherRate", "CrusherRate", 100.0f, 44100.0f, 24000.0f, 24000.0f, true, 0.0f, 5, 1},
    {"CrusherMix", "CrusherMix", "CrusherMix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 2},
    {"CrusherJitter", "CrusherJitter", "CrusherJitter", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 3},
    {"CrusherTNoise", "CrusherJitterSpeed", "CrusherJitterSpeed", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 4},
};

}  // namespace

CFXBitcrusher::CFXBitcrusher() : engine_(std::make_unique<libFX::libFXBitcrusher>())
{
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    std::memset(modulation_, 0, sizeof modulation_);
    loadInitialPreset();
    std::memset(modulation_, 0, sizeof modulation_);
    engine_->reset();
}

CFXBitcrusher::~CFXBitcrusher()
{
    // The host detached the editor; its destructor leaves a container it still sits in.
    delete editor_;
}

void CFXBitcrusher::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames <= 0)
        return;
    if (bypass_) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    engine_->process(inputs, outputs, frames, 0.0);
}

void CFXBitcrusher::setSampleRate(float rate)
{
    engine_->setSampleRate(rate);
    tailLength_ = 1;
}

IFXEditor* CFXBitcrusher::getEditor() { return editor_; }

void CFXBitcrusher::createEditor()
{
    if (editor_)
        return;
    editor_ = FXEditorRegistry::createEditor(*this);
    if (editor_)
        editor_->remember();
}

void CFXBitcrusher::reset()
{
    std::memset(modulation_, 0, sizeof modulation_);
    engine_->reset();
}

Ostra::ParameterProperty* CFXBitcrusher::getProperty(int32_t id) { return propertyManager_.findPropertyById(id); }

float* CFXBitcrusher::getParameter(int32_t index)
{
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

void CFXBitcrusher::setSendMode(bool sendMode)
{
    CInsertFX::setSendMode(sendMode);
    EffectSkeleton::applySendMode(getProperty(kMix), this);
}

void CFXBitcrusher::parameterChanged(Ostra::ParameterProperty* property)
{
    const RenderChange change(*this, property, this);
    if (change.deferred())
        return;
    const int32_t id = property->id;
    if (id < 0 || id >= kNumParameters)
        return;
    float value = modulatedValue(property, modulation_[id]);
    if (id == kMix)
        value = EffectSkeleton::sendModeMix(isSendMode(), value);
    engine_->setParameter(id, value);
}
