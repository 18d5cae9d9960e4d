#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "CORE/CPersistentThread.h"
#include "CORE/Lock.h"
#include "CORE/ThreadEvent.h"
#include "source/engine/GeneratorSlot.h"
#include "source/engine/StandInCallLog.h"
#include "source/engine/filters/CDCFilter.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/CModuleListener.h"

class CBasicModule;
class CDrumKitModule;
class CFXManager;
class CMasterFilter;
class CMasterMixer;
class CModHandler;
class COscillator;
class CQuorvel;
class CVoicePool;
struct mod_source_t;
struct mod_target_t;
struct voice_t;

// The engine hub of one instance: owns the module set, the modulation matrix, the effect host,
// the keeper, the pool of 80 voices, the 34 engine channels and a worker thread, and renders one
// sub-block at 44,100 Hz at a time.
//
// Modules whose classes are not built yet stand in as inert modules of their type (see
// CInertModule); the routing compiler and the per-voice programs are not built yet either:
// rebuildRoutingTable records its calls, and renderVoice only counts down a running fade and
// hands the voice to the render hook that a test or harness installs.
class CModuleDispatcher : public Core::Threads::IPersistentThreadCallback, public CModuleListener {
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
    static constexpr int32_t kFramesPerWake = 132;
    static constexpr int32_t kNumSendTargets = 8;
    static constexpr int32_t kNumRouteGains = 20;
    static constexpr float kEngineRate = 44100.0f;

    // Called for every active voice in render order, after the stand-in's own bookkeeping.
    using VoiceRenderHook = void (*)(void* context, CModuleDispatcher& dispatcher, voice_t* voice, int32_t frames);

    explicit CModuleDispatcher(CQuorvel* core);
    ~CModuleDispatcher() override;

    CModuleDispatcher(const CModuleDispatcher&) = delete;
    CModuleDispatcher& operator=(const CModuleDispatcher&) = delete;

    // ---- Rendering (audio thread, inside the core's processing lock) -----------------------
    // Renders frames (1..64) into the 34 destinations, the core's master gain applied; only the
    // main pair and enabled pairs are written.
    void renderBlock(float** destinations, int32_t frames);
    void renderVoice(voice_t* voice, int32_t frames);
    void setVoiceRenderHook(VoiceRenderHook hook, void* context);

    // ---- Worker thread -----------------------------------------------------------------------
    void run(int32_t job) override { onThreadMessage(job, 0); }
    void onThreadMessage(int32_t job, int32_t argument);
    Core::Threads::Lock* getWorkerLock() { return &workerLock_; }
    int32_t getWorkTriggers() const { return workTriggers_; }
    int32_t getWorkJobsDone() const { return workJobsDone_.load(); }
    int32_t getFramesSinceWake() const { return framesSinceWake_; }

    // ---- Rate, tempo, resets -----------------------------------------------------------------
    void setSampleRate(float rate);
    void setTempo(float bpm);
    float getTempo() const { return tempo_; }
    double getBeatsPerSample() const { return beatsPerSample_; }
    float getEngineRate() const { return engineRate_; }
    double getGlobalBeatPosition() const { return globalBeatPosition_; }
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
    // The compiler is not built yet: the calls are recorded.
    void rebuildRoutingTable();
    bool isReady() const { return ready_; }

    // ---- Accessors ---------------------------------------------------------------------------
    CQuorvel* getCore() const { return core_; }
    CModuleKeeper* getModuleKeeper() { return &keeper_; }
    CVoicePool* getVoicePool() { return pool_.get(); }
    CModHandler* getModHandler() { return modHandler_.get(); }
    CFXManager* getFXManager() { return fxManager_.get(); }
    CMasterMixer* getMasterMixer() { return mixer_.get(); }
    CMasterFilter* getMasterFilter() { return masterFilter_.get(); }
    CDrumKitModule* getDrumKitModule() { return drumKit_.get(); }
    COscillator* getOscillator(int32_t slot);
    CBasicModule* getAmpModule(int32_t i);
    CBasicModule* getAmpEnvelope(int32_t i);
    CBasicModule* getFilterEnvelope(int32_t i);
    CBasicModule* getFilterModule(int32_t i);
    CBasicModule* getPitchModule(int32_t i);
    CBasicModule* getArpeggiatorModule(int32_t i);
    CBasicModule* getTranceGate(int32_t i);
    CBasicModule* getLFO(int32_t i);
    CBasicModule* getShaperModule(int32_t i);
    CBasicModule* getModEnvelope(int32_t i);
    GeneratorSlot* getGeneratorSlot(int32_t slot);
    int32_t getGeneratorPlayIndex(int32_t slot);
    ArpeggiatorRecord* getArpeggiator(int32_t index);
    bool isArpeggiatorActive(int32_t index) const;
    // Owner 0..7 an oscillator, 8..19 drum slot owner - 8.
    mod_target_t* getSendTarget(int32_t owner, int32_t send);
    RouteGainEntry* getRouteGainEntry(int32_t owner, int32_t route);
    float* getChannel(int32_t channel) { return channels_[channel]; }
    CDCFilter& getDCFilter(int32_t channel) { return dcFilters_[channel]; }

    // Every active voice of the slot ends at the next collection.
    void stopVoicesOfGenerator(int32_t slot);

    // ---- Module listener ---------------------------------------------------------------------
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleRemoved(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;
    void moduleReplaced(CBasicModule* source, CBasicModule* destination, const char* label) override;

    // Set while the voice is held only by the sustain pedal.
    uint8_t heldBySustain[kNumVoices] = {};

    StandInCallLog& getCallLog() { return calls_; }

private:
    friend class CVoicePool;

    void buildModules();
    void buildOscillators();
    void buildDrumKit();
    void createOscillatorTargets(int32_t oscillator);
    void createDrumSlotTargets(int32_t slot);
    mod_target_t* createSharedTarget(CBasicModule* owner, const char* name, const char* displayName,
                                     const char* group);
    void registerStaticModSources();
    void configureDCFilters();
    void zeroOutputs(int32_t frames, const int32_t* enables);
    void runDCStage(int32_t frames);
    void writeDestinations(float** destinations, int32_t frames, const int32_t* enables);
    void wakeWorkerWhenDue(int32_t frames);
    void deactivateOscillator(COscillator* oscillator);
    bool coreIsLoading() const;
    // Route tables of the active oscillators and, unless skipped, of the drum slots.
    template <typename Visit>
    void forEachRouteTable(bool withDrumSlots, Visit visit);

    std::atomic<bool> ready_{false};
    CQuorvel* core_;
    float engineRate_ = kEngineRate;
    std::unique_ptr<CVoicePool> pool_;
    Core::Threads::CPersistentThread worker_;
    Core::Threads::ThreadEvent workerEvent_;
    Core::Threads::Lock workerLock_;
    Core::Threads::Lock routingLock_;
    int32_t framesSinceWake_ = 0;
    int32_t workTriggers_ = 0;
    std::atomic<int32_t> workJobsDone_{0};
    uint64_t* subBlockCounter_;
    uint64_t subBlockCopy_ = 0;
    CModuleKeeper keeper_;
    std::unique_ptr<CMasterFilter> masterFilter_;
    std::unique_ptr<CModHandler> modHandler_;
    std::unique_ptr<CFXManager> fxManager_;
    std::unique_ptr<CDrumKitModule> drumKit_;
    std::unique_ptr<CBasicModule> drumSequencer_;
    std::unique_ptr<CMasterMixer> mixer_;
    std::unique_ptr<COscillator> oscillators_[kNumOscillators];
    std::unique_ptr<CBasicModule> ampEnvelopes_[4];
    std::unique_ptr<CBasicModule> filterEnvelopes_[4];
    std::unique_ptr<CBasicModule> filters_[4];
    std::unique_ptr<CBasicModule> amps_[4];
    std::unique_ptr<CBasicModule> arpeggiatorModules_[kNumArpeggiators];
    std::unique_ptr<CBasicModule> pitchModules_[8];
    std::unique_ptr<CBasicModule> lfos_[4];
    std::unique_ptr<CBasicModule> shapers_[4];
    std::unique_ptr<CBasicModule> modEnvelopes_[8];
    std::unique_ptr<CBasicModule> tranceGates_[8];
    std::vector<mod_source_t*> staticSources_;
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
    CDCFilter dcFilters_[kNumChannels];
    float tempo_ = 120.0f;
    double beatsPerSample_ = 0.0;
    double heldKeyBeatPosition_ = 0.0;
    double globalBeatPosition_ = 0.0;
    double arpBeatPositions_[kNumArpeggiators] = {};
    int64_t arpFrameCounters_[kNumArpeggiators] = {};
    int32_t heldKeyCount_ = 0;
    int32_t firstKeyCountdown_ = -1;
    int32_t voiceLimit_ = 64;
    bool sustainHoldsNotes_ = true;
    bool sustainDown_ = false;
    bool drumKitMidiOffStops_ = false;
    int64_t totalFrames_ = 0;
    VoiceRenderHook renderHook_ = nullptr;
    void* renderHookContext_ = nullptr;
    StandInCallLog calls_;
};
