#pragma once

#include <cstdint>
#include <memory>

#include "CORE/RelaxedAtomic.h"
#include "source/engine/filters/CFilterBank.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"

class CModHandler;
class CQuorvel;
struct mod_target_t;
struct voice_t;

// The voice filter: each of the 80 voice slots has its own stereo filter bank, which the
// module programs once per block from its twelve parameters, the voice's velocity, key, glide
// and bend, the value of the filter's assigned envelope and the matrix's per-voice modulation.
// It owns the filter type of its slot, four velocity curves, the post-processing choice and
// its part of the preset tree.
//
// The banks are made when the module is first switched on or routed (prepareBanks, off the
// audio thread): a module nobody uses keeps no filter memory. Until then the module keeps its
// settings, and its render and note starts leave the voice untouched.
//
// Threads: renderVoice and noteOn run on the audio thread inside the dispatcher's block;
// applyParameter, the state operations and the matrix callbacks come from the dispatcher, the
// core and the preset code, which hold the locks. Nothing allocates on the audio thread.
class CFilterModule : public CBasicModule {
public:
    static constexpr int32_t kNumParameters = 12;
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kNumSmoothers = 4;
    static constexpr int32_t kNumVelocityCurves = 4;

    enum Parameter : int32_t {
        kType = 0,
        kCutoff,
        kCutoffEnvAmount,
        kCutoffVelAmount,
        kResonance,
        kResonanceVel,
        kAdditional,
        kVelToAdditional,
        kVelToEnvAmount,
        kKeytrack,
        kResoMode,
        kEnvMode,
    };
    enum VelocityCurve : int32_t { kCutoffCurve = 0, kResonanceCurve, kDriveCurve, kEnvelopeCurve };
    enum EnvelopeMode : int32_t { kEnvAdd = 0, kEnvPercentaged = 1 };

    // The parameter block holds the twelve normalised values the host parameters write; none
    // gives the module a block of its own.
    CFilterModule(int32_t index, float* parameters, CQuorvel* core);
    ~CFilterModule() override;

    // The twelve descriptors, built once.
    static const param_descriptor_t* getDescriptors();

    // Filters the voice's block in place; the dispatcher has stored the assigned envelope's
    // value in the voice.
    void renderVoice(voice_t* voice, float* left, float* right, int32_t frames);
    // Prepares the voice slot for a note that starts at the frame of the next block.
    void noteOn(voice_t* voice, int32_t frameOffset);
    void setSampleRate(float rate);
    // Makes and programs the 80 banks outside any lock, then swaps them in under the
    // processing lock; nothing when they exist. Never on the audio thread.
    void prepareBanks();
    bool hasBanks() const { return banks_ != nullptr; }
    void applyParameter(int32_t number);
    void setPostMode(int32_t mode);
    int32_t getPostMode() const { return postMode_; }
    bool isResoModeAvailable() const { return resoModeAvailable_; }
    // The resonance-mode list of the type the Type value names.
    int32_t getModeListIndex();

    int32_t getFilterType() const { return filterType_; }
    const char* getFilterTypeId() const { return typeId_; }
    int32_t getEnvelopeMode() const { return envelopeMode_; }
    // -1..1, 0 linear; the filter panel writes them.
    void setVelocityCurve(int32_t curve, float value);
    float getVelocityCurve(int32_t curve) const;
    // The stored curve, for an editor control that edits it in place; null outside.
    float* getVelocityCurveCell(int32_t curve)
    {
        return curve >= 0 && curve < kNumVelocityCurves ? &velocityCurves_[curve] : nullptr;
    }
    float* getParameters() { return parameters_; }
    // Only once the banks are prepared.
    CFilterBank& getBank(int32_t voiceSlot) { return banks_[voiceSlot]; }
    // What the panel shows of a voice: cutoff and additional value relative to their parameters.
    float getCutoffDisplayOffset(int32_t voiceSlot) const { return cutoffOffset_[voiceSlot]; }
    float getAdditionalDisplayOffset(int32_t voiceSlot) const { return additionalOffset_[voiceSlot]; }
    // The 80 slots themselves, for the panel's knobs, which take each posted value.
    float* getCutoffDisplayOffsets() { return cutoffOffset_; }
    float* getAdditionalDisplayOffsets() { return additionalOffset_; }
    float getSmoothedValue(int32_t smoother) const { return smoothers_.values[smoother]; }
    // The registered matrix target of a parameter; none for Type and EnvMode.
    mod_target_t* getModTarget(int32_t parameter) const { return targets_[parameter].target; }

    bool canRemove() override;
    void resetToDefaults() override;
    void loadModulePreset(Core::CDataStore* store) override;
    bool readsModulePreset() const override { return true; }
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    void resetVoiceStates() override;
    void copyFrom(CBasicModule* other) override;
    void registerAtModMatrix(CModHandler* handler) override;
    void refreshIdleDisplay() override;

    // The change callback of every target of the module.
    static void onTargetChanged(mod_target_t* target);

private:
    // Follow their parameters once per rendered voice, all four in step: they are stepped and
    // jumped together, so they share the step count.
    struct ParameterSmoothers {
        const float* parameters[kNumSmoothers] = {};
        float values[kNumSmoothers] = {};
        float coefficient = 0.05f;
        uint16_t steps = 0;

        void step();
        void jump();
    };

    struct TargetOwner {
        CFilterModule* module = nullptr;
        int32_t parameter = 0;
    };

    // One parameter's modulation: the matrix writes per-voice values and offsets.
    struct TargetRecord {
        TargetOwner owner;
        float values[kNumVoices] = {};
        float offsets[kNumVoices] = {};
        float extraA[kNumVoices] = {};
        float extraB[kNumVoices] = {};
        mod_target_t* target = nullptr;
    };

    // A voice's settings, made again only when what they are made of moved (the sub-blocks of
    // a held note mostly find them standing).
    struct VoiceSettings;
    const VoiceSettings& voiceSettings(int32_t v, const voice_t* voice);
    [[gnu::noinline]] const VoiceSettings& makeVoiceSettings(int32_t v, const voice_t* voice);
    void updateVoiceFilter(int32_t v, const voice_t* voice, const VoiceSettings& settings);
    // Counts a new generation of the module-wide inputs of the voice settings when they moved.
    void followModuleInputs();
    [[gnu::noinline]] void takeModuleInputs();
    void startVoiceSlot(int32_t v, int32_t frameOffset);
    // The modulated normalised value of a parameter for a voice slot.
    float modulated(int32_t parameter, int32_t v) const;
    // The four smoothed parameters modulated and clamped to 0..1, in the smoothers' order.
    void smoothedModulated(int32_t v, float (&clamped)[kNumSmoothers]) const;
    void storeDisplayOffsets(int32_t v, float c, float d);
    void jumpSmoothers();
    // One step per rendered block, however many voices the block renders: a sweep's smoothing
    // time must not depend on the number of voices.
    void stepSmoothersOncePerBlock();
    void applyAllParameters();
    // What the banks have been told so far, for banks made later.
    void programBanks(CFilterBank* banks);

    CQuorvel* core_;
    float ownParameters_[kNumParameters] = {};
    float* parameters_;
    int32_t filterType_ = 0;
    char typeId_[32] = "OnePole-LP";
    int32_t envelopeMode_ = kEnvAdd;
    Core::RelaxedAtomic<int32_t> postMode_ = 0;  // set by the editor, read by a bank's first set-up
    float velocityCurves_[kNumVelocityCurves] = {};
    ParameterSmoothers smoothers_;
    // The block last stepped: the dispatcher's frame count and the core's sub-block count.
    int64_t smoothedAtFrame_ = -1;
    uint64_t smoothedAtSubBlock_ = ~uint64_t(0);
    std::unique_ptr<CFilterBank[]> banks_;  // null until prepareBanks
    float sampleRate_ = 44100.0f;
    bool typeApplied_ = false;
    bool slotsStarted_ = false;
    bool resoModeAvailable_ = true;
    int32_t envelopeTargets_[kNumVoices];
    std::unique_ptr<TargetRecord[]> targets_;
    // Peaks the render holds and the panel's dials consume on the GUI thread: relaxed atomics.
    float cutoffOffset_[kNumVoices] = {};
    float additionalOffset_[kNumVoices] = {};
    // A voice's four velocity-curve values and what they were made of: a note's velocity stays,
    // and the curves move only when the panel edits them.
    struct VelocityShape {
        bool known = false;
        float velocity = 0.0f;
        float curves[kNumVelocityCurves] = {};
        float values[kNumVelocityCurves] = {};
    };
    VelocityShape velocityShapes_[kNumVoices];
    // The parameters read as they stand (the smoothed ones move by a tiny bias every render
    // while they rest at zero, so what they shape is made every render).
    static constexpr int32_t kNumRawInputs = 6;
    // What the settings of every voice are made of besides the voice's own inputs: the
    // unsmoothed parameters and the velocity curves. A change counts a generation.
    struct ModuleInputs {
        float raw[kNumRawInputs] = {};
        float curves[kNumVelocityCurves] = {};
    };
    ModuleInputs moduleInputs_;
    uint32_t inputsGeneration_ = 1;
    // A voice's velocity weights, key-track amount and resonance-mode word, and what they were made
    // of beside the module inputs: the note's velocity and the matrix's value and offset of each
    // unsmoothed parameter.
    struct VoiceSettings {
        uint32_t generation = 0;  // of the module inputs; 0 for none
        float velocity = 0.0f;
        float modulation[2 * kNumRawInputs] = {};
        float cutoffVelocity = 0.0f;
        float resonanceVelocity = 0.0f;
        float driveVelocity = 0.0f;
        float envelopeVelocity = 0.0f;
        float keytrack = 0.0f;
        int32_t userWord = 0;
    };
    // Made with the banks: a module nobody uses keeps none.
    std::unique_ptr<VoiceSettings[]> voiceSettings_;
    // What a display slot was last given and what that left in it: the same again would leave it
    // as it is. The panel taking a value writes the slot, which shows here.
    struct DisplayInputs {
        bool known = false;
        float value = 0.0f;
        float parameter = 0.0f;
        float slot = 0.0f;
    };
    DisplayInputs cutoffDisplayInputs_[kNumVoices];
    DisplayInputs additionalDisplayInputs_[kNumVoices];
    static void storeDisplayOffset(float& slot, DisplayInputs& last, float value, float parameter);
    static float holdDisplayPeak(float& slot, float current, float deviation);
};
