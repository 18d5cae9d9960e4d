#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "CORE/RelaxedAtomic.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/arpeggiator/ArpPresetSummary.h"
#include "source/engine/arpeggiator/CArpModeState.h"
#include "source/engine/arpeggiator/CArpNoteEngine.h"
#include "source/engine/arpeggiator/CArpStepClock.h"
#include "source/engine/arpeggiator/IArpeggiator.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/presets/ArpKeySetting.h"

class CChord;
class CMultiModeArpPattern;
class CQuorvel;
class IPatternArpeggiatorListener;
struct mod_target_t;
namespace Ostra {
class IPluginParameter;
}

// The timing of one step as the arpeggiator prepared it, in steps within the pattern.
struct ArpStepEvent {
    int32_t step = 0;
    double start = 0.0;
    double end = 0.0;
    bool nextTied = false;   // reaches the start of the next step
    int32_t chainedBank = -1;  // the bank the chain plays next, or -1
};

// One step of a bank's step grid: every step is on and one step long.
struct ArpStep {
    uint8_t on = 1;
    float length = 1.0f;
};

// One of the instrument's eight pattern arpeggiators: it takes the keys routed to it, times the
// steps of its speed against the host beat, chooses the pattern bank (with the chain) and lets
// its pattern turn the steps into notes, which leave through the dispatcher's listener.
//
// Threads: process, the note entry points and the modulation callbacks run on the audio thread
// inside the core's processing lock; setPatternLength takes that lock itself (the editor and the
// undo handler change the length). The note entry points take the processing lock and then the
// arpeggiator's own lock, so an editor's injected keys are safe while the block runs.
class CPatternArpeggiator : public CBasicModule, public IArpeggiator {
public:
    static constexpr int32_t kNumSteps = 32;
    static constexpr int32_t kNumBanks = 4;
    static constexpr int32_t kMinPatternLength = 2;
    static constexpr int32_t kMaxPatternLength = 32;
    static constexpr int32_t kFixedChord = -1000;
    static constexpr int32_t kFixedChordScale = -1001;
    // The arpeggiator preset chunk as written: a 96-byte head and 4 banks of 32 step records.
    static constexpr int32_t kPresetChunkSize = 2656;

    // coreLock: the core's processing lock (null without a core); paramValues: this instance's
    // 14 normalised values (null: the module keeps its own).
    CPatternArpeggiator(CQuorvel* core, IPatternArpeggiatorListener* listener, int32_t index,
                        Core::Threads::Lock* coreLock, float* paramValues);
    ~CPatternArpeggiator() override;

    // ---- CBasicModule ----------------------------------------------------------------------------
    void resetToDefaults() override;
    // The section "arp/arp<n>" of instance index (-1: its own); flags are not used.
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    // Instance 0's section, whatever the arpeggiator's own index.
    void loadModulePreset(Core::CDataStore* store) override;
    bool readsModulePreset() const override { return true; }
    void saveState(Core::CDataStore* store) override;
    // Through a state of the other's own: settings, chunk and patterns, its key range and mode,
    // and its fixed note (not its sync).
    void copyFrom(CBasicModule* other) override;
    void resetVoiceStates() override;
    void registerAtModMatrix(CModHandler* handler) override;

    // ---- IArpeggiator ----------------------------------------------------------------------------
    int32_t getIndex() const override { return index_; }
    int32_t getPatternLength() const override { return patternLength_; }
    // Any thread: the render chooses it, the editor shows it.
    int32_t getCurrentBank() const override { return currentBank_.load(); }
    IArpHeldKeys& getHeldKeys() override { return noteEngine_; }
    CArpModeState& getModeState() override { return modeState_; }
    CArpStepClock& getStepClock() override { return clock_; }
    int32_t computeNoteNumber(int32_t note, float* velocityOut) override;
    Core::Threads::Lock* getProcessingLock() override { return coreLock_; }
    bool isChainActive() const override;
    void advanceChainCounter() override { ++chainCounter_; }
    void selectPatternBank() override;

    // ---- Dispatcher ------------------------------------------------------------------------------
    void process(int32_t frames);
    // A block's start, processing lock held: the edits posted for it go in, the pattern's lists
    // first, then the step state that follows them. True when a lists' edit still waits.
    bool takePostedEdits();
    // Act only while the module is active; noteOn returns 0 otherwise.
    int32_t noteOn(int32_t key, float velocity, int32_t frameOffset);
    void noteOff(int32_t key, int32_t frameOffset);
    void resetPlayback();
    void setSpeedIndex(int32_t index);
    void setShuffle(float amount);
    void applySpeed();
    // A tempo that is not positive and finite is ignored: the last good one stays.
    void setTempo(float bpm);
    // The engine always runs at 44,100; the steps are re-timed.
    void setSampleRate(float rate);
    void setChord(const CChord* chord);
    // Chord ends have no effect on the arpeggiator.
    void allNotesOff() {}
    void applyModulatedParameter(int32_t i);
    void setStartNote(int32_t key) { noteEngine_.setStartNote(key); }
    void setEndNote(int32_t key) { noteEngine_.setEndNote(key); }
    int32_t getStartNote() const { return noteEngine_.getStartNote(); }
    int32_t getEndNote() const { return noteEngine_.getEndNote(); }
    int32_t getNumHeldNotes() const { return noteEngine_.getHeldKeyCount(); }
    bool isEnabled() const { return enabled_; }
    // The octave the pattern's last play used.
    int32_t getPatternOctave() const;
    void setQuantize(int32_t q) { quantize_ = q; }
    int32_t getQuantize() const { return quantize_; }

    // ---- Editor and undo handler -----------------------------------------------------------------
    void setFixedNote(int32_t v) { fixedNote_ = v; }
    int32_t getFixedNote() const override { return fixedNote_; }
    void setActivePattern(int32_t bank) { activePattern_ = bank < 0 ? 0 : bank > 3 ? 3 : bank; }
    int32_t getActivePattern() const { return activePattern_; }
    void setPatternEnabled(int32_t bank, bool on);
    bool isPatternEnabled(int32_t bank) const;
    double getStepPosition() const { return clock_.getPosition(); }
    float getPatternIndexOffset() const;
    void markPatternChanged() { resyncPending_ = true; }
    void applyPatternLength();
    // After an edit of the pattern (with resync: steps moved, so the clock aligns with the host's
    // beat again): the step state follows at once when the host renders nothing and the
    // processing lock is free, else with the next block, so the editor never waits for one.
    void followPatternEdit(bool resync);
    // Every step of the four banks on and one step long, as a fresh arpeggiator has them.
    void resetStepGrid();
    // Under the core's processing lock.
    void setPatternLength(int32_t steps);
    void syncStepClock();
    // "PARP_VELO_%d", "PARP_key_%d", "PARP_alternate_%d" with the one-based number.
    void makeVeloParamName(char* buffer, int32_t capacity) const;
    void makeKeyParamName(char* buffer, int32_t capacity) const;
    void makeAlternateParamName(char* buffer, int32_t capacity) const;

    // ---- State and presets ----------------------------------------------------------------------
    // The "ARP2" chunk of the current settings and patterns; empty when memory runs out.
    std::vector<uint8_t> writePresetData();
    // Applies an "ARP2" or "ARPC" chunk; false (with only the step grid reset and the length at
    // 16) for anything else, a chunk shorter than its head, or an "ARPC" length outside 1..32.
    // presetLoad: an arp preset file, not a state load or an undo step.
    bool loadPresetData(const void* chunk, int32_t size, bool presetLoad);
    // The one bank of an "ARPC" chunk as an "ARP2" chunk of N x 80 + 96 bytes; empty when the
    // chunk is refused or memory runs out.
    static std::vector<uint8_t> convertOldChunk(const void* chunk, int32_t size);
    // The first instance 0..7 whose section holds a chunk; -1 when none.
    static int32_t findStoredPresetIndex(Core::CDataStore* store);
    // The arp preset loader keeps the Enabled switch and the bank across a preset's load.
    void setKeepEnabledOnLoad(int32_t v) { keepEnabledOnLoad_ = v; }
    int32_t getKeepEnabledOnLoad() const { return keepEnabledOnLoad_; }
    void setLockMode(bool on) { lockMode_ = on; }
    bool getLockMode() const { return lockMode_; }
    // The host parameter Mode to the module's Mode value.
    void pushModeToHost();
    // The summary of an arp preset file: an "ARP2" or "ARPC" chunk, a settings block holding
    // one as "ARP_PRESET", or a state with an arpeggiator section. Unreadable files leave it
    // empty.
    static void readArpPreset(const char* path, ArpPresetSummary& summary);
    // The events of one bank of an "ARP2" chunk; empty for anything else.
    static void buildBankEvents(const void* chunk, int32_t size, int32_t bank, std::vector<ArpPatternEvent>& list);
    // This arpeggiator's key range, mode and sync: the preset holder's record, or the module's own
    // without a core.
    ArpKeySetting& keySettings();
    std::string& presetName();

    // ---- Pattern and note engine -----------------------------------------------------------------
    int32_t getNextPatternBank() const override;
    // Rewinds the note order and the step clock; with sync aligns the clock with the host beat
    // and stops the pattern's notes.
    void restart(bool sync);
    void releaseStepEvent(ArpStepEvent* event, int32_t frameOffset);
    // The step event for a position (steps within the pattern); also sets the next step.
    ArpStepEvent* prepareStepEvent(double position);
    int32_t nextOctaveOffset() override;
    int32_t applyChordScale(int32_t key) const override;
    float computeVelocity(float x, float y) const override;
    void setNoteSources(float key, float velocity) override;
    ArpStepEvent* getCurrentEvent() const { return currentEvent_; }
    void setCurrentEvent(ArpStepEvent* event) { currentEvent_ = event; }
    ArpStepEvent* getSoundingEvent() const { return soundingEvent_; }
    void setSoundingEvent(ArpStepEvent* event) { soundingEvent_ = event; }
    int32_t getChainCounter() const { return chainCounter_; }
    void setChainCounter(int32_t counter) { chainCounter_ = counter; }
    IPatternArpeggiatorListener* getListener() const override { return listener_; }
    CMultiModeArpPattern& getPattern() { return *pattern_; }
    CArpNoteEngine& getNoteEngine() { return noteEngine_; }
    ArpStepEvent& getStepEvent(int32_t step) { return stepEvents_[step & (kNumSteps - 1)]; }
    const ArpStep& getGridStep(int32_t bank, int32_t step) const { return stepGrid_[bank & 3][step & 31]; }

    // ---- Modulation (the matrix's callbacks) -----------------------------------------------------
    static void applySpeedStepless(mod_target_t* target);
    static void applyModulation(mod_target_t* target);
    float* getModAmount() { return modAmount_; }
    float* getModOffset() { return modOffset_; }
    float* getParamValues() { return paramValues_; }

    // ---- Read-outs -------------------------------------------------------------------------------
    int32_t getSpeedIndex() const { return speedIndex_; }
    bool isSpeedChangePending() const { return speedChangePending_; }
    float getTempo() const { return tempo_; }
    float getShuffle() const { return shuffle_; }
    float getGate() const { return gate_; }
    float getGateFactor() const { return gateFactor_; }
    float getVelocityAmount() const { return velocityAmount_; }
    int32_t getVelocityMode() const { return velocityMode_; }
    int32_t getNextStep() const { return nextStep_; }
    bool getPlayState() const { return playState_; }
    void setPlayState(bool on) { playState_ = on; }
    float getPlayStateModulation() const { return playStateMod_; }
    void setPlayStateModulation(float value) { playStateMod_ = value; }
    bool isFirstNote() const { return firstNote_; }
    float getKeySource() const { return keySource_; }
    float getVelocitySource() const { return velocitySource_; }
    float getAlternateSource() const { return alternateSource_; }
    float getSpeedModValue() const { return speedModValue_; }
    int32_t getChordBaseKey() const { return chordBaseKey_; }
    int32_t getChordScaleKind() const { return chordScaleKind_; }

private:
    // Aligns the step clock with the host beat and makes the step event there current.
    void syncWithHost();
    // The bank the block plays, chain included.
    int32_t chooseBank() const;
    // The enabled banks in order; returns their number.
    int32_t enabledBanks(int32_t* banks) const;
    void applyPendingSpeedChange();
    void setSpeed(int32_t index);
    void setEnabled(bool on);
    void clearStepEvents();
    void zeroModulation();
    // This arpeggiator's key range and mode in the preset holder back to their defaults.
    void resetKeySettings();
    // The host parameter of one of this arpeggiator's parameters, or null without a core.
    Ostra::IPluginParameter* hostParameter(int32_t param) const;
    // Through the host parameter when there is one, else into the value table directly.
    void setHostPlain(int32_t param, double plain, int32_t origin);
    void setHostNormalized(int32_t param, double normalized, int32_t origin);
    // The preset holder's load kind (1 without a core).
    int32_t currentLoadKind() const;

    CQuorvel* core_;
    float* paramValues_;
    float modAmount_[kNumArpParams] = {};
    float lastAmount_[kNumArpParams] = {};
    float modOffset_[kNumArpParams] = {};
    float lastOffset_[kNumArpParams] = {};
    mod_target_t* playStateTarget_ = nullptr;
    bool firstNote_ = true;
    CArpNoteEngine noteEngine_;
    CArpModeState modeState_;
    Core::Threads::Lock lock_;
    bool enabled_ = true;
    int32_t keepEnabledOnLoad_ = 0;
    bool applyingModulation_ = false;
    int32_t fixedNote_ = 0;
    int32_t chordBaseKey_ = 0;
    int32_t chordId_ = 0;
    int32_t chordScaleKind_ = 0;
    IPatternArpeggiatorListener* listener_;
    int32_t index_;
    float sampleRate_ = 44100.0f;
    float tempo_ = 120.0f;
    int32_t patternLength_ = 16;
    float shuffle_ = 0.0f;
    int32_t speedIndex_ = 3;
    float gate_ = 1.0f;
    float gateFactor_ = 1.0f;
    float velocityAmount_ = 1.0f;
    bool lockMode_ = false;
    int32_t activePattern_ = 0;
    int32_t patternIndexOffset_ = 0;
    Core::RelaxedAtomic<int32_t> currentBank_ = 0;
    int32_t chainCounter_ = 0;
    CArpStepClock clock_;
    ArpStepEvent* currentEvent_ = nullptr;
    ArpStepEvent* soundingEvent_ = nullptr;
    ArpStepEvent stepEvents_[kNumSteps];
    float speedModValue_ = 1.0f;
    bool playState_ = false;
    float playStateMod_ = 0.0f;
    int32_t nextStep_ = 0;
    mod_target_t* speedTarget_ = nullptr;
    // Set by editors without the processing lock, taken by the render.
    std::atomic<bool> resyncPending_{false};
    std::atomic<bool> lengthPending_{false};
    int32_t velocityMode_ = 0;
    bool inReset_ = false;
    float keySource_ = 0.5f;
    float velocitySource_ = 1.0f;
    float alternateSource_ = 0.0f;
    bool speedChangePending_ = false;
    int32_t pendingSpeedIndex_ = 0;
    int32_t quantize_ = 0;
    std::unique_ptr<CMultiModeArpPattern> pattern_;
    Core::Threads::Lock* coreLock_;
    float ownValues_[kNumArpParams] = {};
    // Frames of the current process call already run: the host beat is read at the block start.
    int32_t blockFramesDone_ = 0;
    ArpStep stepGrid_[kNumBanks][kNumSteps];
    ArpKeySetting ownKeySettings_;
    std::string ownPresetName_;
};
