/*
 * Feeds stereo blocks through a comb and allpass engine and maps the table's seven controls onto
 * it. Parameter changes reach applyReverbParameter, which converts control units into engine units
 * and keeps the converted room, pre-delay and colour for the getters. process leaves the sound to
 * chain_, which drives engine_, unless the base has already passed the block through.
 */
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

CFXReverb::CFXReverb() : CombReverbEffect(kMix)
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

CFXReverb::~CFXReverb() = default;

const Ostra::EffectParameterRow* CFXReverb::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

// Saturating curve, so that long times crowd together below the ceiling: 0 gives 0, the default
// 0.8 gives 2.8 / 3.24 = 0.864, and 1 gives 3.5 / 3.8 = 0.921.
float CFXReverb::roomValue(float time) { return 5.0f * 0.7f * time / (4.0f * 0.7f * time + 1.0f); }

void CFXReverb::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (passedThrough(inputs, outputs, frames))
        return;
    chain_.process(engine_, inputs, outputs, frames);
}

void CFXReverb::setBlockSize(int32_t frames)
{
    CombReverbEffect::setBlockSize(frames);
    engine_.mute();
}

void CFXReverb::applyReverbParameter(int32_t id, Ostra::ParameterProperty* property, float v)
{
    switch (id) {
    case kTime:
        room_ = roomValue(v);
        engine_.setRoomSize(room_);
        break;
    case kPreDelay:
        // Milliseconds to samples at the fixed 44,100 Hz. The field keeps the fraction while the
        // engine gets whole samples: 0.8 ms is 35.28, passed on as 35.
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
    // kMix has no case here; its id went to the base class in the constructor.
    default:
        break;
    }
}
