#pragma once

#include <atomic>
#include <cstdint>

#include "framework/MidiRecord.h"

class CModHandler;
class CQuorvel;
class SharedRandomGenerator;
struct mod_source_t;

// The values behind the matrix's MIDI and counting sources: velocity, key track and randoms
// per voice (with the global slot 80 that the newest note writes), pitch bend, aftertouch, the
// controllers and their inverses, held notes, alternate and the step counters. One per plug-in
// instance, owned by the dispatcher. The audio thread feeds it inside the core's processing
// lock; the key-track notes and the mod-wheel flags are set from the editor or preset thread.
class CMidiModSourceController {
public:
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kGlobalSlot = 80;
    static constexpr int32_t kNumSlots = 81;
    static constexpr int32_t kNumControllers = 128;
    static constexpr int32_t kNumIncrements = 7;  // by 2, 3, 4, 6, 8, 12 and 16
    static constexpr int32_t kAftertouchCode = 24948;  // 'at'
    static constexpr float kSmoothing = 0.05f;

    enum Random { kRandomA, kRandomB, kRandomC, kRandomD, kNumRandoms };

    CMidiModSourceController(uint64_t* subBlockCounter, CQuorvel* core);

    // After a preset or state has been applied. Keeps the key-track notes, the mapping flags,
    // the note counter, the increments and alternate.
    void reset();

    // Every incoming or injected event, before notes reach the dispatcher.
    void processMidiEvent(const Ostra::MidiRecord& record);
    // Whether the mod wheel's target moved since the last call; clears it.
    bool takeChangedFlag();
    // The received (unsmoothed) value of a controller 0..127; 0 for any other number.
    float getControllerValue(int32_t controller) const;
    // Every accepted note-on: alternate and the step counters move on. Returns the step by 16.
    float advanceNoteCounters();

    // The voice start's part (voice 0..79): velocity 0..1, the sounding note, the randoms.
    void startVoice(int32_t voice, float velocity, int32_t note);
    void setVoiceVelocity(int32_t voice, float velocity);
    // A note of -1 (a voice that ended) leaves the slot without a note.
    void setVoiceNote(int32_t voice, int32_t note);
    // Returns random D of the voice.
    float rollVoiceRandoms(int32_t voice);

    // Key positions (a note's position is note - 5); each recomputes every slot's key track.
    void setKeyTrackCenter(uint8_t position);
    void setKeyTrackLow(uint8_t position);
    void setKeyTrackHigh(uint8_t position);
    uint8_t getKeyTrackCenter() const { return center_.load(std::memory_order_relaxed); }
    uint8_t getKeyTrackLow() const { return low_.load(std::memory_order_relaxed); }
    uint8_t getKeyTrackHigh() const { return high_.load(std::memory_order_relaxed); }

    // Controllers 0..127 and aftertouch (kAftertouchCode) copied onto the mod wheel.
    bool isMappedToModWheel(int32_t controller) const;
    void setMappedToModWheel(int32_t controller, bool on);
    bool anyMappedToModWheel() const;

    // The matrix's per-block callback of the routed sources; smooths once per sub-block.
    static void smoothControllers(int32_t frames, void* controller);

    // Readers of the source values (slot 0..80).
    float getVelocity(int32_t slot) const { return velocity_[clampSlot(slot)]; }
    float getKeyTrack(int32_t slot) const;
    float getInverseKeyTrack(int32_t slot) const;
    float getRandom(int32_t which, int32_t slot) const;
    int32_t getNote(int32_t slot) const;
    float getSmoothedValue(int32_t controller) const;
    float getInverseValue(int32_t controller) const;
    float getPitchBend() const { return pitchBend_; }
    float getPitchBendTarget() const { return pitchBendTarget_; }
    float getAftertouch() const { return aftertouch_; }
    float getPolyphonicCount() const { return polyCount_; }
    int32_t getHeldNotes() const { return heldNotes_; }
    float getAlternate() const { return alternate_; }
    float getIncrement(int32_t k) const { return k >= 0 && k < kNumIncrements ? increments_[k] : 0.0f; }
    uint64_t getNoteCounter() const { return noteCounter_; }

    // The process-wide generators of the note-on and the voice-start randoms.
    static SharedRandomGenerator& noteOnGenerator();
    static SharedRandomGenerator& voiceGenerator();

private:
    friend void registerMMXMidiSources(CQuorvel* core, CModHandler* handler, CMidiModSourceController* controller);

    static int32_t clampSlot(int32_t slot) { return slot < 0 ? 0 : (slot > kGlobalSlot ? kGlobalSlot : slot); }
    void updateKeyTrack(int32_t slot);
    void updateAllKeyTracks();
    void smooth();
    static void sustainFirstUse(mod_source_t* source);
    static void sustainLastRelease(mod_source_t* source);
    void setSustainHoldsNotes(bool holds);

    uint64_t lastSubBlock_ = 0;
    uint64_t* subBlockCounter_;
    CQuorvel* core_;
    float pitchBend_ = 0.0f;
    float pitchBendTarget_ = 0.0f;
    float values_[kNumControllers] = {};
    float targets_[kNumControllers] = {};
    float aftertouch_ = 0.0f;
    float inverse_[kNumControllers] = {};
    std::atomic<uint8_t> center_{31};
    std::atomic<uint8_t> low_{0};
    std::atomic<uint8_t> high_{96};
    int32_t notes_[kNumSlots];
    float keyTrack_[kNumSlots] = {};
    float inverseKeyTrack_[kNumSlots] = {};
    float velocity_[kNumSlots] = {};
    uint64_t noteCounter_ = 0;
    float increments_[kNumIncrements] = {};
    float alternate_ = 1.0f;
    float randoms_[kNumRandoms][kNumSlots] = {};
    std::atomic<uint8_t> toModWheel_[kNumControllers] = {};
    uint8_t changed_ = 1;
    std::atomic<uint8_t> aftertouchToModWheel_{0};
    float polyCount_ = 0.0f;
    int32_t heldNotes_ = 0;
    int32_t globalSlot_ = kGlobalSlot;  // the voice-index reference of the per-voice sources
};

// Creates the MIDI and counting sources on the controller's values and registers them with the
// matrix, once, from the dispatcher's constructor.
void registerMMXMidiSources(CQuorvel* core, CModHandler* handler, CMidiModSourceController* controller);
