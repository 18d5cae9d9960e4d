#pragma once

#include <cstdint>

#include "libFX/CNPointEnvelope.h"
#include "source/modmatrix/CModEnvelope.h"

class CModuleDispatcher;
class CModHandler;
class COscillator;
class CQuorvel;
struct mod_source_t;

// The granular envelope of one oscillator: a modulation envelope whose settings are the
// oscillator's granular-envelope parameters (149 on) and whose per-voice level moves the grain
// position of the oscillator's voices. Its trigger rules differ from a modulation envelope's:
// "FIRST MIDI" restarts once per new key, "LAST" on every note, "VOICE" per voice and "FIRST"
// only while no voice holds it. A new envelope rises from 0 to 1 over four beats.
//
// Notes, hooks and rendering run on the audio thread; parameter application and the default
// shape on the parameter and preset paths, as for the modulation envelopes.
class CGranularEnvelope : public CModEnvelope {
public:
    // parameters points at the oscillator's parameter 149 (GranularEnvEnabled); entries 0..8 are
    // parameters 149..157 and the base writes its five defaults into the first five.
    CGranularEnvelope(uint64_t* blockCounter, CModuleDispatcher* dispatcher, int32_t oscIndex, float* parameters);
    ~CGranularEnvelope() override = default;

    // All points removed, start level 0, one point of level 1 four beats of the tempo later
    // (4000 ms when the tempo is not above 0).
    void initDefaultEnvelope();
    // Four beats in ms at bpm; 4000 for a tempo that is not above 0.
    static double defaultLengthMs(float bpm);

    // A granular envelope is listed only through its oscillator.
    void registerAtModMatrix(CModHandler*) override {}
    // The source "OSC_GNLR_ENV_<index>" ("OSC <index + 1> Granular Env."), per voice, with the
    // oscillator's state word as its reference voice; its voice-start hook is the envelope's
    // note-on, its voice-end hook the removal of the voice.
    void registerAtModMatrix(CModHandler* handler, int32_t oscIndex, COscillator* oscillator, int32_t* stateWord);

    // The point times follow the tempo for "Quarter" and "Triplet" (parameter 150 above 0.25).
    bool isTempoSynced() const;
    // One setting record's modulation: voice slot 0's offset and relative value.
    void setModValue(int32_t setting, float offset, float relative);
    // Recomputes one kind of setting from the parameter block: 1 speed sync, 2 speed, 4 trigger
    // mode.
    void invalidateAllVoices(int32_t code) { onParameterChanged(code); }
    // The level 0..1 the grain position follows for a voice: the plain envelope level, which
    // the offset setting (the oscillator's unnamed row 152) does not move.
    float tickVoice(int32_t voice, int32_t frames) { return CModEnvelope::tickVoice(voice, frames, true); }
    using CModEnvelope::tickVoice;

    // CTriggerHandler
    bool shouldTrigger(int32_t& voice) override;
    // The voice-end query the oscillator's note off asks before it removes a voice.
    bool canFreeSlot(int32_t& voice) override;
    void getModeLabel(char* text) override;

    libFX::CNPointEnvelope& envelope;  // the base's n-point envelope
    int32_t getOscIndex() const { return oscIndex; }
    COscillator* getOwnerOscillator() const { return ownerOscillator; }
    int64_t getLastNoteCounter() const { return lastNoteCounter; }

private:
    static void renderSourceBlock(int32_t frames, void* envelope);
    static void sourceVoiceStart(mod_source_t* source, int32_t voice, int32_t offset);
    static void sourceVoiceEnd(mod_source_t* source, int32_t voice);
    // The modes that release only once no key is held: 0, 1 and 5.
    bool releasesOnlyWithoutKeys(int32_t mode) const;

    CQuorvel* pluginCore = nullptr;
    int32_t oscIndex;
    COscillator* ownerOscillator = nullptr;
    float* envParamValues;
    int64_t lastNoteCounter = -1;
};
