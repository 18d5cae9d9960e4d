#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "CORE/BoundedQueue.h"
#include "CORE/CPersistentThread.h"
#include "CORE/CResult.h"
#include "CORE/Lock.h"
#include "CORE/RelaxedAtomic.h"
#include "CORE/ThreadEvent.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/engine/GeneratorSlot.h"
#include "source/engine/IDispatcherOperationListener.h"
#include "source/engine/RepeatedOutputBlock.h"
#include "source/engine/arpeggiator/IPatternArpeggiatorListener.h"
#include "source/engine/chords/CChord.h"
#include "source/engine/chords/IChordTrackerCallback.h"
#include "source/engine/drumkit/IDrumKitSequencerCallback.h"
#include "source/engine/filters/CVAOnePoleFilter.h"
#include "source/engine/modules/ActiveModuleBits.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/CModuleListener.h"
#include "source/engine/routing/ProcessingEntry.h"
#include "source/engine/voices/CKeyRangeTracker.h"
#include "source/engine/voices/CModuleSetVoices.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/engine/voices/IVoiceModules.h"
#include "source/engine/voices/VoicePageRange.h"
#include "source/modmatrix/CCustomLFOShape.h"

class CAmpModule;
class CAnalogEnvelopeBase;
class CBasicModule;
class CDrumKitModule;
class CDrumKitSequencer;
class CPitchModule;
class CFXManager;
class CFilterModule;
class CShaperModule;
class CTranceGateModule;
class CMasterFilter;
class CMasterMixer;
class CPatternArpeggiator;
class CModEnvelope;
class CMMX_LFO;
class CModHandler;
class CMultiSample;
class CMidiModSourceController;
class COscillator;
class CQuorvel;
class CVoicePool;
struct mod_source_t;
struct mod_target_t;
struct sample_zone_t;
struct voice_t;

// The engine hub of one instance: owns the module set, the modulation matrix, the effect host,
// the keeper, the pool of 80 voices, the 34 engine channels and a worker thread, and renders one
// sub-block at 44,100 Hz at a time.
//
// The oscillators, filters, amplifiers, analogue envelopes and pitch modules are the real ones;
// the other modules whose classes are not built yet stand in as inert modules of their type
// (CInertModule). Voices reach the modules' per-voice operations through IVoiceModules; the
// dispatcher's own (CModuleSetVoices) drives the real modules and answers neutrally for the
// others. A voice started without a routing block (by the pool's own callers) only counts down
// a running fade; every voice is handed to the render hook that a test or harness installs.
class CModuleDispatcher : public Core::Threads::IPersistentThreadCallback,
                          public CModuleListener,
                          public IChordTrackerCallback,
                          public IPatternArpeggiatorListener,
                          public IDrumKitSequencerCallback {
public:
    static constexpr int32_t kNumOscillators = 8;
    static constexpr int32_t kNumGeneratorSlots = 9;
    static constexpr int32_t kDrumGenerator = 8;
    static constexpr int32_t kNumDrumSlots = 12;
    static constexpr int32_t kNumArpeggiators = 8;
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kNumChannels = 34;
    static constexpr int32_t kNumPairs = 17;
    static constexpr int32_t kChannelFrames = 94;
    static constexpr int32_t kMaxBlockFrames = 64;
    static constexpr int32_t kWorkJob = 0x574F524B;  // "WORK"
    static constexpr int32_t kPageJob = 0x50414745;  // "PAGE"
    // The worker makes a few ranges present per wake, woken every so many frames while some
    // wait: where it shares the render's core, no one block takes all of a chord's pages.
    static constexpr int32_t kPageRangesPerWake = 8;
    static constexpr int32_t kFramesPerPageWake = 128;
    static constexpr int32_t kFramesPerReplan = 1024;
    static constexpr int32_t kFramesPerWake = 132;
    static constexpr int32_t kNumSendTargets = 8;
    static constexpr int32_t kNumRouteGains = 20;
    static constexpr float kEngineRate = 44100.0f;

    explicit CModuleDispatcher(CQuorvel* core);
    ~CModuleDispatcher() override;

    CModuleDispatcher(const CModuleDispatcher&) = delete;
    CModuleDispatcher& operator=(const CModuleDispatcher&) = delete;

    // ---- Rendering (audio thread, inside the core's processing lock) -----------------------
    // Renders frames (1..64) into the 34 destinations, the core's master gain applied; only the
    // main pair and enabled pairs are written.
    void renderBlock(float** destinations, int32_t frames);
    void renderVoice(voice_t* voice, int32_t frames);

    // ---- Worker thread -----------------------------------------------------------------------
    void run(int32_t job) override { onThreadMessage(job, 0); }
    void onThreadMessage(int32_t job, int32_t argument);
    Core::Threads::Lock* getWorkerLock() { return &workerLock_; }
    // While the engine is marked busy for a load: returns once a rebuild job that began before
    // has ended (jobs that start later see the busy engine and rebuild nothing), or after 2 s.
    void waitForWorkerToSettle();
    // Table jobs the render ran.
    int32_t getWorkTriggers() const { return workTriggers_; }
    int32_t getWorkJobsDone() const { return workJobsDone_.load(); }
    // Voice renders and voice starts that waited for an edit holding the worker lock.
    int64_t getRendersThatWaitedForWorker() const { return rendersThatWaitedForWorker_.load(); }
    // Audio thread: takes the worker lock for voice work, counting a wait.
    void lockWorkerForVoices();
    // Jobs that have entered the worker, counted before they wait for the worker lock.
    int32_t getWorkJobsStarted() const { return workJobsStarted_.load(); }
    int32_t getFramesSinceWake() const { return framesSinceWake_; }
    // The page ranges of voices to come that the worker has made present, and those it let go
    // (asked before their memory went, or refused by the system).
    int64_t getVoicePagesPopulated() const { return voicePagesPopulated_.load(); }
    int64_t getVoicePagesSkipped() const { return voicePagesSkipped_.load(); }
    // Ranges asked for and not yet done.
    int32_t getVoicePagesWaiting() const { return voicePagesQueued_.load(); }

    // ---- Rate, tempo, resets -----------------------------------------------------------------
    // Every module that keeps a rate; the drum kit's player gets int(4 ms x rate + 1) voices per
    // slot (177 at 44,100), which reallocates: never on the audio thread.
    void setSampleRate(float rate);
    // Every module that follows the tempo. A tempo that is not positive and finite changes
    // nothing (the modulation envelopes would rescale their stored times by it).
    void setTempo(float bpm);
    float getTempo() const { return tempo_; }
    double getBeatsPerSample() const { return beatsPerSample_; }
    float getEngineRate() const { return engineRate_; }
    double getGlobalBeatPosition() const override { return globalBeatPosition_; }
    double getHeldKeyBeatPosition() const { return heldKeyBeatPosition_; }
    int64_t getTotalFrames() const { return totalFrames_; }
    // Under the core's processing lock.
    void reset();
    void resetVoicesAndNotes();
    void setVoiceLimit(int32_t n);
    int32_t getVoiceLimit() const { return voiceLimit_; }
    void setSustain(bool down);
    void setDrumKitMidiOffStops(bool on) { drumKitMidiOffStops_ = on; }
    bool getDrumKitMidiOffStops() const { return drumKitMidiOffStops_; }
    void setMidiSourceFlag(bool holds) { sustainHoldsNotes_ = holds; }
    bool getMidiSourceFlag() const { return sustainHoldsNotes_; }
    // The muted flags the solo and mute buttons leave, which the voice programs honour: a
    // generator slot's (0..8) and a drum slot's (0..11).
    void setGeneratorMuted(int32_t slot, bool muted)
    {
        if (slot >= 0 && slot < kNumGeneratorSlots)
            slots_[slot].muted = muted;
    }
    bool isGeneratorMuted(int32_t slot) const { return slot >= 0 && slot < kNumGeneratorSlots && slots_[slot].muted; }
    void setDrumSlotMuted(int32_t slot, bool muted)
    {
        if (slot >= 0 && slot < kNumDrumSlots)
            slots_[kDrumGenerator].drumSlotMuted[slot] = muted;
    }
    bool isDrumSlotMuted(int32_t slot) const
    {
        return slot >= 0 && slot < kNumDrumSlots && slots_[kDrumGenerator].drumSlotMuted[slot];
    }
    bool isSustainDown() const { return sustainDown_; }
    void setPitchBend(float value);

    // ---- Parameter setters ---------------------------------------------------------------------
    // One per host-parameter kind, called by the core's parameter entry with (instance, row);
    // each reaches its own module kind only, which recomputes the row from its stored value
    // and modulation. The build applies every module's rows through them. Rows and instances
    // outside a module are ignored. Modules not built yet only leave the call in the call log.
    void setArpParam(int32_t arp, int32_t row);
    void setDrumSequencerParam(int32_t row);
    void setPitchParam(int32_t module, int32_t row);
    // Under the core's oscillator-parameter lock: the chorder layers of rows 53..60, then the
    // oscillator's application with the voices of the generator that carries it (the end of
    // its FM/AM chain).
    void setOscillatorParam(int32_t oscillator, int32_t row);
    void setDrumKitParam(int32_t slot, int32_t row);
    void setFilterParam(int32_t filter, int32_t row);
    void setAmpParam(int32_t amp, int32_t row);
    // Envelopes 0..3 of the amplifiers, 4..7 of the filters.
    void setAnalogEnvelopeParam(int32_t envelope, int32_t row);
    void setLFOParam(int32_t lfo, int32_t row);
    void setShaperParam(int32_t shaper, int32_t row);
    void setModEnvelopeParam(int32_t envelope, int32_t row);
    // Nothing to apply: the mixer reads its values itself.
    void setMixerParameter(int32_t row);
    void setTranceGateParam(int32_t gate, int32_t row);
    void setMasterFilterParam(int32_t row);
    // The global shuffle for the trance gates, arpeggiators and the drum sequencer.
    void setShuffle(float value);
    // After a state or preset was loaded, with the engine stopped: the MIDI sources start
    // afresh, the stored rows go into the oscillators (the chorder layers and the voices of
    // each one's carrier), amplifiers, pitch modules, arpeggiators (their beat positions back
    // to 0), envelopes, filters, LFOs and waveshapers, and the routing is rebuilt.
    void applyPresetState();
    // Row 3 (the transpose) of every oscillator, for all its voices: the tuning changed.
    void reapplyOscillatorParam3();
    float getShuffle() const { return shuffle_; }
    // The generator whose voices carry oscillator o: the end of its FM/AM chain.
    int32_t findCarrierGenerator(int32_t oscillator) const;

    // ---- Routing (routing lock, then the core's processing lock) -----------------------------
    void rebuildRoutingTable();
    bool isReady() const { return ready_; }
    void applyRouteEntry(route_t* table);
    // kind 3 an oscillator, 4 a drum slot.
    // The end of what it compiled from `out` on.
    ProcessingEntry* routeGenerator(int32_t kind, int32_t index, ProcessingEntry* out, bool active);
    // The live block of oscillator 0..7 or drum slot 8 + 0..11.
    ProcessingEntry* getRoutingBlock(int32_t owner);
    bool isDrumKitArpRouted() const { return drumKitArpRouted_; }
    mod_target_t* setSendRouteActive(int32_t kind, int32_t owner, int32_t id, bool used);
    void markSendTargetsUsed(int32_t kind, int32_t owner);
    void markRouteGainTargetsUsed(int32_t kind, int32_t owner);
    // The first free route-gain entry of the owner, marked used: its target, and its id (100 +
    // entry) in *id. None and id 0 when all 20 are used or the kind or owner names nothing.
    mod_target_t* allocateSendRoute(int32_t kind, int32_t owner, int64_t* id);
    // Frees the owner's entry with that id; clearRoutes also takes the matrix slots that
    // modulate its gain away and flags the target in the matrix's list.
    void updateSendRoute(int32_t kind, int32_t owner, int64_t id, bool clearRoutes);
    // Frees all 20 entries of the owner; mark flags their targets in the matrix's list.
    void resetSendRoutes(int32_t kind, int32_t owner, bool mark);
    // Send-effect strength target n (0..7) of an oscillator (kind 3) or drum slot (kind 4).
    mod_target_t* getSendTarget(int32_t kind, int32_t owner, int32_t n);
    // A send effect went away: every send route to it, in all 20 tables, becomes a placeholder
    // with send gain 0.2, and the routing is rebuilt.
    void removeSendFromAllRoutes(int32_t send);

    // ---- Sample stack (GUI thread or a preset-load job) ------------------------------------------
    // Loads the file through the pool into stack slot 0..3 of oscillator 0..7; kind 2 switches
    // the oscillator to the sample player, kind 3 to granular. Without a path the slot is
    // cleared and the generator mode kept. A load that fails keeps the slot's sample and returns the pool's error, or
    // "cannot load sample <path>" when the pool gives no entry and no error.
    [[nodiscard]] Core::CResult loadSample(int32_t slot, const char* path, int32_t stackSlot, bool forceNew,
                                           int32_t rangeFrom, int32_t rangeTo, int32_t kind);
    // The same with a sample the pool makes from a decoded record (a user sample); without a
    // record the slot is cleared and "cannot load user sample" returned.
    [[nodiscard]] Core::CResult loadUserSample(int32_t slot, int32_t stackSlot, const sample_zone_t* source,
                                               const char* name, bool takeOwnership, int32_t kind);
    // Takes the sample out of stack slot (held to 0..3) of generator slot 0..8 and releases it.
    void releaseSample(int32_t slot, int32_t stackSlot);
    // The sample in a stack slot; none outside.
    CMultiSample* getStackSample(int32_t slot, int32_t stackSlot) const;
    // Moves the filled stack records of oscillator 0..7 down over empty ones, as the
    // oscillator's own compaction moves its slots.
    void compactStackSamples(int32_t slot);

    // ---- Notes (audio thread, inside the core's processing lock) ------------------------------
    void noteOn(int32_t key, float velocity, int32_t frameOffset, int32_t sourceTag);
    void noteOff(int32_t key, int32_t frameOffset, int32_t sourceTag);
    int32_t startGeneratorNote(int32_t g, int32_t key, float velocity, float zoneGain, int32_t frameOffset,
                               int32_t sourceTag, int32_t arpIndex, int32_t layer, const void* chord,
                               int32_t callerValue);
    void startOscillatorVoice(voice_t* voice, int32_t frameOffset, const void* chord);
    // The per-voice note-on of every active modulation envelope the source triggers.
    void startModEnvelopes(bool drum, int32_t source, int32_t position, int32_t frameOffset);
    // The matrix LFOs' side of voice starts, note-ons, voice ends and tempo changes.
    void startLFOs(bool drum, int32_t source, int32_t position, int32_t frameOffset);
    void triggerLFOsOnNote(bool firstOfPhrase, int32_t frameOffset);
    void finishLFOVoice(bool drum, int32_t source, int32_t position);
    void setLFOsTempo(float bpm);
    voice_t* startDrumVoice(int32_t key, float velocity, int32_t frameOffset, float a, float b, float c,
                            int32_t sourceTag, int32_t arpIndex);
    void onDrumStep(int32_t slot, float velocity, float a, float b, float c, int32_t frameOffset, bool restart,
                    int32_t chokeGroup, float gain) override;
    void releaseNote(voice_t* voice, int32_t frameOffset, int32_t force, int32_t callerValue);
    // A note-off of one voice: marked as held by the pedal when sustained, else released now.
    void releaseOrSustain(voice_t* voice, bool sustained, int32_t frameOffset);
    void onArpNoteOn(int32_t arp, int32_t key, float velocity, int32_t frameOffset, int32_t callerValue,
                     bool displayOnly);
    void onArpNoteOff(int32_t arp, int32_t key, int32_t frameOffset, int32_t callerValue);
    // The arpeggiators' notes: an event's id is the voices' caller value; a chord starts no voice.
    void onArpNoteOn(int32_t arp, int32_t key, float velocity, int32_t frameOffset, int32_t eventId,
                     const CChord* chord) override;
    void onArpNoteOff(int32_t arp, int32_t key, int32_t frameOffset, int32_t eventId, const CChord* chord) override;
    void setArpRunning(int32_t arp, bool running) override;
    // Any thread: rebuilds generator g's sound from the held keys (its sounding voices fade and
    // start again, or the held keys start when none sounds); takes the processing lock.
    void retriggerHeldNotes(int32_t g);
    // An arpeggiator let go of generator g: the held keys, in arrival order, start on it
    // directly where they lie in its zones; nothing for an inactive generator, an FM/AM
    // source or one whose arpeggiator still runs.
    void replayHeldNotes(int32_t g);
    uint64_t getNoteSerial() const { return noteSerial_; }

    // ---- Chord tracker (audio thread, inside the core's processing lock) ---------------------
    // Trackers 0..7 follow the oscillators, 8..15 the arpeggiators, 16 the drum kit.
    void chordChanged(int32_t index, const CChord* oldChord, const CChord* newChord, float velocity,
                      int32_t frameOffset) override;
    void chordStarted(int32_t index, const CChord* chord, float velocity, int32_t frameOffset) override;
    void chordStopped(int32_t index, const CChord* chord, int32_t frameOffset) override;
    // The chord oscillator g's chord voices follow.
    const CChord& getOscillatorChord(int32_t g) const { return oscillatorChords_[g & 7]; }
    int32_t getLastStartedVoice() const { return lastStartedVoice_; }

    // ---- Key zones and held keys ---------------------------------------------------------------
    bool getZoneGain(int32_t slot, int32_t key, float* velocity);
    void setKeyZoneLow(int32_t slot, int32_t key);
    void setKeyZoneFadeLow(int32_t slot, int32_t key);
    void setKeyZoneHigh(int32_t slot, int32_t key);
    void setKeyZoneFadeHigh(int32_t slot, int32_t key);
    int32_t getKeyZoneLow(int32_t slot);
    int32_t getKeyZoneFadeLow(int32_t slot);
    int32_t getKeyZoneHigh(int32_t slot);
    int32_t getKeyZoneFadeHigh(int32_t slot);
    void setVelocityZoneLow(int32_t slot, int32_t value);
    void setVelocityZoneFadeLow(int32_t slot, int32_t value);
    void setVelocityZoneHigh(int32_t slot, int32_t value);
    void setVelocityZoneFadeHigh(int32_t slot, int32_t value);
    int32_t getVelocityZoneLow(int32_t slot);
    int32_t getVelocityZoneFadeLow(int32_t slot);
    int32_t getVelocityZoneHigh(int32_t slot);
    int32_t getVelocityZoneFadeHigh(int32_t slot);
    void setDrumKeyLow(int32_t key);
    void setDrumKeyHigh(int32_t key);
    int32_t getDrumKeyLow() const { return drumKeyLow_; }
    int32_t getDrumKeyHigh() const { return drumKeyHigh_; }
    bool isGeneratorArpRunning(int32_t slot);
    // module 0..7 an arpeggiator, -1 the drum sequencer: restarts its clock at the note's frame
    // when its sync mode says so.
    void restartModuleClock(int32_t module, int32_t key, int32_t frameOffset);
    bool isKeyInClockRange(int32_t key);
    bool isKeyInArpRange(int32_t arp, int32_t key);
    void sendHeldKeysToArp(int32_t arp);
    // Unless the drum kit is routed through its sequencer already, the held keys in arrival
    // order become the sequencer's trigger keys.
    void sendHeldKeysToDrumSequencer();
    void releaseDrumSequencerKeys();
    // The drum sequencer's: "gbl" or "arp" packed as a three-character code; any other value
    // never restarts.
    void setDrumSequencerSyncMode(int32_t mode);
    // 0 for an index outside the arpeggiators.
    double getArpBeatPosition(int32_t arp) const override { return validArp(arp) ? arpBeatPositions_[arp] : 0.0; }
    int64_t getArpFrameCounter(int32_t arp) const { return validArp(arp) ? arpFrameCounters_[arp] : 0; }
    virtual int64_t getArpSampleCount(int32_t arp) { return getArpFrameCounter(arp); }
    bool isGeneratorOnArp(int32_t slot, int32_t arp);
    void setKeyDisplayState(int32_t key, float velocity, int32_t arp);
    int32_t getHeldKeyCount() const { return heldKeyCount_; }
    // Counts every note-on; the granular envelopes' first-note rule compares it.
    int32_t getNoteArrivalCounter() const { return arrivalCounter_; }
    // Key of held entry i in arrival order, and its arrival number; -1 outside the list.
    int32_t getHeldKey(int32_t i) const { return i >= 0 && i < heldKeyCount_ ? heldKeys_[i].key : -1; }
    int32_t getHeldKeyArrival(int32_t i) const { return i >= 0 && i < heldKeyCount_ ? heldKeys_[i].arrival : -1; }
    const CKeyRangeTracker& getKeyRangeTracker() const { return tracker_; }

    // ---- Module seams --------------------------------------------------------------------------
    IVoiceModules& getVoiceModules() { return *voiceModules_; }
    // Null restores the modules of the set.
    void setVoiceModules(IVoiceModules* modules) { voiceModules_ = modules ? modules : &ownVoiceModules_; }

    // ---- Accessors ---------------------------------------------------------------------------
    CQuorvel* getCore() const { return core_; }
    CModuleKeeper* getModuleKeeper() { return &keeper_; }
    CVoicePool* getVoicePool() { return pool_.get(); }
    CModHandler* getModHandler() { return modHandler_.get(); }
    // What the MIDI intake feeds the MIDI modulation sources through.
    CMidiModSourceController* getMidiSources() { return midiSources_.get(); }
    CFXManager* getFXManager() { return fxManager_.get(); }
    CMasterMixer* getMasterMixer() { return mixer_.get(); }
    CMasterFilter* getMasterFilter() { return masterFilter_.get(); }
    CDrumKitModule* getDrumKitModule() { return drumKit_.get(); }
    CDrumKitSequencer* getDrumKitSequencer() { return drumKitSequencer_.get(); }
    // The per-voice lookups, inline: the voice render asks for several per voice and block.
    COscillator* getOscillator(int32_t slot)
    {
        return (slot >= 0 && slot < kNumOscillators) ? oscillators_[slot].get() : nullptr;
    }
    CAmpModule* getAmpModule(int32_t i) { return (i >= 0 && i < 4) ? amps_[i].get() : nullptr; }
    CAnalogEnvelopeBase* getAmpEnvelope(int32_t i) { return (i >= 0 && i < 4) ? ampEnvelopes_[i].get() : nullptr; }
    CAnalogEnvelopeBase* getFilterEnvelope(int32_t i)
    {
        return (i >= 0 && i < 4) ? filterEnvelopes_[i].get() : nullptr;
    }
    CFilterModule* getFilterModule(int32_t i) { return (i >= 0 && i < 4) ? filters_[i].get() : nullptr; }
    CPitchModule* getPitchModule(int32_t i) { return (i >= 0 && i < 8) ? pitchModules_[i].get() : nullptr; }
    CBasicModule* getArpeggiatorModule(int32_t i);
    CPatternArpeggiator* getPatternArpeggiator(int32_t i);
    CBasicModule* getTranceGate(int32_t i);
    CTranceGateModule* getTranceGateModule(int32_t i) { return (i >= 0 && i < 8) ? tranceGates_[i].get() : nullptr; }
    // Under the processing lock: the step tables the editor posted while the host rendered.
    // The render at a block's start, processing lock held: each pattern arpeggiator's edited
    // patterns posted since the last block go in.
    void takePostedArpEdits();
    void takePostedGatePatterns();
    CMMX_LFO* getLFO(int32_t i);
    CShaperModule* getShaperModule(int32_t i) { return (i >= 0 && i < 4) ? shapers_[i].get() : nullptr; }
    CModEnvelope* getModEnvelope(int32_t i) { return (i >= 0 && i < 8) ? modEnvelopes_[i].get() : nullptr; }
    // The per-voice envelopes 0..7: four amplifier, then four filter envelopes; null outside.
    CAnalogEnvelopeBase* getVoiceEnvelope(int32_t i) { return i < 4 ? getAmpEnvelope(i) : getFilterEnvelope(i - 4); }
    GeneratorSlot* getGeneratorSlot(int32_t slot);
    int32_t getGeneratorPlayIndex(int32_t slot);
    // The slot's mono note priority (0 last key, 1 lowest, 2 highest); a change while the slot
    // plays one voice at most stops its voices. 0 outside the slots.
    int32_t getMonoFlag(int32_t slot) const;
    void setMonoFlag(int32_t slot, int32_t value);
    int32_t getMaxVoices(int32_t slot) const;
    void setMaxVoices(int32_t slot, int32_t value);
    // The velocity of the voice at that pool position; 0 when the pool has none there.
    float getVoiceVelocity(int32_t position);
    // The pool's active voices, ended by a null.
    voice_t* const* getVoiceList();
    ArpeggiatorRecord* getArpeggiator(int32_t index);
    bool isArpeggiatorActive(int32_t index) const;
    // Owner 0..7 an oscillator, 8..19 drum slot owner - 8.
    mod_target_t* getSendTarget(int32_t owner, int32_t send);
    RouteGainEntry* getRouteGainEntry(int32_t owner, int32_t route);
    float* getChannel(int32_t channel) { return channels_[channel]; }
    // Owner 0..7 an oscillator (the mixer's meter slot), 8..19 a drum slot.
    const float* getChannelMeter(int32_t owner);
    CVAOnePoleFilter& getDCFilter(int32_t channel) { return dcFilters_[channel]; }

    // Every active voice of the slot ends at the next collection.
    void stopVoicesOfGenerator(int32_t slot);
    // The enabled flag of one of the slot's four chorder layers.
    void setGeneratorLayerValue(int32_t slot, int32_t layer, bool value);
    // The 128 key states of generator 0..8 (0 for an index outside).
    void getKeyStates(int32_t index, int32_t* keys) const;
    // Any thread: the render writes it, the editor's idle pass shows it.
    int32_t getDisplayedVoiceCount() const { return displayedVoices_.load(); }
    // Recounts when the pool's active count changed: a drum voice counts 1, an oscillator voice
    // what its oscillator renders for it (its unison voices).
    void updateDisplayedVoiceCount();

    // CUSTOM 1..3: the shapes the players' and the LFOs' custom modulator shapes read.
    const float* const* getCustomShapeTables() const { return customShapeTablePointers_; }
    // Custom shape i (0..2); null outside.
    CCustomLFOShape::envelope_t* getCustomLFOShape(int32_t i) { return i >= 0 && i < 3 ? &customShapes_[i] : nullptr; }
    // Re-applies an oscillator parameter to the voices whose modulation values changed (or that
    // started in this block), taking the new values into the applied copies.
    void getVoiceStates(int32_t oscillator, int32_t parameter, const float* valuesA, float* appliedA,
                        const float* valuesB, float* appliedB);

    // ---- Module listener ---------------------------------------------------------------------
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleRemoved(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;
    void moduleReplaced(CBasicModule* source, CBasicModule* destination, const char* label) override;

    // Set while the voice is held only by the sustain pedal.
    uint8_t heldBySustain[kNumVoices] = {};

    // Who hears the operations of every dispatcher (none: nobody); not owned. Set while no
    // dispatcher works.
    static void setOperationListener(IDispatcherOperationListener* listener);

private:
    void rebuildActiveOscillators();
    void tellListener(const char* operation, int32_t a = 0, int32_t b = 0) const;
    void tellRowApplied(int32_t oscillator, int32_t row, voice_t* const* voices, int32_t count) const;
    friend class CVoicePool;

    void buildModules();
    void buildLFOs();
    void applyAllModuleRows();
    using RowSetter = void (CModuleDispatcher::*)(int32_t, int32_t);
    // Rows 0..rows - 1 of instances 0..instances - 1, through the kind's setter.
    void applyRows(RowSetter set, int32_t instances, int32_t rows);
    // Every row of every oscillator, each oscillator's rows as one pass.
    void applyOscillatorRows();
    void buildOscillators();
    void buildDrumKit();
    void createOscillatorTargets(int32_t oscillator);
    void createDrumSlotTargets(int32_t slot);
    mod_target_t* createSharedTarget(CBasicModule* owner, const char* name, const char* displayName,
                                     const char* group);
    void registerStaticModSources();
    void configureDCFilters();
    // The main pair is cleared only when a voice is to add into it.
    // enabled: bit p for output pair p (the main pair's bit set).
    void zeroOutputs(int32_t frames, uint32_t enabled, bool mainPairFed);
    void runDCStage(int32_t frames, bool mainPairFed);
    // The DC stage of the enabled pairs beside the main one; those switched off are reset.
    void runAuxDCStage(int32_t frames, uint32_t enabled);
    // The enabled pairs with the master gain into the destinations. The main pair first takes
    // the master filter's post gain (none: as it is) and its peaks go to mainPeaks, in the
    // same pass.
    void writeDestinations(float** destinations, int32_t frames, uint32_t enabled, const float* filterGain,
                           float* mainPeaks);
    // The main pair's part of it with the filter's gain, both destinations written.
    void finishFilteredMainPair(float** destinations, int32_t frames, float filterGain, float masterGain,
                                float* mainPeaks);
    // Every 132 frames or more: the active oscillators' pending table work, on the render thread.
    void runTableWorkWhenDue(int32_t frames);
    // After the voices of a sub-block: where it handed out voices, or where a burst as large
    // as the last would now steal into reserve voices never planned, planVoicePages runs.
    void planVoicePagesWhenDue(int32_t frames);
    // The memory the next burst of voices would reach, of voices never planned, goes to the
    // worker to be made present.
    void planVoicePages();
    // False when the position was planned already.
    bool markVoicePlanned(int32_t position);
    // As many of the oscillators' band-limited waves to come as each made since the last burst.
    void planWaveCachePages();
    // Hands the ranges to the worker, tagged with the epoch they were planned in.
    void queueVoicePages(const VoicePageRange* ranges, int32_t count, uint32_t epoch);
    void wakeVoicePageWorkWhenDue(int32_t frames);
    // The worker's part: the next ranges asked for, unless their memory went meanwhile.
    void populateVoicePages();
    // Before an oscillator's voice memory goes or comes: ranges asked for are let go, and every
    // voice is planned anew.
    void forgetVoicePages();
    // Step 4 of a sample load: swap the stack slot's sample under the processing lock.
    void installStackSample(int32_t slot, int32_t stackSlot, CMultiSample* sample, int32_t kind);
    // At destruction: every generator slot's stack samples go back to the pool.
    void releaseAllStackSamples();
    void deactivateOscillator(COscillator* oscillator);
    bool coreIsLoading() const;
    // The steps of a tempo change that a rate change repeats: LFOs, drum sequencer, modulation
    // envelopes and pitch envelopes.
    void applyModulatorTempo(float bpm);
    // The listed active arpeggiators, in order; each one's frame counter and beat position move on.
    void processArpeggiators(int32_t frames);
    static bool validArp(int32_t arp) { return arp >= 0 && arp < kNumArpeggiators; }
    // Routing
    // Gives the filters that are on or that an active generator routes through their banks.
    void prepareUsedFilters();
    // Gives the shapers that an active generator routes through their voice states.
    void prepareRoutedShapers();
    // Sets used[index] for every route of the kind that is on in an active generator's table.
    void markRoutedModules(int32_t kind, bool used[4]);
    void normaliseRouteTables();
    void compileOscillators();
    void compileDrumSlots();
    void publishRoutingBlocks();
    void refreshArpeggiators();
    void releaseVoicesOfInactiveGenerators();
    ProcessingEntry* compileRoute(const route_t& route, int32_t kind, int32_t owner, GeneratorRouting& routing,
                                  ProcessingEntry* out, bool& stripDone, ProcessingEntry* limit);
    // The compiled slot fields and the arpeggiator starts, under the processing lock.
    void publishGeneratorRouting();
    void attachTarget(ProcessingEntry& entry, mod_target_t* target);
    // Notes
    void addHeldKey(int32_t key, float velocity);
    void removeHeldKey(int32_t key);
    void sortHeldKeys();
    void releaseGlobalNotes(int32_t frameOffset);
    void restartTranceGates(int32_t frameOffset);
    void releaseVoice(voice_t* voice, int32_t frameOffset);
    bool returnMonoVoiceLegato(voice_t* voice, GeneratorSlot& slot, int32_t frameOffset, int32_t callerValue);
    bool returnToHeldKey(voice_t* voice, GeneratorSlot& slot, int32_t frameOffset);
    void normalRelease(voice_t* voice, int32_t frameOffset);
    int32_t chooseLegatoTarget(GeneratorSlot& slot, int32_t g);
    void retunePair(voice_t* lower, int32_t key, int32_t frameOffset, int32_t octaveShift);
    int32_t startEndlessPair(int32_t g, int32_t key, float velocity, float zoneGain, int32_t frameOffset,
                             int32_t sourceTag, int32_t arpIndex, int32_t callerValue);
    void fillVoice(voice_t* voice, int32_t g, int32_t key, float velocity, float zoneGain, int32_t frameOffset,
                   int32_t sourceTag, int32_t arpIndex, int32_t callerValue);
    bool legatoPitch(const GeneratorSlot& slot);
    int32_t pitchModeOf(const GeneratorSlot& slot);
    // Voice set-up and rendering
    void startDrumVoiceOn(voice_t* voice, int32_t key, float velocity, int32_t frameOffset, float a, float b,
                          float c);
    void markSendEntriesFresh(voice_t* voice);
    void startAmplifiers(voice_t* voice, GeneratorSlot& slot, int32_t delayed);
    void startFilters(voice_t* voice, GeneratorSlot& slot, int32_t frameOffset);
    void startShapers(voice_t* voice, const GeneratorSlot& slot);
    void runEntry(ProcessingEntry& entry, voice_t* voice, GeneratorSlot& slot, int32_t frames, bool& stop);
    // The envelopes the amplifiers and filters follow and which oscillators fill a block of
    // frames, asked once per block for all its voices.
    void resolveVoiceSources(int32_t frames);
    // The envelope an amplifier entry ticks for envelope index e (not an oscillator's value).
    int32_t ampEnvelopeFollowed(int32_t amp, int32_t e);
    // With sumBus, the amplifier's block may go on through the steady sum of the strip after it
    // into that bus in the same step: true where it did.
    bool renderAmpEntry(ProcessingEntry& entry, voice_t* voice, int32_t frames, float** sumBus = nullptr,
                        bool drumKit = false);
    float** steadySumBusAfter(const ProcessingEntry& amp, const ProcessingEntry& strip, const ProcessingEntry& output,
                              const voice_t* voice);
    void renderOutputEntry(ProcessingEntry& entry, voice_t* voice, int32_t frames);
    // A mixer strip and the output entry after it in one pass where that gives the same sums;
    // false where the two must run apart.
    bool renderStripIntoOutput(ProcessingEntry& strip, ProcessingEntry& output, voice_t* voice, int32_t frames);
    void renderSendEntry(ProcessingEntry& entry, voice_t* voice, int32_t frames);
    void renderGainEntry(ProcessingEntry& entry, voice_t* voice, int32_t frames);
    void startFade(voice_t* voice);
    void applyFade(voice_t* voice, float** buffer, int32_t frames);
    GeneratorSlot& slotOfVoice(voice_t* voice);
    // Route tables of the active oscillators and, unless skipped, of the drum slots.
    template <typename Visit>
    void forEachRouteTable(bool withDrumSlots, Visit visit);

    std::atomic<bool> ready_{false};
    CQuorvel* core_;
    float engineRate_ = kEngineRate;
    std::unique_ptr<CVoicePool> pool_;
    Core::Threads::CPersistentThread worker_;
    std::atomic<bool> workerIdle_{true};  // no job running: the next wake may go out
    Core::Threads::Lock workerLock_;
    Core::Threads::Lock routingLock_;
    int32_t framesSinceWake_ = 0;
    int32_t workTriggers_ = 0;
    std::atomic<int32_t> workJobsDone_{0};
    std::atomic<int64_t> rendersThatWaitedForWorker_{0};
    std::atomic<int32_t> workJobsStarted_{0};
    uint64_t* subBlockCounter_;
    uint64_t subBlockCopy_ = 0;
    CModuleKeeper keeper_;
    std::unique_ptr<CMasterFilter> masterFilter_;
    RepeatedOutputBlock repeatedOutput_;
    std::unique_ptr<CModHandler> modHandler_;
    std::unique_ptr<CMidiModSourceController> midiSources_;
    std::unique_ptr<CFXManager> fxManager_;
    std::unique_ptr<CDrumKitModule> drumKit_;
    std::unique_ptr<CDrumKitSequencer> drumKitSequencer_;
    std::unique_ptr<CMasterMixer> mixer_;
    std::unique_ptr<COscillator> oscillators_[kNumOscillators];
    std::unique_ptr<CAnalogEnvelopeBase> ampEnvelopes_[4];
    std::unique_ptr<CAnalogEnvelopeBase> filterEnvelopes_[4];
    std::unique_ptr<CFilterModule> filters_[4];
    std::unique_ptr<CAmpModule> amps_[4];
    std::unique_ptr<CPatternArpeggiator> arpeggiatorModules_[kNumArpeggiators];
    // Posts of the arpeggiators' pattern edits since the last block took them (see
    // takePostedArpEdits).
    std::atomic<uint32_t> arpPosts_{0};
    std::unique_ptr<CPitchModule> pitchModules_[8];
    std::unique_ptr<CMMX_LFO> lfos_[4];
    std::unique_ptr<CShaperModule> shapers_[4];
    std::unique_ptr<CModEnvelope> modEnvelopes_[8];
    std::unique_ptr<CTranceGateModule> tranceGates_[8];
    // Posts of the gates' editors since the last block took them (see takePostedGatePatterns).
    std::atomic<uint32_t> gatePosts_{0};
    // The oscillators' active flags (bit i) and the gates' (bit kGateBitShift + k).
    static constexpr int32_t kGateBitShift = 8;
    static_assert(kGateBitShift >= kNumOscillators && kGateBitShift + 8 <= 32);
    ActiveModuleBits activeModules_;
    uint32_t activeOscillators() const { return activeModules_.load() & ((1u << kNumOscillators) - 1); }
    std::vector<mod_source_t*> staticSources_;
    float staticSourceValues_[2] = {};
    std::vector<mod_target_t*> createdTargets_;  // owned by the matrix once registered
    GeneratorSlot slots_[kNumGeneratorSlots];
    ArpeggiatorRecord arpeggiators_[kNumArpeggiators];
    mod_target_t* sendTargets_[kNumOscillators + kNumDrumSlots][kNumSendTargets] = {};
    RouteGainEntry routeGains_[kNumOscillators + kNumDrumSlots][kNumRouteGains];
    // Per voice slot and the global slot: the matrix writes per-voice values into it.
    float sharedTargetValue_[kNumVoices + 1] = {};
    alignas(64) float channelStorage_[kNumChannels][kChannelFrames] = {};
    alignas(64) float scratch_[2][kChannelFrames] = {};
    float* channels_[kNumChannels] = {};
    CVAOnePoleFilter dcFilters_[kNumChannels];
    // Bit p: pair p's DC stage ran since its last reset (at first all, to reset them once).
    uint32_t auxDCRunning_ = ((1u << kNumPairs) - 1u) & ~1u;
    float tempo_ = 120.0f;
    double beatsPerSample_ = 0.0;
    double heldKeyBeatPosition_ = 0.0;
    double globalBeatPosition_ = 0.0;
    double arpBeatPositions_[kNumArpeggiators] = {};
    int64_t arpFrameCounters_[kNumArpeggiators] = {};
    int32_t heldKeyCount_ = 0;
    int32_t keyDisplay_[kNumGeneratorSlots][128] = {};
    Core::RelaxedAtomic<int32_t> displayedVoices_ = 0;
    int32_t displayedPoolCount_ = 0;
    int32_t firstKeyCountdown_ = -1;
    int32_t voiceLimit_ = 64;
    bool sustainHoldsNotes_ = true;
    bool sustainDown_ = false;
    Core::RelaxedAtomic<bool> drumKitMidiOffStops_ = false;  // the system page sets it while keys end
    int64_t totalFrames_ = 0;
    CCustomLFOShape::envelope_t customShapes_[3];
    const float* customShapeTablePointers_[3] = {customShapes_[0].getShapeTable(), customShapes_[1].getShapeTable(),
                                                 customShapes_[2].getShapeTable()};
    float shuffle_ = 0.0f;

    struct HeldKey {
        int32_t arrival;
        uint8_t key;
        float velocity;
    };
    CModuleSetVoices ownVoiceModules_{this};
    IVoiceModules* voiceModules_ = &ownVoiceModules_;
    // Per amplifier and filter 0..3, as resolveVoiceSources found them for this block's voices.
    struct VoiceSources {
        int32_t ampEnvelopeIndex[4] = {0, 1, 2, 3};
        int32_t ampEnvelope[4] = {0, 1, 2, 3};
        int32_t filterEnvelopeIndex[4] = {4, 5, 6, 7};
        bool oscillatorFillsBlock[kNumOscillators] = {};  // for the block's frames
    } voiceSources_;
    // In zero pages: a rebuild writes only the entries it compiles, so unused owners and the
    // room behind each table's end cost no memory.
    os::ZeroPageArray<ProcessingEntry> buildArea_;   // 20 x 100 entries, under the routing lock
    os::ZeroPageArray<ProcessingEntry> liveBlocks_;  // 20 x 40 entries, what voices run
    // Per owner, how many leading entries of its build block and of its live block may hold
    // anything: the rest are zero bytes never written, and reading them would commit their
    // pages on some kernels.
    int32_t builtEntriesUsed_[kNumOscillators + kNumDrumSlots] = {};
    int32_t liveEntriesUsed_[kNumOscillators + kNumDrumSlots] = {};
    bool drumKitArpRouted_ = false;
    // A rebuild's copies of what it compiles into the slots, under the routing lock.
    GeneratorRouting builtRouting_[kNumGeneratorSlots];
    bool builtDrumKitArpRouted_ = false;
    // Per oscillator, the arpeggiator that is off which its one arpeggiator route starts, or -1:
    // the oscillator's voices stop and the held keys go to it when the routing is put in.
    int8_t arpeggiatorToStart_[kNumOscillators] = {};
    HeldKey heldKeys_[128] = {};
    int32_t arrivalCounter_ = 0;
    bool sortedStale_ = true;
    int32_t sortedKeys_[128] = {};
    CKeyRangeTracker tracker_{this};
    uint8_t deferredArpRelease_[128] = {};
    int32_t globalKeyDisplay_[128] = {};
    int32_t drumKeyLow_ = 0;
    int32_t drumKeyHigh_ = 127;
    uint64_t noteSerial_ = 0;
    int32_t lastStartedVoice_ = -1;
    float pitchBend_ = 0.0f;
    bool replayingHeldKeys_ = false;
    CChord oscillatorChords_[kNumOscillators];
    float* slotBuffers_[kNumGeneratorSlots][2] = {};
    // The meter values (left, right) that the drum slots' amplifier entries feed; the
    // oscillators' go into the mixer's meter block.
    float channelMeters_[kNumOscillators + kNumDrumSlots][2] = {};

    // The voice pages asked for ahead, last, so that the members before keep their places.
    struct VoicePageRequest {
        VoicePageRange range;
        uint32_t epoch = 0;
    };
    // A block of its own: the ring's 64-byte alignment would otherwise become the dispatcher's.
    std::unique_ptr<Core::BoundedQueue<VoicePageRequest, 128>> voicePageRequests_ =
        std::make_unique<Core::BoundedQueue<VoicePageRequest, 128>>();
    // Pool positions whose memory is resident or asked for, bit p of word p / 64.
    std::atomic<uint64_t> plannedVoices_[2] = {};
    // Raised under voicePageLock_ as voice memory goes; a request of an older epoch is let go.
    std::atomic<uint32_t> voicePageEpoch_{0};
    Core::Threads::Lock voicePageLock_;  // held by the worker while it populates a range
    std::atomic<int32_t> voicePagesQueued_{0};
    int32_t framesSincePageWake_ = 0;
    CVoicePool::Burst lastBurst_;  // of the last sub-block that handed out voices
    int32_t framesSinceReplan_ = 0;
    std::atomic<int64_t> voicePagesPopulated_{0};
    std::atomic<int64_t> voicePagesSkipped_{0};
};
