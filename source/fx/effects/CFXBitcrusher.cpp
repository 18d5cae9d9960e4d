/*
 * Wires five table-driven parameters to a libFXBitcrusher block that does all the sample
 * processing. applyParameter turns a property and its modulation pair into a value and hands it to
 * the block; process then runs the block unless passedThrough reports that the buffers are already
 * dealt with.
 */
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

// The block is built in the initialiser list, ahead of the rows and the preset, because
// applyParameter dereferences engine_ without a null check.
CFXBitcrusher::CFXBitcrusher() : ParameterTableEffect(kMix), engine_(std::make_unique<libFX::libFXBitcrusher>())
{
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, nullptr);
    std::memset(modulation_, 0, sizeof modulation_);
    loadInitialPreset();
    std::memset(modulation_, 0, sizeof modulation_);
    engine_->reset();
}

CFXBitcrusher::~CFXBitcrusher() = default;

void CFXBitcrusher::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;
    engine_->process(inputs, outputs, frames, 0.0);
}

void CFXBitcrusher::setSampleRate(float rate)
{
    engine_->setSampleRate(rate);
    tailLength_ = 1;
}

void CFXBitcrusher::reset()
{
    std::memset(modulation_, 0, sizeof modulation_);
    engine_->reset();
}

void CFXBitcrusher::applyParameter(int32_t id, Ostra::ParameterProperty* property)
{
    // The id picks the modulation pair and is also passed on as the block's parameter number, so
    // reordering the enum would send values to the wrong setting.
    float value = modulatedValue(property, modulation_[id]);
    if (id == kMix)
        value = EffectSkeleton::sendModeMix(isSendMode(), value);
    engine_->setParameter(id, value);
}
