#pragma once

#include <cstdint>

#include "source/engine/dsp/poly_phase_downsample.h"
#include "source/engine/wavetable/ModWaveFunctions.h"

// One single-cycle table: 2048 samples and the guard sample the interpolation reads after the
// last one (the loader copies 2049 values, so the caller supplies the guard).
struct WaveTableSlot {
    static constexpr int32_t kSamples = 2048;

    static constexpr int32_t kDefaultFadeLength = 40;

    uint8_t used;
    int32_t pendingFade;
    int32_t fadeCounter;  // >= 1 while fading into the other slot, -1 after a fade or a direct load
    int32_t fadeLength;   // 0 (as bound) stands for the default length
    int32_t reserved;
    float samples[kSamples + 1];

    int32_t effectiveFadeLength() const { return fadeLength > 0 ? fadeLength : kDefaultFadeLength; }
};

// The buffers of a wave player: its two tables and a work buffer. They live apart from the
// settings, so that a bound player that never sounds keeps none of their pages resident.
struct WavePlayerBuffers {
    float workBuffer[WaveTableSlot::kSamples + 1];
    WaveTableSlot slots[2];
};

// A wave player's settings and play state, kept in the oscillator's voice memory beside those
// of the other slot players. Zero-filled memory is a valid unbound state: binding writes only
// the few fields that must be non-zero.
struct WavePlayerState {
    WaveTableSlot* current;  // the table being played
    WaveTableSlot* other;    // the table faded to
    float sampleRate;
    float sampleRateReciprocal;
    float frequencyFactor;
    float* vibratoSource;
    int32_t loadedRenderCount;  // render count of the manipulator row whose wave is loaded
    bool pendingFirstLoad;
    double phaseStep;  // cycles per sample
    double phase;      // cycles, 0 <= phase < 1
    float frequency;  // Hz
    int32_t loadedTableKey;
    ModWaveFunc fmFunction;
    ModWaveFunc amFunction;
    int32_t amShape;
    int32_t fmShape;
    ModWaveState modulator;  // shared by the FM and AM shapes
    bool fmAmOn;
    float smoothedAmAmount;
    float amAmount;
    float fmAmount;
    float modRate;  // modulator cycles per carrier cycle
    const float* fmSource;  // a modulating oscillator's output block, or none
    int32_t fmSourceIndex;
    bool vibratoOn;
    ModWaveFunc vibratoFunction;
    ModWaveState vibrato;
    float vibratoDepth;
    int32_t vibratoMode;
    float vibratoValue;
    float vibratoFadeLevel;
    float vibratoFadeStep;
    float vibratoFadeCurve;
    int32_t vibratoShape;
    int32_t longFade;  // fades last six times longer (oversampled)
    WavePlayerBuffers* buffers;  // set by binding
    // While set, the current table's samples are these, held by the caller, not yet copied,
    // and its fade counter is sharedFadeCounter: see shareWave.
    const float* sharedWave;
    int32_t sharedFadeCounter;
    int32_t* sharedHolderCount;  // counts this player among the shared wave's holders, or none
    // 0 while the bound buffers hold nothing but zeros: a reset then reads none of their pages.
    uint8_t buffersWritten;
};

// Plays one single-cycle table at a frequency for one unison slot of a voice, with vibrato,
// FM/AM, a crossfade to a newly loaded table, an FM-consistent start phase and optional
// six-fold oversampling through the voice's decimator. It owns no memory: its state is bound.
//
// Setters are plain stores without a lock and do nothing while no state is bound. The render
// steps and loadWave run on the voice's render thread; the table code holds the voice's row
// mutex when it loads.
class CWavePlayer {
public:
    using Step = float (CWavePlayer::*)();

    static constexpr int32_t kFadeSamples = 176;
    static constexpr int32_t kOversampling = 6;

    explicit CWavePlayer(WavePlayerState* boundState = nullptr, WavePlayerBuffers* buffers = nullptr);

    // A state without buffers leaves the player unbound. zeroBuffers: the buffers are fresh
    // zero pages that nothing has written.
    void bindState(WavePlayerState* boundState, WavePlayerBuffers* buffers, bool zeroBuffers = false);
    void setCustomShapes(const float* const* tables);
    // At note on: fresh slots, no vibrato fade, decimator histories cleared.
    void reset();

    void setSampleRate(float rate);
    void setFrequency(float frequency);
    // Outside 0..2000 (or NaN) counts as 1.
    void setFrequencyFactor(float factor);
    void setPhase(double phase);
    void randomizePhase();
    void setModPhase(double phase);
    void setVibratoPhase(double phase);
    void setVibrato(float rate, float depth);
    // The fade-in reaches full depth after ms; 0 or less starts at full depth.
    void setVibratoFade(float ms);
    void setVibratoCurve(float curve);
    void setVibratoMode(int32_t word);
    void setVibratoShape(int32_t index);
    void setFMShape(int32_t index);
    void setAMShape(int32_t index);
    void setModRatio(float value, int32_t rateMode);
    void setFMAmount(float x);
    void setAMAmount(float x);
    // The FM/AM modulator's amounts, ratio and shapes worked out once for the players of a voice.
    struct ModulatorSettings {
        float fmAmount;  // the FM depth after its curve
        float amAmount;
        float modRate;
        int32_t amShape;
        int32_t fmShape;
        ModWaveFunc amFunction;
        ModWaveFunc fmFunction;
    };
    // What setFMAmount, setAMAmount, setModRatio, setAMShape and setFMShape store, in that order.
    static ModulatorSettings modulatorSettings(float fm, float am, float rate, int32_t rateMode, int32_t amShape,
                                               int32_t fmShape);
    void setModulator(const ModulatorSettings& settings);
    void setMode(uint8_t value) { mode = value; }
    void setOversampling(int32_t value);
    void setDownsampler(VoiceDownsampler* decimator) { downsampler = decimator; }

    float* getVibratoValueSlot();
    void setVibratoSource(float* source);

    // Takes 2049 samples: at once when immediate, as the first table after reset, or as a
    // 176-sample fade; dropped while a fade runs.
    void loadWave(const float* samples, bool immediate);
    // An immediate load whose copy waits until the table is played or changed (applyPendingFade
    // or another load): a slot that does not sound leaves its table's pages unwritten. The
    // caller keeps the samples unchanged until then, or calls takeSharedWave first; or, given
    // holderCount, the samples stay unchanged while that count is above 0: the player raises it
    // here and lowers it as it lets go of the samples.
    void shareWave(const float* samples, int32_t* holderCount = nullptr);
    void takeSharedWave();
    // Lets go of a shared wave without copying it: before the state is unbound.
    void dropSharedWave();
    bool holdsSharedWave() const { return state && state->sharedWave; }
    // Before a render: pending fades start, a shared wave is copied in.
    void applyPendingFade();
    // 0 full step, 1 plain, 2 vibrato only, 3 FM/AM only.
    int32_t getRenderVariant() const;
    // Moves a note's start phase to where an FM-modulated carrier started at 0 would be.
    void updateVoicePhaseOffset();

    float stepPlain();
    // stepPlain for a whole block, the phase kept in a register.
    void renderPlain(float* out, int32_t frames);
    float stepVibrato();
    float stepFmAm();
    float stepFull();
    float stepPlainOversampled();

    bool isBound() const { return state != nullptr; }

    Step fullStep;
    WavePlayerState* state = nullptr;
    uint8_t mode = 1;  // enables the FM start phase
    const float* customShapes[3] = {};
    int32_t oversampling = 0;
    VoiceDownsampler* downsampler = nullptr;

private:
    void letGoOfSharedWave();
    bool oversamplingActive() const { return oversampling != 0 && downsampler != nullptr; }
    float readTable(double phase) const;
    float readThroughFade(double phase);
    // Scales the step by the vibrato factor and records the player's vibrato value.
    void advanceVibrato(double& step);
    // Advances the modulator, scales the step by the FM factor and gives the AM value.
    float advanceModulator(double& step);
    float amGain(float am) const;
    void clearDecimator();
    void applyFmStartPhase();
};

// In the header: the voice render asks both of each sounding player every block.
inline void CWavePlayer::applyPendingFade()
{
    if (!state)
        return;
    if (state->sharedWave)
        takeSharedWave();
    state->buffersWritten = 1;  // the render that follows writes fade state
    WaveTableSlot* current = state->current;
    if (current->pendingFade != 0) {
        current->fadeCounter = current->pendingFade;
        current->pendingFade = 0;
    }
}

inline int32_t CWavePlayer::getRenderVariant() const
{
    if (!state || state->pendingFirstLoad)
        return 0;
    if ((state->sharedWave ? state->sharedFadeCounter : state->current->fadeCounter) > 0)
        return 0;
    if (state->vibratoOn)
        return state->fmAmOn ? 0 : 2;
    return state->fmAmOn ? 3 : 1;
}

// Modulator rate as a ratio to the carrier, for value 0..1 and rate modes 0..7 (others 1).
float computeModRatio(float value, int32_t rateMode);
float fmAmountCurve(float x);
// One crossfade value while the current slot fades into the other one.
float nextTableCrossfadeValue(WavePlayerState* state, float currentValue, float fraction, int32_t index);
// The FM start phase on its arguments; the given modulator state is left untouched.
void fmStartPhase(double startPhase, double step, float rate, float amount, double* outModulatorPhase,
                  double* outPhase, ModWaveFunc fmFunction, const ModWaveState* modulatorState);
// Reduces a phase to 0 <= phase < 1.
double wrapPhase(double phase);
