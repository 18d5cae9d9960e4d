#pragma once

#include <cstdint>
#include <memory>

#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"
#include "source/modmatrix/CLFOGenerator.h"
#include "source/modmatrix/CTriggerHandler.h"

struct mod_target_t;

namespace Core {
class CDataStore;
}

// A matrix LFO: one generator per pool voice, evaluated once per block, offered to the matrix
// as one per-voice source. It runs shared (one generator copied to every voice, restarted as the
// trigger mode says) or per voice (oscillator mode without a selection: each starting voice
// restarts its own). The rate is free or locked to the tempo; a delay and a curved fade-in follow
// every restart. Most parameters are matrix targets themselves.
//
// process, the triggers and the active-voice operations run on the audio thread inside the
// dispatcher's block; parameter application, loading, copying and resetting run on the
// dispatcher's parameter and preset paths and write the generators directly.
class CMMX_LFO : public CBasicModule, public CTriggerHandler {
public:
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kNumOutputs = kNumVoices + 1;
    static constexpr int32_t kNumParams = 15;
    static constexpr int32_t kNumCustomShapes = 3;
    static constexpr int32_t kCustomTableLength = 1023;
    static constexpr int32_t kFirstCustomShape = 17;
    static constexpr float kSampleRate = 44100.0f;
    static constexpr int32_t kStateVersion = 100;

    enum Param : int32_t {
        kShape,
        kPhase,
        kOffset,
        kMode,
        kSync,
        kRate,
        kFadeSyncEnable,
        kFadeIn,
        kFadeInSync,
        kFadeInCurve,
        kDelaySyncEnable,
        kDelay,
        kDelaySync,
        kOneShot,
        kSyncMod,
    };

    // What the matrix writes for one parameter: per voice (entry 0 when not per voice) a scaled
    // and an added amount.
    struct ParameterTarget {
        CMMX_LFO* owner = nullptr;
        int32_t parameter = 0;
        float scaled[2 * kNumVoices] = {};
        float added[2 * kNumVoices] = {};
        mod_target_t* target = nullptr;
    };

    struct VoiceSlot {
        int32_t voice = 0;
        float* output = nullptr;
        int32_t startOffset = -1;  // frames into the coming block; -1 none pending
        int32_t delayRemaining = 0;
        int32_t fadeRemaining = 0;
        std::unique_ptr<CLFOGenerator> generator;
        int32_t cyclesPerBeat = 0;  // the synced-modulation group length; 0 in free mode
    };

    // parameterValues: the 15 normalised values the host parameters hold; none gives the LFO
    // its own. The parameters take effect once applied.
    CMMX_LFO(int32_t index, float* parameterValues);
    ~CMMX_LFO() override;

    static const param_descriptor_t* descriptorTable();

    // CBasicModule
    void resetToDefaults() override;
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    void copyFrom(CBasicModule* other) override;
    void registerAtModMatrix(CModHandler* handler) override;
    void addActiveVoice(int32_t voice) override;
    void removeActiveVoice(int32_t voice) override;

    // Restarts of the shared generator: on a phrase's first note in First Midi Note mode, on
    // every note-on in Last Midi Note mode.
    void triggerOnFirstNote(int32_t offset);
    void triggerOnLastNote(int32_t offset);
    // A voice start of a source the trigger handler enables.
    void triggerVoice(int32_t voice, int32_t offset);
    // k outside the table is ignored.
    void applyParameter(int32_t k);
    // i 0..2; the generators read the table in place, so its later content is heard at once.
    void setCustomShape(int32_t i, const float* table);
    // Synced rates follow at once; synced fade and delay lengths only when applied again.
    // Tempos that are not positive and finite are ignored.
    void setTempo(float bpm);
    // One block of every generator in use.
    void process(int32_t frames);

    // Older states stored Mode with other list lengths; other parameters pass unchanged.
    static float convertLfoModeValue(const param_descriptor_t* descriptor, float value, float storedMin,
                                     float storedMax, int32_t form, void* user);

    float* getParameterValues() const { return params_; }
    const float* getOutputs() const { return outputs_; }
    const VoiceSlot& getSlot(int32_t voice) const { return slots_[clampVoice(voice)]; }
    CLFOGenerator& getGenerator(int32_t voice) { return *slots_[clampVoice(voice)].generator; }
    ParameterTarget& getParameterTarget(int32_t k) { return targets_[k]; }
    int32_t getRateMode() const { return rateMode_; }
    float getRateValue(int32_t voice) const { return rateValues_[clampVoice(voice)]; }
    bool isRateChanged(int32_t voice) const { return rateChanged_[clampVoice(voice)]; }
    int32_t getFadeLength() const { return fadeLength_; }
    int32_t getDelayLength() const { return delayLength_; }
    int32_t getReferenceVoice() const { return referenceVoice_; }
    int32_t getNumActiveSlots() const { return activeCount_; }
    float getTempo() const { return tempo_; }
    bool isSyncedModulation() const { return syncedModulation_; }
    const float* getCustomShape(int32_t i) const { return i >= 0 && i < kNumCustomShapes ? customTables_[i] : nullptr; }

private:
    static int32_t clampVoice(int32_t v) { return v < 0 ? 0 : v >= kNumVoices ? kNumVoices - 1 : v; }
    static bool isVoice(int32_t v) { return v >= 0 && v < kNumVoices; }
    bool runsPerVoice() { return !isSelectionValid(); }
    float effectiveValue(int32_t k, int32_t voice);
    void applyRate(int32_t voice);
    int32_t syncedLength(bool sync, int32_t index, float timeMs) const;
    void restartSlot(VoiceSlot& slot, int32_t offset);
    void runSlot(VoiceSlot& slot, int32_t frames);
    bool pendingRate(VoiceSlot& slot, int32_t frames);
    void applyAll();
    static void processCallback(int32_t frames, void* module);
    static void onTargetChanged(mod_target_t* target);

    ParameterTarget targets_[kNumParams];
    const float* customTables_[kNumCustomShapes] = {};
    VoiceSlot slots_[kNumVoices];
    float outputs_[kNumOutputs] = {};
    float tempo_ = 120.0f;
    float sampleRate_ = kSampleRate;
    int32_t activeSlots_[kNumOutputs] = {};
    int32_t activeCount_ = 0;
    int32_t rateMode_ = 0;
    float rateValues_[kNumVoices] = {};
    bool fadeSync_ = false;
    bool delaySync_ = false;
    float fadeCurve_ = 0.0f;
    int32_t fadeSyncIndex_ = 0;
    int32_t delaySyncIndex_ = 0;
    float fadeTime_ = 0.0f;
    float delayTime_ = 0.0f;
    int32_t referenceVoice_ = 0;
    int32_t fadeLength_ = 0;
    int32_t delayLength_ = 0;
    float* params_;
    float ownParams_[kNumParams] = {};
    bool rateChanged_[kNumVoices] = {};
    bool inSplit_ = false;
    bool syncedModulation_ = true;
};
