#pragma once

#include <atomic>
#include <cstdint>

#include "libFX/CNPointEnvelope.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"

class CQuorvelParam;
class IVoiceModuleServices;
struct mod_source_t;
struct mod_target_t;
struct voice_t;

namespace Core {
class CDataStore;
}

// A glide between two frequencies; it runs once its countdown is below 1.
struct PitchGlide {
    int32_t countdown = 0;
    float position = 0.0f;
    float difference = 0.0f;  // to - from
    uint8_t active = 0;
    float ratio = 1.0f;  // from / to
    float to = 0.0f;
    float from = 0.0f;
    float startKey = 0.0f;
    float targetKey = 0.0f;
};

// The pitch of every voice that uses it: key tracking, a pitch envelope shared by its voices, a
// smoothed pitch bend and portamento glides, written into the voice record. Voice operations run
// on the audio thread; applyParameter runs on the thread that changed the parameter and writes
// plain settings the render reads.
class CPitchModule final : public CBasicModule {
public:
    static constexpr int32_t kNumParams = 13;
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kLatchSamples = 64;
    static constexpr int32_t kKeepSpeedFlag = 0x400;

    enum Param : int32_t {
        kRange,
        kSteps,
        kFlip,
        kKeytrack,
        kBendUp,
        kBendDown,
        kBendInertia,
        kPortaMode,
        kPortaTime,
        kPortaCurve,
        kEnvEnabled,
        kEnvSpeed,
        kEnvSync,
    };

    enum PortaMode : int32_t { kPortaOff, kPortaLegato, kPortaPoly, kPortaPolyLegato };

    struct PitchVoiceState {
        int32_t startDelay = -1;  // -1 once started, and it stays there
        PitchGlide current;
        PitchGlide pending;
        float smoothedBend = 1.0f;
        int32_t playedKey = 0;
        float* envelopeSlot = nullptr;
        int32_t latchCountdown = 0;
        float latched = 0.0f;
        libFX::NPointVoiceState* playState = nullptr;
        // The last exponentials a render took and their arguments: a held note asks for the same
        // ones block after block.
        float keyFrequencyKey = 0.0f;
        float keyFrequencyTrack = 0.0f;
        float keyFrequency = 0.0f;
        float latchedExponent = 0.0f;
        float latchedRatio = 1.0f;
        bool keyFrequencyKnown = false;
        bool latchedRatioKnown = false;
    };

    struct ParamRef {
        CPitchModule* owner;
        int32_t index;
    };

    CPitchModule(IVoiceModuleServices* services, int32_t index, uint64_t* blockCounter, float* parameters);
    ~CPitchModule() override = default;

    static const param_descriptor_t* descriptorTable();
    static void formatPortaMode(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
    static void formatPitchEnvSpeed(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
    static float parsePitchEnvSpeed(const char* text, CQuorvelParam* parameter, const param_descriptor_t* descriptor);

    void applyParameter(int32_t index);
    static void onTargetChanged(mod_target_t* target);
    float keyToFrequency(float key) const;

    void initVoicePitch(voice_t* voice, bool withStartMultiplier);
    void noteOn(voice_t* voice, int32_t startDelay);
    void noteOff(voice_t* voice, int32_t releaseDelay);
    void startGlideFromKey(voice_t* voice, float key, int32_t countdown);
    void retriggerVoicePitch(voice_t* voice, int32_t countdown);
    int32_t countVoicesAboveSplit();
    void setPitchBend(float bend);
    // At most once per engine block for a voice.
    void renderVoice(voice_t* voice, int32_t frames);
    void resetVoiceList() { clearActiveVoices(); }

    void setEnvelopeTempo(float tempo);
    void getEnvelopeStage(int32_t voice, int32_t* point, float* phase);

    void resetToDefaults() override;
    void loadStateDefault(Core::CDataStore* store) { loadState(store, 0, 0); }
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    void copyFrom(CBasicModule* other) override;
    void registerAtModMatrix(CModHandler* handler) override;
    int32_t getNewestVoice() override { return newestVoice_; }

    libFX::CNPointEnvelope& getEnvelope() { return envelope_; }
    float* getParameterValues() const { return params_; }
    float* getModulationValue(int32_t k) { return &modValues_[k]; }
    float* getModulationOffset(int32_t k) { return &modOffsets_[k]; }
    const PitchVoiceState& getVoiceState(int32_t voice) const { return voices_[voice]; }
    const float* getEnvelopeValues() const { return envelopeValues_; }
    float getLegatoValue() const { return legato_; }
    float getTempo() const { return tempo_; }
    bool isSyncOn() const { return sync_; }
    // Written by the editor while voices read it: one whole word, never torn.
    int32_t getSplitKey() const { return splitKey_.load(std::memory_order_relaxed); }
    void setSplitKey(int32_t key) { splitKey_.store(key, std::memory_order_relaxed); }
    int32_t getPortaMode() const { return portaMode_; }

    // The modulation sources' block callbacks and voice hooks.
    static void updateEnvelopeSource(int32_t frames, void* module);
    static void updateEnvelopeSourcePerVoice(int32_t frames, void* module);
    static void triggerSourceVoice(mod_source_t* source, int32_t voice, int32_t startDelay);
    static void releaseSourceVoice(mod_source_t* source, int32_t voice);

private:
    float modulatedPlain(int32_t k) const;
    void applyEnvelopeSpeed();
    float bendFactor(float bend) const;
    bool ownsVoice(const voice_t* voice);
    voice_t* findEngineVoice(int32_t position) const;
    void renderFrames(voice_t* voice, PitchVoiceState& s, int32_t frames, float kr, bool owns);
    float envelopeRead(PitchVoiceState& s, int32_t& envelopeSteps);
    float latchedRatio(PitchVoiceState& s, float latched) const;
    void finishFrames(voice_t* voice, const PitchVoiceState& s, float mult, bool owns);
    // No glide or pending glide counts down in this voice's frames.
    bool isGlideIdle(const PitchVoiceState& s) const;
    void resetEnvelopeShape();

    IVoiceModuleServices* services_;
    uint64_t* blockCounter_;
    float* params_;
    float ownParams_[kNumParams] = {};
    float modValues_[kNumParams] = {};
    float modOffsets_[kNumParams] = {};
    ParamRef refs_[kNumParams];
    std::atomic<int32_t> splitKey_{0};
    libFX::CNPointEnvelope envelope_;

    int32_t range_ = 4;
    float steps_ = 0.0f;
    float flip_ = 0.0f;
    float keytrack_ = 1.0f;
    int32_t bendUp_ = 12;
    int32_t bendDown_ = 12;
    float bendCoefficient_ = 1.0f;
    float bendTarget_ = 1.0f;
    int32_t portaMode_ = 0;
    float glideRate_ = 1.0f;
    float glideCurve_ = 0.0f;
    bool envelopeEnabled_ = true;
    bool sync_ = false;

    float bend_ = 0.0f;
    float tempo_ = 120.0f;
    int32_t newestVoice_ = -1;
    float legato_ = 0.0f;
    float envelopeValues_[kNumVoices + 1] = {};  // the matrix may read the global slot 80
    float globalEnvelopeValue_ = 0.0f;
    uint64_t stamps_[kNumVoices] = {};
    PitchVoiceState voices_[kNumVoices];
};
