#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CORE/CResult.h"
#include "CORE/RelaxedAtomic.h"
#include "source/engine/drumkit/IDrumKitSequencerCallback.h"
#include "source/engine/modules/CBasicModule.h"

class CModHandler;
class CQuorvel;
struct mod_target_t;

namespace libFX {
class CMultiSlotSamplePlayer;
}

// One hit of the drum pattern. Positions are in pattern units; the event keeps its place on both
// grids so that switching between straight and triplet step lengths can move it back and forth.
struct DrumSeqEvent {
    uint64_t id = 0;
    double position = 0.0;  // the grid position the current step length uses
    double shuffleDelay = 0.0;
    double positionTriplet = 0.0;
    double positionNormal = 0.0;
    int32_t slot = 0;
    int32_t flam = 0;  // 0 none, 1..47 a flam/roll row, -1 reverse sample, -2 reverse with end sync
    float velocity = 0.0f;
    float pan = 0.0f;
    float pitch = 0.0f;  // semitones
    float gate = 1.0f;
    DrumSeqEvent* previous = nullptr;  // same slot, cyclic; none when the slot has one event
};

// A row of the flam table: a roll of hits spread over one grid step.
struct DrumFlamRecord {
    const char* name;
    int32_t hits;
    float velocity[8];
};

// The drum kit's step sequencer ("DRUM-SEQ"): while a trigger key is held it follows the
// dispatcher's drum beat position and sends each hit of its pattern, at its frame, to the
// dispatcher as a drum step (with flams and rolls, reversed samples, shuffle and per-slot
// negative delays), and tells its listeners which slot fired.
//
// The event and listener lists change under the core's processing lock; process runs inside
// that lock and reads them without locking again. Keys, tempo, shuffle and parameters come on
// the audio thread.
class CDrumKitSequencer : public CBasicModule {
public:
    static constexpr int32_t kNumSlots = 12;
    static constexpr int32_t kNumParams = 4;
    static constexpr int32_t kNumStepLengths = 8;
    static constexpr int32_t kNumFlams = 48;
    static constexpr int32_t kMaxLength = 16;
    static constexpr int32_t kFlamReverse = -1;
    static constexpr int32_t kFlamReverseEndSync = -2;
    static constexpr int32_t kSyncGlobal = 0x67626C;    // "gbl"
    static constexpr int32_t kSyncOwnRange = 0x617270;  // "arp"

    enum Param : int32_t { kEnabled, kLength, kSpeed, kVelocity };

    // Without a core the sequencer keeps its own parameter values (the descriptors' defaults)
    // and needs no lock; without a callback it plays nothing.
    explicit CDrumKitSequencer(IDrumKitSequencerCallback* callback = nullptr, CQuorvel* owner = nullptr);
    ~CDrumKitSequencer() override;

    // ---- Module operations --------------------------------------------------------------------
    // Lets go of every key and deletes the pattern; the parameters keep their values.
    void resetToDefaults() override;
    // This module's state goes through the drum sequence storage, not the module states.
    void loadModulePreset(Core::CDataStore* /*store*/) override {}
    // The "sequencer" section of a preset tree, undo snapshot or sequence file. Loading replaces
    // the pattern, key range, sync mode and parameters; a store without the section changes
    // nothing. Index and flags are not used.
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    // Writes the section; it reads the pattern without taking the lock.
    void saveState(Core::CDataStore* store) override;
    void resetVoiceStates() override {}
    void copyFrom(CBasicModule* /*other*/) override {}
    void registerAtModMatrix(CModHandler* handler) override;

    // ---- Clock ----------------------------------------------------------------------------------
    void setSampleRate(float rate);
    // A tempo that is not positive and finite is ignored.
    void setTempo(float bpm);
    float getTempo() const { return tempo_; }
    // Milliseconds (0 or below: earlier); a slot outside 0..11 is ignored.
    void setSlotNegativeDelay(int32_t slot, float milliseconds);
    float getSlotNegativeDelay(int32_t slot) const;
    void setShuffle(float amount);
    void applyShuffle();
    // Where the drum beat position restarts on a key press: kSyncGlobal or kSyncOwnRange.
    void setSyncMode(int32_t mode) { syncMode_ = mode; }
    int32_t getSyncMode() const { return syncMode_; }
    // The samples whose lengths the end-synced reverse hits use; the core's drum kit when none.
    void setSamplePlayer(libFX::CMultiSlotSamplePlayer* player) { player_ = player; }

    // ---- Trigger keys (audio thread) --------------------------------------------------------
    void setKeyLow(int32_t key) { keyLow_ = key; }
    void setKeyHigh(int32_t key) { keyHigh_ = key; }
    int32_t getKeyLow() const { return keyLow_; }
    int32_t getKeyHigh() const { return keyHigh_; }
    // Velocity 0..1; false for a key outside the trigger range. A key already down counts once,
    // so that its one release lets it go.
    bool onKeyDown(int32_t key, float velocity);
    void onKeyUp(int32_t key);
    void releaseAllKeys();
    void resetPlayCounter() { heldKeyCount_ = 0; }
    bool isPlaying() const { return heldKeyCount_ > 0; }
    int32_t getHeldKeyCount() const { return heldKeyCount_; }
    // The editor's play cursor in units; -1 while not enabled.
    double getPlayPosition() const;

    // ---- Playback (audio thread, inside the processing lock) -------------------------------
    // Plays the hits of the coming sub-block of frames.
    void process(int32_t frames);
    // Plays the event at once (offset 0), as an audition; tells the listeners.
    void fireEvent(const DrumSeqEvent* event);

    // ---- Pattern (editor thread and the sequence loader) ------------------------------------
    // A second event at the same slot and position is refused: the result is then a placeholder
    // that belongs to no pattern.
    DrumSeqEvent* addEvent(double position, int32_t slot, float velocity);
    void removeEvent(const DrumSeqEvent* event);
    void snapEventToGrid(DrumSeqEvent* event);
    // After events changed slot or position in place: the list in slot and position order again
    // and each slot's links to its previous event rebuilt, so playback finds them.
    void sortEvents();
    // The nearest step of the grid; the straight grid never returns x.25.
    static double quantizePosition(double position, bool triplet);
    int32_t getNumEvents() const { return int32_t(events_.size()); }
    DrumSeqEvent* getEvent(int32_t i) const;
    // The pattern's events, copied under the processing lock: each stays alive while the copy
    // holds it, past a load or an edit that takes it out of the pattern.
    std::vector<std::shared_ptr<DrumSeqEvent>> shareEvents() const;
    bool isPlaceholder(const DrumSeqEvent* event) const { return event == &placeholder_; }
    void setLoading(bool loading) { loading_ = loading; }
    void addListener(IDrumKitSequencerTriggerCallback* listener);
    void removeListener(IDrumKitSequencerTriggerCallback* listener);

    // ---- Sequence files and MIDI files (editor thread) -------------------------------------
    static constexpr int32_t kKeepVelocity = 2;  // option bit of loadSequenceFile
    // Loads the pattern and parameters of a ".qvsq" file named by a content reference; key range
    // and sync mode stay. Anything but a reference that resolves to a readable file changes
    // nothing.
    Core::CResult loadSequenceFile(const char* reference, int32_t options);
    // Replaces the pattern by the note-ons of a Standard MIDI File (one unit per quarter note,
    // slot = key modulo 12); a file that cannot be read leaves the pattern empty.
    Core::CResult importFromMidiFile(const char* path);
    // Writes the hits below the pattern length as a two-track file at 120 ticks per quarter note.
    Core::CResult exportToMidiFile(const char* path) const;

    // ---- Parameters ---------------------------------------------------------------------------
    void applyParameter(int32_t index);
    void applySpeed();
    // Writes a normalised value where the host parameter keeps it (the core's, or the
    // sequencer's own without a core) and applies it.
    void setParameterValue(int32_t index, float normalized);
    float getParameterValue(int32_t index) const { return index >= 0 && index < kNumParams ? values_[index] : 0.0f; }
    // The modulation matrix's values of a parameter; they take effect with the next apply.
    void setModulation(int32_t index, float amount, float offset);
    bool isEnabled() const { return enabled_; }
    int32_t getPatternLength() const { return patternLength_; }
    int32_t getStepLength() const { return stepLength_; }
    double getSpeedFactor() const { return speedFactor_; }
    float getVelocityAmount() const { return velocityAmount_; }
    float getPlayVelocity() const { return playVelocity_; }
    float getShuffle() const { return shuffle_; }

    static bool isTripletStepLength(int32_t index);
    static double getStepSpeedFactor(int32_t index);
    // Indices are clamped to the table; -1 names the reverse sample.
    static const char* getFlamName(int32_t index);
    static const DrumFlamRecord& getFlamRecord(int32_t index);

private:
    // The fields a stored event brings beside its position, slot and velocity.
    struct StoredEventFields {
        double positionNormal;
        double positionTriplet;
        float gate;
        float pan;
        float pitch;
        int32_t flam;
    };
    // As addEvent, with a stored event's fields written before the event joins the pattern, so
    // that no other thread sees it half loaded.
    DrumSeqEvent* addEvent(double position, int32_t slot, float velocity, const StoredEventFields* stored);

    struct Modulation {
        float amount = 0.0f;
        float offset = 0.0f;
    };

    // The section as loadState and loadSequenceFile read it, from the store's "sequencer" folder.
    void loadSection(Core::CDataStore* store, bool readMidiMap, bool keepVelocity);

    float modulatedValue(int32_t index) const;
    double gridStep() const;
    void updateBeatsPerFrame();
    void updateSlotShifts();
    void shufflePass();
    static void rebuildPreviousLinks(std::vector<std::shared_ptr<DrumSeqEvent>>& list);
    // The hits of one event inside [start, end); t is its time without the pattern wrap.
    void playEvent(const DrumSeqEvent& e, double t, double start, double end, double wrap, double grid,
                   float reverseStart);
    void trigger(const DrumSeqEvent& e, double time, double start, float factor, bool retrigger, bool reverse,
                 float reverseStart);
    libFX::CMultiSlotSamplePlayer* samplePlayer() const;
    static void onTargetChanged(mod_target_t* target);

    IDrumKitSequencerCallback* callback_;
    CQuorvel* owner_;
    libFX::CMultiSlotSamplePlayer* player_ = nullptr;
    // Shared with the views that show them; only other threads ever let go of one.
    std::vector<std::shared_ptr<DrumSeqEvent>> events_;
    std::vector<IDrumKitSequencerTriggerCallback*> listeners_;
    DrumSeqEvent placeholder_;
    int32_t keyLow_ = 0;
    int32_t keyHigh_ = 127;
    bool heldKeyMarks_[128] = {};
    int32_t heldKeyCount_ = 0;
    float playVelocity_ = 1.0f;
    float velocityAmount_ = 1.0f;
    bool enabled_ = true;
    int32_t patternLength_ = kMaxLength;
    int32_t maxLength_ = kMaxLength;
    int32_t stepLength_ = 0;
    double speedFactor_ = 1.0;
    float sampleRate_ = 44100.0f;
    float tempo_ = 120.0f;
    double beatsPerFrame_ = 0.0;
    float shuffle_ = 0.0f;
    double blockEnd_ = 0.0;
    float slotShiftMs_[kNumSlots] = {};
    double slotShift_[kNumSlots] = {};  // beats
    Core::RelaxedAtomic<int32_t> syncMode_ = kSyncGlobal;  // the system page sets it while notes start
    bool loading_ = false;
    float ownValues_[kNumParams] = {};
    float* values_;
    Modulation modulation_[kNumParams];
};
