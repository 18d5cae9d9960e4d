#pragma once

#include <atomic>
#include <cstdint>

#include "source/engine/envelopes/IEnvelope.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"

struct mod_target_t;

namespace Core {
class CDataStore;
}

// The 4096 gains of -100..0 dB that the amplifier envelope reads by decibel position; entry 0 is
// silence. Built once.
const float* levelTable();
// A level's decibel position: 1 at 0 dB, 0 at -100 dB and below (and for silence).
float decibelPosition(float level);
// The level at a decibel position, index masked to the table.
float levelAtPosition(float position);

// Shapes of a phase 0..1 under a curve value: 0 is straight, positive bows up.
float curveShape(float x, float k);
float decayShape(float x, float k);

// Attack, hold, decay, sustain and release per voice; the base of the amplifier envelopes
// (stages on a decibel scale) and the filter envelopes (linear). Rendering runs on the audio
// thread; parameter and target changes only mark the voices' derived values stale.
class CAnalogEnvelopeBase : public IEnvelope, public CBasicModule {
public:
    static constexpr int32_t kNumParams = 8;
    static constexpr int32_t kNumVoices = 80;
    static constexpr float kSamplesPerMs = 44.1f;
    static constexpr float kStageFloor = 882.0f;  // every decay and release lasts 20 ms more

    enum Param : int32_t {
        kAttack,
        kAttackCurve,
        kHold,
        kDecay,
        kDecayCurve,
        kSustain,
        kRelease,
        kReleaseCurve,
    };

    enum Stage : int32_t {
        kStageWaiting = -1,
        kStageAttack = 0,
        kStageHold = 1,
        kStageDecay = 2,
        kStageSustain = 3,
        kStageRelease = 4,
        kStageIdle = 5,
    };

    // One cache line each: at 60 bytes most records straddled two, and every block reads all
    // of its voice's record.
    struct alignas(64) VoiceRecord {
        int32_t stage = kStageIdle;
        float level = 0.0f;
        float phase = 0.0f;
        float release_start = 0.0f;
        int32_t start_delay = 0;
        int32_t release_countdown = -1;  // stays -1 when no release is scheduled
        float attack_rate = 0.0f;
        float decay_rate = 0.0f;
        float release_rate = 0.0f;
        float sustain = 0.0f;
        float hold_rate = 0.0f;
        float attack_curve = 0.0f;
        float decay_curve = 0.0f;
        float release_curve = 0.0f;
        std::atomic<uint8_t> dirty{1};
    };

    ~CAnalogEnvelopeBase() override = default;

    // ---- IEnvelope ---------------------------------------------------------------------------
    // Final: the module set calls these straight for the per-voice envelopes.
    float tickVoice(int32_t voice, int32_t frames, bool raw) final;
    void processVoice(int32_t voice, float** buffers, int32_t frames, bool raw) final;
    bool isIdle(int32_t voice) final { return voice >= 0 && voice < kNumVoices && m_voices[voice].stage == kStageIdle; }
    void noteOn(int32_t voice, int32_t offset) override;
    void noteOff(int32_t voice, int32_t offset) override;
    void onParameterChanged(int32_t index) override;
    float getStartLevel(int32_t voice) override;
    uint64_t getVoiceStamp(int32_t voice) override;
    float getLevel(int32_t voice, bool raw) override;
    CBasicModule* asModule() override { return this; }

    virtual void updateVoiceParameter(int32_t voice, int32_t k);
    virtual void getVoiceStage(int32_t voice, int32_t* stage, float* phase);

    // ---- CBasicModule ------------------------------------------------------------------------
    void resetToDefaults() override;
    void loadStateDefault(Core::CDataStore* store);
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    void copyFrom(CBasicModule* other) override;
    void registerAtModMatrix(CModHandler* handler) override;
    int32_t getNewestVoice() override { return m_last_voice; }

    bool isAmplifierEnvelope() const { return amplifier_; }
    const param_descriptor_t* getDescriptors() const { return table_; }
    float* getParameterValues() const { return m_params; }
    VoiceRecord& getVoice(int32_t voice) { return m_voices[voice]; }
    // The matrix's relative and additive values of parameter k.
    float* getModulationValues(int32_t k) { return m_modRelative[k]; }
    float* getModulationOffsets(int32_t k) { return m_modAdditive[k]; }
    const float* getLevels() const { return m_levels; }
    float getSmoothedSustain() const { return m_sustain_smoothed; }
    void markAllDirty();

    // The source identifier "ANA_ENV_" and the index.
    static void makeModSourceId(char* buffer, int32_t index);

protected:
    CAnalogEnvelopeBase(int32_t index, uint64_t* blockCounter, float* parameters, bool amplifier,
                        const param_descriptor_t* table);

private:
    float modulated(int32_t k, int32_t voice, float p) const;
    void advanceVoice(int32_t voice, float** buffers, int32_t frames);
    void recomputeVoice(int32_t voice);
    void recomputeAllVoices();
    void restartSmoothing();
    void smoothSustain();
    float sustainLevelOf(float sustain) const;
    bool stepSample(VoiceRecord& v, float sustainLevel);
    bool stepRun(VoiceRecord& v, int32_t count, float sustainLevel);
    void evaluateLevel(VoiceRecord& v, float decayDepth);
    void beginRelease(VoiceRecord& v);
    static void onTargetChanged(mod_target_t* target);

    float m_modRelative[kNumParams][kNumVoices] = {};
    float m_modAdditive[kNumParams][kNumVoices] = {};
    uint64_t* m_blockCounter;
    uint64_t m_stamps[kNumVoices] = {};
    VoiceRecord m_voices[kNumVoices];
    float m_sustain_smoothed = 0.0f;
    // The amplifier's sustain on the decibel scale for the last modulated sustain seen.
    struct SustainCache {
        bool known = false;
        uint32_t bits = 0;
        float level = 0.0f;
        float depth = 0.0f;
    } m_sustainCache;
    float m_sustainCoefficient = 0.05f;
    uint16_t m_smoothingCounter = 0;
    float m_levels[kNumVoices + 1] = {};  // the matrix may read the global slot 80 of a voice source
    int32_t m_last_voice = 0;
    float* m_params;
    float m_ownParams[kNumParams] = {};  // used when the core hands no block
    bool amplifier_;
    const param_descriptor_t* table_;
};

// An amplifier envelope (module indexes 0..3): decay, sustain and release on a decibel scale.
class CAnalogEnvelope : public CAnalogEnvelopeBase {
public:
    CAnalogEnvelope(int32_t index, uint64_t* blockCounter, float* parameters);
    static const param_descriptor_t* descriptorTable();
};

// A filter envelope (module indexes 4..7): the same stages on a linear scale.
class CFilterEnvelope : public CAnalogEnvelopeBase {
public:
    CFilterEnvelope(int32_t index, uint64_t* blockCounter, float* parameters);
    static const param_descriptor_t* descriptorTable();
};

// Converts a Decay stored before the squared law (unless "decay_converted") and both curve
// parameters from their stored range onto -1..1; a record whose range is empty keeps its value.
float convertLegacyEnvelopeValue(const param_descriptor_t* descriptor, float value, float storedMin, float storedMax,
                                 int32_t form, void* decayConverted);
