/*
 * Decides when an oscillator's granular envelope starts and may release, builds its default shape
 * and publishes it as a modulation source. The trigger mode picks the voice slot: the shared modes
 * keep one slot in m_shared_slot, and shouldTrigger and canFreeSlot write it back through their
 * voice argument, so a caller must go on with the changed value. The modulation matrix drives the
 * object through static callbacks, which get it back as an untyped pointer.
 */
#include "source/engine/oscillator/CGranularEnvelope.h"

#include <cstdio>
#include <cstring>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace {

constexpr double kBeatsOfDefaultShape = 4.0;
constexpr double kDefaultLengthWithoutTempoMs = 4000.0;
// Parameter 150's normalised value above which the point times follow the tempo: "Quarter"
// (0.5) and "Triplet" (1).
constexpr float kSyncThreshold = 0.25f;

}  // namespace

// The base is constructed first, so the envelope reference and the parameter pointer can be taken
// from it here.
CGranularEnvelope::CGranularEnvelope(uint64_t* blockCounter, CModuleDispatcher* dispatcher, int32_t oscIndex,
                                     float* parameters)
    : CModEnvelope(oscIndex, blockCounter, parameters, dispatcher), envelope(getEnvelope()),
      pluginCore(dispatcher ? dispatcher->getCore() : nullptr), oscIndex(oscIndex),
      envParamValues(getParameterValues())
{
    setHeldNotes(dispatcher);
    initDefaultEnvelope();
}

double CGranularEnvelope::defaultLengthMs(float bpm)
{
    // The negated comparison also sends a NaN tempo to the fixed length, which a plain "bpm <= 0"
    // would let through.
    if (!(bpm > 0.0f))
        return kDefaultLengthWithoutTempoMs;
    // At 120 bpm a beat lasts 500 ms, so the default shape takes 2000 ms.
    return 60.0 / double(bpm) * 1000.0 * kBeatsOfDefaultShape;
}

void CGranularEnvelope::initDefaultEnvelope()
{
    // The core's tempo, which the envelope's own follows, may be 0 while a host stands still;
    // the envelope's own never is.
    const float tempo = pluginCore ? pluginCore->getTempo() : getEnvelopeTempo();
    envelope.clearPoints();
    envelope.startLevel = 0.0f;
    libFX::NPoint point;
    point.timeMs = defaultLengthMs(tempo);
    point.level = 1.0f;
    point.curve = 0.0f;
    envelope.insertPoint(-1, point);
    envelope.updateAllPoints();
}

// The comparison is strict: a value of exactly 0.25 still counts as unsynced.
bool CGranularEnvelope::isTempoSynced() const { return envParamValues[kSync] > kSyncThreshold; }

void CGranularEnvelope::setModValue(int32_t setting, float offset, float relative)
{
    if (setting < 0 || setting >= kNumParams)
        return;
    TargetValue& record = getTargetValue(setting);
    record.additive[0] = offset;
    record.relative[0] = relative;
}

// ---- Trigger rules --------------------------------------------------------------------------

bool CGranularEnvelope::releasesOnlyWithoutKeys(int32_t mode) const
{
    return mode == kModulationMode_FirstNote || mode == kModulationMode_LastNote || mode == kModulationMode_Drums;
}

bool CGranularEnvelope::shouldTrigger(int32_t& voice)
{
    const int32_t mode = getTriggerMode();
    switch (mode) {
    case kModulationMode_FirstNote: {
        const int32_t held = heldNoteCount();
        // The counter is 32-bit unsigned; -1 after construction never matches it.
        const int64_t counter =
            held > 0 && m_held_notes ? int64_t(uint32_t(m_held_notes->getNoteArrivalCounter())) : 0;
        // A further key while exactly one voice is active keeps the running envelope. The counter
        // is not stored on this path, so this key stays unrecorded.
        if (held > 1 && getNumActiveVoices() == 1)
            return false;
        // Voices started by the same key see the same counter. With 6 stored, the first voice of
        // arrival 7 restarts the envelope and stores 7; the next one finds 7 and is refused.
        if (counter == lastNoteCounter)
            return false;
        lastNoteCounter = counter;
        voice = m_shared_slot;
        return true;
    }
    case kModulationMode_LastNote: return false;  // restarted by the last-note hook only
    case kModulationMode_Oscillator:
        // Without a selection each voice runs its own envelope in its own slot; with one, the mode
        // falls through to the shared rule below.
        if (!hasSelection())
            return true;
        [[fallthrough]];
    case kModulationMode_Drums:
        // The first voice to start owns the envelope, and its slot is remembered for the release;
        // later voices are refused while one is active.
        if (getNumActiveVoices() != 0)
            return false;
        m_shared_slot = voice;
        return true;
    default: return CTriggerHandler::shouldTrigger(voice);
    }
}

bool CGranularEnvelope::canFreeSlot(int32_t& voice)
{
    // Answered before the shared rules, so this mode lets each voice end in the slot it was
    // passed, whether or not keys are held.
    const int32_t mode = getTriggerMode();
    if (mode == kModulationMode_Oscillator)
        return true;
    if (!releasesOnlyWithoutKeys(mode))
        return !canFinish();
    // A held key blocks the release; once none is left, the release is redirected to the shared
    // slot, whichever voice asked.
    if (heldNoteCount() != 0 || canFinish())
        return false;
    voice = m_shared_slot;
    return true;
}

void CGranularEnvelope::getModeLabel(char* text)
{
    if (!text)
        return;
    const char* label = nullptr;
    switch (getTriggerMode()) {
    case kModulationMode_FirstNote: label = "FIRST MIDI"; break;
    case kModulationMode_LastNote: label = "LAST"; break;
    case kModulationMode_Oscillator: label = "VOICE"; break;
    case kModulationMode_Drums: label = "FIRST"; break;
    default: CTriggerHandler::getModeLabel(text); return;
    }
    // The text buffer must have room for kLabelCapacity characters, the terminator included.
    std::snprintf(text, kLabelCapacity, "%s", label);
}

// ---- Matrix ---------------------------------------------------------------------------------

void CGranularEnvelope::renderSourceBlock(int32_t frames, void* envelope)
{
    if (envelope)
        static_cast<CGranularEnvelope*>(envelope)->renderBlock(frames);
}

void CGranularEnvelope::sourceVoiceStart(mod_source_t* source, int32_t voice, int32_t offset)
{
    if (source && source->callbackArgument)
        static_cast<CGranularEnvelope*>(source->callbackArgument)->noteOn(voice, offset);
}

void CGranularEnvelope::sourceVoiceEnd(mod_source_t* source, int32_t voice)
{
    if (source && source->callbackArgument)
        static_cast<CGranularEnvelope*>(source->callbackArgument)->removeActiveVoice(voice);
}

void CGranularEnvelope::registerAtModMatrix(CModHandler* handler, int32_t index, COscillator* oscillator,
                                            int32_t* stateWord)
{
    // Stored before the handler is tested, so the owner is known even when there is no matrix to
    // register with.
    ownerOscillator = oscillator;
    if (!handler)
        return;
    char name[mod_source_t::kNameCapacity];
    char display[mod_source_t::kNameCapacity];
    // Index 0 gives the name "OSC_GNLR_ENV_0" but the display text "OSC 1 Granular Env.".
    std::snprintf(name, sizeof name, "OSC_GNLR_ENV_%i", index);
    std::snprintf(display, sizeof display, "OSC %i Granular Env.", index + 1);
    CBasicModule* owner = oscillator ? static_cast<CBasicModule*>(oscillator) : static_cast<CBasicModule*>(this);
    mod_source_t* source = createModSource(owner, name, display, outputValues(), this, -1, 10 * index, renderSourceBlock);
    if (!source)
        return;
    // The per-voice settings and hooks are complete before registration, so the handler never
    // receives a half-filled source.
    source->perVoice = 1;
    source->voiceIndex = stateWord;
    source->voiceStartHook = sourceVoiceStart;
    source->voiceEndHook = sourceVoiceEnd;
    handler->registerSource(source, "OSC");
}
