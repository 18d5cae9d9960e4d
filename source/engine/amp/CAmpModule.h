#pragma once

#include <atomic>
#include <cstdint>

#include "framework/CNChannelBuffer.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"

class CQuorvelParam;
class IVoiceModuleServices;
struct mod_target_t;
struct voice_t;

namespace Core {
class CDataStore;
}

// The per-voice amplifier: turns the envelope's level into a gain that carries volume, velocity,
// pan, a per-note stereo spread, key-tracked pan and a short boost at each note's start (the
// spike), and applies it to the voice's pair. Render and note-on run on the audio thread; the
// parameter values are plain floats the core keeps and other threads write.
class CAmpModule : public CBasicModule {
public:
    static constexpr int32_t kNumParams = 8;
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kNumGenerators = 9;

    enum Param : int32_t {
        kVolume,
        kVelocity,
        kPan,
        kSpread,
        kSpike,
        kSpikeCurve,
        kKeytrackPan,
        kVelocityToSpike,
    };

    // Two whole cache lines each, at a power-of-two stride: a voice block's look-ups of its
    // record take fewer instructions than at 96 bytes.
    struct alignas(64) AmpVoiceState {
        int32_t startDelay = -1;      // -1 once started
        int32_t spikeCountdown = -1;  // -1 when there is none
        float spikeLevel = 0.0f;      // already x 10
        float spikeCurve = 0.0f;      // -10..10
        float lastGain = 0.0f;
        float fade = 0.0f;
        float panOffset = 0.0f;
        float panTarget = 0.0f;
        float lastLeftPanGain = 0.0f;
        float lastRightPanGain = 0.0f;
        int32_t alternateCount = 0;
        float randomValue = 0.0f;
        uint8_t firstBlock = 0;
        uint8_t started = 0;
        // The pan target and velocity gain last worked out, with the bits of their inputs: a
        // block whose inputs stand takes them as they are.
        uint8_t panKnown = 0;
        uint8_t velocityKnown = 0;
        int32_t panKey = 0;
        uint32_t panInputs[4] = {};
        uint32_t velocityInputs[5] = {};
        float velocityGain = 1.0f;
    };

    // The back-reference a target carries as its user data.
    struct ParamRef {
        CAmpModule* owner;
        int32_t index;
    };

    CAmpModule(float* parameters, int32_t index, IVoiceModuleServices* services);
    ~CAmpModule() override = default;

    static const param_descriptor_t* descriptorTable();
    // "Alternate %i", "Random %i" or "None" for the plain spread.
    static void formatAmpSpread(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);

    void setSampleRate(float rate);
    void countVoiceTrigger(int32_t generator);
    void noteOn(voice_t* voice, float startLevel, int32_t startDelay);
    // Inline: the voice loop sets the level and asks for silence once per voice and block.
    void setVoiceValue(int32_t voice, float level)
    {
        if (voice >= 0 && voice < kNumVoices)
            envelopeLevels_[voice] = level;
    }
    // The master mixer's steady sum a voice block goes on to: its gain, taken from the mixer, and
    // the bus pair the scaled block is added to.
    struct SteadySum {
        float gain;
        float** bus;
    };
    // Multiplies the voice's left and right channel in place; with a sum, the block then goes
    // through it as the mixer's scaleAddInto takes it, where it can in the same pass.
    void renderVoice(voice_t* voice, float** buffer, int32_t frames, const SteadySum* sum = nullptr);
    bool isVoiceSilent(int32_t voice) const
    {
        return voice >= 0 && voice < kNumVoices && voices_[voice].fade == 0.0f;
    }
    void invalidateSettings(int32_t index);
    void resetAlternateCounters();
    // The master mixer's left/right accumulator pair of this amplifier.
    void setLevelAccumulator(float* pair) { accumulator_ = pair; }
    // The peak with NaNs skipped (peakSkippingNaN's) that the last renderVoice measured for the
    // accumulator, when it measured samples[0, frames): the voice meters read the same block.
    bool measuredPeak(const float* samples, int32_t frames, float& peak) const
    {
        for (const MeasuredPeak& m : measured_)
            if (m.samples && m.samples == samples && m.frames == frames) {
                peak = m.peak;
                return true;
            }
        return false;
    }

    void resetToDefaults() override;
    void loadStateDefault(Core::CDataStore* store);
    void loadState(Core::CDataStore* store, int32_t index, int32_t flags) override;
    void saveState(Core::CDataStore* store) override;
    void copyFrom(CBasicModule* other) override;
    void registerAtModMatrix(CModHandler* handler) override;

    static void onTargetChanged(mod_target_t* target);

    // Process-wide random pan values: each draw gives -1..1 and advances one shared generator.
    static float drawRandomPan();
    static void resetRandomPanGenerator();

    const AmpVoiceState& getVoiceState(int32_t voice) const { return voices_[voice]; }
    float* getModulationValues(int32_t k) { return modValues_[k]; }
    float* getModulationOffsets(int32_t k) { return modOffsets_[k]; }
    float* getParameterValues() const { return params_; }
    int32_t getSpikeLength() const { return spikeLength_; }
    int32_t getAlternateCounter(int32_t generator) const { return alternate_[generator]; }
    float volumeCurve = 0.0f;  // -1..1, 0 linear
    float spikeCurve = 0.0f;

private:
    struct Smoother {
        float current = 0.0f;
        float factor = 0.0f;
        uint16_t steps = 0;
        void step(float stored);
    };

    float modulatedNormal(int32_t k, int32_t voice, float x) const;
    float modulatedPlain(int32_t k, int32_t voice) const;
    float computePanTarget(const voice_t* voice) const;
    float panTargetOf(const voice_t* voice);
    // The work of a changed input, out of line: most blocks find them standing.
    [[gnu::noinline]] float refreshPanTarget(const voice_t* voice, uint32_t spread, uint32_t value, uint32_t offset,
                                             uint32_t keytrack);
    float velocityGainOf(const voice_t* voice);
    [[gnu::noinline]] float refreshVelocityGain(const voice_t* voice, uint32_t amount, uint32_t value,
                                                uint32_t offset, uint32_t curve);
    void markAllPans();
    bool renderBlock(voice_t* voice, float** buffer, int32_t frames, const SteadySum* sum);
    // The spike at `level` on the block's gain curves, times the pan gains.
    void applySpike(AmpVoiceState& s, const voice_t* voice, float level, float* left, float* right, int32_t n,
                    float gl, float gr);

    float* params_;
    float ownParams_[kNumParams] = {};
    IVoiceModuleServices* services_;
    ParamRef refs_[kNumParams];
    float modValues_[kNumParams][kNumVoices] = {};
    float modOffsets_[kNumParams][kNumVoices] = {};
    Smoother volume_;
    Smoother pan_;
    int32_t spikeLength_ = 1543;
    Ostra::CNChannelBuffer gains_;
    int32_t alternate_[kNumGenerators] = {};
    float envelopeLevels_[kNumVoices] = {};
    std::atomic<uint8_t> panDirty_[kNumVoices];
    float* accumulator_ = nullptr;
    struct MeasuredPeak {
        const float* samples = nullptr;  // null: none measured, or not peakSkippingNaN's answer
        int32_t frames = 0;
        float peak = 0.0f;
    };
    MeasuredPeak measured_[2];
    AmpVoiceState voices_[kNumVoices];
};
