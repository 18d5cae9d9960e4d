/*
 * Feeds a comb reverb whose pre-delay follows the host tempo. The pre-delay depends on two
 * members, the tempo and the note index, and a change of either runs applyPreDelay, which
 * recomputes it and hands it to the engine. process checks the tempo before it renders, so a new
 * tempo holds for the whole block.
 */
#include "source/fx/effects/CFXGatedReverb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/VectorOps.h"
#include "framework/ParameterDisplayText.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Unit codes: 1 share of the range, 13 list.
const Ostra::EffectParameterRow kRows[CFXGatedReverb::kNumParameters] = {
    {"GatedRevTime", "Gated Rev.Time", "GatdRevTime", 0.0f, 11.0f, 2.0f, 2.0f, true, 0.0f, 13, 0},
    {"ReverbDamp", "Gated Rev.Damp", "GatdRevDamp", 0.0f, 1.0f, 0.01f, 0.01f, true, 0.0f, 1, 1},
    {"HPFilter", "Gated Rev.Color", "GatdRevColor", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 2},
    {"ReverbMix", "Gated RevMix", "GatdRevMix", 0.0f, 1.0f, 0.3f, 0.3f, true, 0.0f, 1, 3},
};

// Runs parallel to kNoteFactors: four plain notes, then the same four dotted, then as triplets. A
// change to one table needs the same change in the other.
const char* const kNoteTexts[CFXGatedReverb::kNumNotes] = {
    "1/32", "1/16", "1/8", "1/4", "1/32D", "1/16D", "1/8D", "1/4D", "1/32T", "1/16T", "1/8T", "1/4T",
};

// Of a quarter note.
const float kNoteFactors[CFXGatedReverb::kNumNotes] = {
    0.125f,        0.25f,        0.5f,        1.0f,         0.125f * 1.5f, 0.25f * 1.5f,
    0.5f * 1.5f,   1.5f,         0.125f * 2.0f / 3.0f, 0.25f * 2.0f / 3.0f, 0.5f * 2.0f / 3.0f, 0.6666667f,
};

int32_t noteIndexOf(float value)
{
    // The bias lifts 1.99 to 2.01, index 2. The comparisons keep the cast within the list and fail
    // for NaN, which gives -1.
    const float shifted = value + 0.02f;
    return shifted > -1.0f && shifted < float(CFXGatedReverb::kNumNotes) ? int32_t(shifted) : -1;
}

void noteText(float value, char* out, bool /*withUnit*/)
{
    const int32_t index = noteIndexOf(value);
    std::snprintf(out, Ostra::kParameterTextCapacity, "%s", index >= 0 ? kNoteTexts[index] : "");
}

}  // namespace

CFXGatedReverb::CFXGatedReverb() : CombReverbEffect(kMix)
{
    std::memset(modulation_, 0, sizeof modulation_);
    mix_ = 0.4f;
    // The engine delivers the wet signal alone, at full level.
    engine_.setDry(0.0f);
    engine_.setWet(1.0f);
    engine_.setWidth(1.0f);
    engine_.setRoomSize(-0.2f);
    engine_.setModulationDepth(0.0f);
    engine_.mute();
    Ostra::ParameterProperty* properties[kNumParameters] = {};
    EffectSkeleton::registerRows(propertyManager_, kRows, kNumParameters, this, properties);
    // Replaces the plain number with the note name.
    if (properties[kTime])
        properties[kTime]->valueToText = noteText;
    loadInitialPreset();
}

CFXGatedReverb::~CFXGatedReverb() = default;

const Ostra::EffectParameterRow* CFXGatedReverb::getParameterRow(int32_t index)
{
    return index >= 0 && index < kNumParameters ? &kRows[index] : nullptr;
}

// At 120 bpm a quarter note lasts 500 ms, so index 2, an eighth, is 250 ms. Nine tenths of that
// are 225 ms, or 9922 samples after the fraction is cut off.
int32_t CFXGatedReverb::preDelayFor(float bpm, int32_t index)
{
    // Not-a-number and negative tempi as 0: a host that reports nonsense gets the longest gate.
    const float b = bpm > 0.0f ? bpm : 1.0f;
    const float quarter = 60000.0f / b;
    const float length = index >= 0 && index < kNumNotes ? quarter * kNoteFactors[index] : 100.0f;
    const float samples = length * 0.9f * 44100.0f * 0.001f;
    // Within int range: the engine's line holds it to its own length anyway.
    return samples < 2.0e9f ? int32_t(samples) : 2000000000;
}

void CFXGatedReverb::applyPreDelay()
{
    preDelay_ = preDelayFor(tempo_, noteIndex_);
    engine_.setPreDelaySamples(preDelay_);
}

void CFXGatedReverb::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    // A true result ends the block here, before the tempo is looked at.
    if (passedThrough(inputs, outputs, frames))
        return;
    // A NaN on either side compares unequal as well.
    if (transport && transport->tempo != tempo_)
        setTempo(transport->tempo);
    chain_.process(engine_, inputs, outputs, frames);
}

void CFXGatedReverb::reset()
{
    engine_.setSilenceCounter(0);
    CombReverbEffect::reset();
}

void CFXGatedReverb::setTempo(float bpm)
{
    // The base class comes first, because applyPreDelay works from the stored tempo.
    CInsertFX::setTempo(bpm);
    applyPreDelay();
}

// The mix has no case here: the constructor gives its index to the base class.
void CFXGatedReverb::applyReverbParameter(int32_t id, Ostra::ParameterProperty* /*property*/, float v)
{
    switch (id) {
    case kTime:
        // The same bias as in noteIndexOf, so the sounding note and the displayed one agree within
        // the list.
        noteIndex_ = int32_t(v + 0.02f);
        applyPreDelay();
        break;
    case kDamp:
        // Stretches the 0 to 1 control to 0 to 2.4, so the default of 0.01 arrives as 0.024.
        engine_.setDamping(2.4f * v);
        break;
    case kColor:
        engine_.setColor(v);
        break;
    default:
        break;
    }
}
