#pragma once

#include <cstdint>

#include "libFX/CNPointEnvelope.h"
#include "source/engine/envelopes/IEnvelope.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"
#include "source/modmatrix/CTriggerHandler.h"

class CModuleDispatcher;
struct mod_source_t;
struct mod_target_t;

namespace Core {
class CDataStore;
}

// The multi-point modulation envelope: one play slot per pool voice and one more, rendered once
// per block per slot. It is a matrix source (one value per slot), its Enabled, Speed and Offset
// parameters are matrix targets, and an amplifier or filter may read it in place of its analogue
// envelope. Whether it runs per voice or as one shared slot is the trigger handler's decision.
//
// Rendering, notes and triggers run on the audio thread inside the dispatcher's block; parameter
// application, loading, copying and resetting run on the dispatcher's parameter and preset paths.
class CModEnvelope : public CBasicModule, public IEnvelope, public CTriggerHandler {
public:
    static constexpr int32_t kNumSlots = 81;
    static constexpr int32_t kNumParams = 5;
    static constexpr int32_t kStateVersion = 100;
    // Loading with this flag keeps the current speed, mode and selection.
    static constexpr int32_t kKeepSpeedFlag = 0x400;
    static constexpr int32_t kSpeedTextCapacity = 16;

    enum Param : int32_t { kEnabled, kSync, kSpeed, kOffset, kMode };

    // What the matrix writes for one parameter: per slot a relative and an additive value.
    struct TargetValue {
        CModEnvelope* owner = nullptr;
        int32_t index = 0;
        float relative[kNumSlots] = {};
        float additive[kNumSlots] = {};
    };

    struct PlaySlot {
        libFX::NPointVoiceState* state = nullptr;
        bool active = false;
        bool started = false;  // has produced output since its trigger
        int32_t startDelay = -1;  // samples still to wait; -1 once it runs
        float offset = 1.0f;
        float halfOffset = 0.5f;
        float scale = 0.5f;
        uint64_t stamp = 0;  // block counter value of the last rendering
    };

    // parameters: the five normalised values the core holds; none gives the module its own.
    CModEnvelope(int32_t index, uint64_t* blockCounter, float* parameters, CModuleDispatcher* dispatcher);
    ~CModEnvelope() override = default;

    static const param_descriptor_t* descriptorTable();

    // IEnvelope
    float tickVoice(int32_t voice, int32_t frames, bool raw) override;
    void processVoice(int32_t voice, float** buffers, int32_t frames, bool raw) override;
    bool isIdle(int32_t voice) override;
    void noteOn(int32_t voice, int32_t offset) override;
    void noteOff(int32_t voice, int32_t offset) override;
    void onParameterChanged(int32_t index) override;
    float getStartLevel(int32_t voice) override;
    uint64_t getVoiceStamp(int32_t voice) override;
    float getLevel(int32_t voice, bool raw) override;
    CBasicModule* asModule() override { return this; }

    // CBasicModule
    void resetToDefaults() override;
    void loadStateDefault(Core::CDataStore* store) { loadState(store, 0, 0); }
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    void copyFrom(CBasicModule* other) override;
    void registerAtModMatrix(CModHandler* handler) override;
    void removeActiveVoice(int32_t voice) override;
    // No slot is listed, and each holds what freeing it leaves: freeing any changes nothing.
    bool holdsNoSlot();

    // CTriggerHandler: an envelope that ends by itself (one-shot and the release modes), while
    // enabled.
    bool canFinish() override;

    // One sub-block of every slot in use: the shared slot, or each active voice's own.
    void renderBlock(int32_t frames);
    void triggerOnFirstNote(int32_t offset);
    void triggerOnLastNote(int32_t offset);
    // Point times stay fixed in beats while sync is on. Tempos that are not positive and finite
    // are ignored.
    void setTempo(float bpm);

    // -1 and -1 until the slot has started.
    void getVoicePosition(int32_t voice, int32_t* point, float* phase);
    // The speed the editor's control shows for a normalised value and its modulation.
    static float speedFromParameter(float value, float relative, float additive);
    static void formatSpeed(float speed, char* text);
    // The output range of a slot whose offset is offset.
    static void getModEnvelopeOutputRange(float offset, float* lower, float* upper);

    libFX::CNPointEnvelope& getEnvelope() { return envelope_; }
    float* getParameterValues() const { return params_; }
    const PlaySlot& getSlot(int32_t slot) const { return slots_[clampSlot(slot)]; }
    const float* getOutputs() const { return m_output; }
    const float* getRawLevels() const { return m_raw; }
    TargetValue& getTargetValue(int32_t parameter) { return targets_[parameter]; }
    bool isEnabled() const { return m_enabled; }
    bool isSynced() const { return m_sync; }
    bool isSourceRouted() const { return m_source_routed; }
    float getEnvelopeTempo() const { return m_env_bpm; }
    float getUnsteppedSpeed() const { return m_speed; }
    int32_t getNewestSlotVoice() const { return m_newest_voice; }
    bool isSpeedSteppy() const { return m_speed_steppy; }
    void setSpeedSteppy(bool on) { m_speed_steppy = on; }

protected:
    // The per-slot output values a matrix source carries.
    float* outputValues() { return m_output; }

private:
    static int32_t clampSlot(int32_t slot) { return slot < 0 ? 0 : slot >= kNumSlots ? kNumSlots - 1 : slot; }
    static bool isSlot(int32_t slot) { return slot >= 0 && slot < kNumSlots; }
    float modulated(int32_t parameter, int32_t slot) const;
    void renderSlot(int32_t slot, int32_t frames);
    // The shared modes: the one shared slot rendered, its values given to every voice.
    void renderSharedSlot(int32_t frames);
    void renderForVoice(int32_t voice, int32_t frames);
    void restartSlot(int32_t slot, int32_t offset);
    void freeSlot(int32_t slot);
    void addVoiceAsNewest(int32_t voice);
    void rebindSlots();
    void resetShape();
    void applyAll();
    float currentTempo() const;
    static void onTargetChanged(mod_target_t* target);
    static void renderSourceBlock(int32_t frames, void* module);
    static void sourceVoiceFinished(mod_source_t* source, int32_t voice);
    static void sourceFirstUse(mod_source_t* source);
    static void sourceLastUse(mod_source_t* source);

    TargetValue targets_[kNumParams];
    CModEnvelope* self_ = this;
    bool m_source_routed = false;
    PlaySlot slots_[kNumSlots];
    CModuleDispatcher* dispatcher_;
    libFX::CNPointEnvelope envelope_;
    int32_t m_newest_voice = -1;
    float m_output[kNumSlots] = {};
    float m_raw[kNumSlots] = {};
    float* params_;
    float ownParams_[kNumParams] = {};
    bool m_sync = false;
    float m_env_bpm = 120.0f;
    float m_speed = 1.0f;
    bool m_loading = false;
    bool m_enabled = true;
    bool m_adding_voice = false;
    uint64_t* blockCounter_;
    uint64_t ownCounter_ = 0;
    bool m_speed_steppy = false;
    bool resetting_ = false;  // keeps a load of an empty state from recursing
};
