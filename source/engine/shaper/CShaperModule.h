#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "source/engine/modules/CBasicModule.h"
#include "source/engine/shaper/ShaperParameterTable.h"
#include "source/engine/shaper/ShaperVoiceState.h"

class CModHandler;
struct mod_target_t;
struct voice_t;

// The per-voice waveshaper: each voice's stereo block runs through two peaking EQ bands and one
// of 18 transfer curves, mixed with the dry block. Its level works as drive and as wet mix at
// once, and the note velocity can scale it through a velocity curve.
//
// Threads: renderVoice and noteOn run on the audio thread. Host parameter changes only mark the
// voices; the curve number and the split state are single words the render reads once per
// block. The voice states are made when a generator first routes through the module
// (prepareVoices, off the audio thread); nothing else allocates after construction.
class CShaperModule : public CBasicModule {
public:
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kModelCapacity = 128;

    enum Parameter : int32_t {
        kLevel = 0,
        kEq1Gain,
        kEq1Freq,
        kEq1Q,
        kEq2Gain,
        kEq2Freq,
        kEq2Q,
        kVelocity,
    };

    // The eight normalised values and the 128-character model-name slot are the preset
    // holder's; without them the module keeps its own.
    CShaperModule(int32_t index, float* parameters, char* modelSlot);
    ~CShaperModule() override;

    // Makes the voice states unless they are there. One thread at a time (the routing rebuild);
    // until then renderVoice leaves a block as it is and noteOn makes no voice state.
    void prepareVoices();
    bool hasVoices() const { return voices_.load(std::memory_order_acquire) != nullptr; }
    // Shapes one voice's block in place; blocks are at most 64 frames (longer ones run in pieces).
    void renderVoice(voice_t* voice, float** block, int32_t frames);
    void noteOn(voice_t* voice);
    // Every voice recomputes its settings at its next block.
    void invalidateSettings();
    // Selects the row of the id (row 0 for an unknown one); the model-name slot is not touched.
    void setCurveById(const char* id);
    void setSplitState(bool on);

    int32_t getCurveNumber() const { return curve_.load(std::memory_order_relaxed); }
    int32_t getSplitState() const { return split_.load(std::memory_order_relaxed); }
    float getDriveCurve() const { return driveCurve_; }
    void setDriveCurve(float value) { driveCurve_ = value; }
    // The drive's velocity curve as the cell the editor's curve control edits in place.
    float* getDriveCurveCell() { return &driveCurve_; }
    // The selected curve at a drive (limited to 0..1) over count samples, as the editor plots
    // it; curve numbers from 18 on draw as the default curve. Allocates nothing.
    void renderCurvePreview(const float* input, float* output, int64_t count, float drive) const;
    const char* getModelName() const { return modelSlot_; }
    float* getParameters() { return parameters_; }
    // After prepareVoices.
    ShaperVoiceState& getVoiceState(int32_t voice) { return voices_.load(std::memory_order_acquire)[voice]; }
    mod_target_t* getModTarget(int32_t parameter) const { return targets_[parameter].target; }
    // The matrix's per-voice amount and offset of a parameter (tests and the editor read them).
    float* getModAmounts(int32_t parameter) { return targets_[parameter].amounts; }
    float* getModOffsets(int32_t parameter) { return targets_[parameter].offsets; }

    void resetToDefaults() override;
    void loadModulePreset(Core::CDataStore* store) override;
    bool readsModulePreset() const override { return true; }
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    void copyFrom(CBasicModule* other) override;
    void registerAtModMatrix(CModHandler* handler) override;

    // The change callback of every target of the module.
    static void shaperTargetChanged(mod_target_t* target);

private:
    struct TargetRecord {
        CShaperModule* module = nullptr;
        int32_t parameter = 0;
        float amounts[kNumVoices] = {};
        float offsets[kNumVoices] = {};
        mod_target_t* target = nullptr;
    };

    void updateVoiceSettings(ShaperVoiceState& s, int32_t v);
    // The parameter's value with the voice's modulation, not limited.
    float modulated(float base, int32_t parameter, int32_t v) const;
    float modulated01(int32_t parameter, int32_t v) const;
    void clearModulation();
    void clearVoiceModulation(int32_t v);

    float ownParameters_[kNumShaperParams] = {};
    char ownModel_[kModelCapacity] = {};
    float* parameters_;
    char* modelSlot_;
    float driveCurve_ = 0.0f;
    std::atomic<int32_t> curve_{3};
    std::atomic<int32_t> split_{0};
    std::atomic<bool> recompute_[kNumVoices] = {};
    std::unique_ptr<TargetRecord[]> targets_;
    // A voice's smoothed level before its first note: the level when the module was made.
    float initialLevel_;
    std::unique_ptr<ShaperVoiceState[]> voiceStore_;
    std::atomic<ShaperVoiceState*> voices_{nullptr};  // voiceStore_ once made
};
