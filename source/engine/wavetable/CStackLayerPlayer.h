#pragma once

#include <cstdint>

#include "source/engine/dsp/poly_phase_downsample.h"
#include "source/engine/wavetable/ModWaveFunctions.h"

struct sample_zone_t;
class CGrainEngine;

// One layer of a stack player: the zone of one stack slot, its loop, pitch factors, slot
// settings and play position.
struct StackLayer {
    uint8_t muted;   // solo mute; survives clearing the layer
    uint8_t active;  // sounds; cleared when a non-looping zone runs past its end
    uint8_t rootKey;
    float sampleRate;
    float rateReciprocal;  // 1/44,100 up to rounding
    int32_t length;        // frames
    const float* left;
    const float* right;
    const sample_zone_t* zone;  // null: the layer is empty
    int32_t randomOffset;       // frames
    int32_t startFrame;
    int32_t endFrame;    // end of the random-offset range
    int32_t delayCount;  // frames this layer still waits (multi-layer renders)
    float tune;          // semitones
    float tuneFactor;    // 2^(tune/12) x sampleRate / 44,100
    float gain;          // the sample's own gain
    float fine;          // semitones
    float fineFactor;
    float transpose;  // semitones
    float transposeFactor;
    float level;        // slot volume as rendered
    float levelTarget;  // slot volume as set
    float pan;          // -1..1
    uint8_t keyTrackOn;
    uint8_t delayOn;
    uint8_t startOn;
    uint8_t randomOn;
    uint8_t looping;
    int32_t loopStart;
    int32_t loopEnd;  // the first frame after the loop
    int32_t loopLength;
    int32_t crossfadeLength;
    float crossfadeCurve;
    int32_t loopMode;  // 0 forward, 1 backward, 2 forth and back, 3 cross-fades forward
    uint8_t wrapped;
    uint8_t backward;  // in the loop of mode 1 or 2: moving toward the loop start
    double rootStep;  // frames per frame at the zone's rate: frequency / frequency of the root key
    double position;  // frames
    float pitchFactor;
    float frequency;  // Hz
};

// The state of a stack player: its layers, start offsets and delay, the shared vibrato and
// FM/AM modulators (the wave player's fields) and the bit/rate crusher.
struct StackPlayerState {
    static constexpr int32_t kNumLayers = 4;

    int32_t delayCount;  // frames the whole player still waits (single-layer renders)
    StackLayer layers[kNumLayers];
    StackLayer* activeLayers[kNumLayers + 1];  // null-terminated, in layer order
    double sampleStart;  // 0..1
    float randomAmount;  // 0..1
    int32_t sampleDelay;  // frames
    uint8_t positionsSet;

    ModWaveFunc fmFunction;
    ModWaveFunc amFunction;
    int32_t amShape;
    int32_t fmShape;
    ModWaveState modulator;  // shared by the FM and AM shapes
    bool fmAmOn;
    float smoothedAmAmount;
    float amAmount;
    float fmAmount;
    float modRate;  // modulator cycles per 100 frames of layer 0's step
    const float* fmSource;  // a modulating oscillator's output block, or none
    int32_t fmSourceIndex;
    bool vibratoOn;
    ModWaveFunc vibratoFunction;
    ModWaveState vibrato;  // its step is the vibrato increment per frame
    float vibratoDepth;
    int32_t vibratoMode;
    float* vibratoSource;  // the vibrato value this player follows; null counts as its own
    float vibratoFadeLevel;
    float vibratoFadeStep;
    float vibratoFadeCurve;
    int32_t vibratoShape;
    float vibratoValue;

    float crushAmount;
    float heldLeft;
    float heldRight;
    float holdPhase;
    float holdStep;
    float quantScale;  // quantiser levels
    float quantStep;   // 1 / quantScale
    int32_t crushModeSetting;
};

// Plays the sample stack of one unison slot of one chord group of a voice: four layers, one per
// stack slot, each a multisample zone with its loop and cross-fade, at a pitch that follows the
// played frequency; one vibrato and one FM/AM modulator shared by the layers, optional six-fold
// oversampling through two decimators, and a bit/rate crusher.
//
// Setters are plain stores without a lock. The render, start and random offsets run on the
// audio thread; parameter application and zone changes write from other threads, and a render
// sees a field either before or after a write.
class CStackLayerPlayer {
public:
    static constexpr int32_t kNumLayers = StackPlayerState::kNumLayers;
    static constexpr int32_t kOversampling = 6;
    // Crusher modes as set: "BITS|RATE|BOTH"; the render's -1 is off.
    enum CrushMode : int32_t { kCrushOff = -1, kCrushBits = 0, kCrushRate = 1, kCrushBoth = 2 };

    CStackLayerPlayer();
    ~CStackLayerPlayer();
    CStackLayerPlayer(const CStackLayerPlayer&) = delete;
    CStackLayerPlayer& operator=(const CStackLayerPlayer&) = delete;

    void setCustomShapes(const float* const* tables);
    // Makes the grain engine of the granular mode (set) or deletes it (clear). Off the audio
    // thread, while no render can reach the player.
    void setGrainEngineEnabled(bool granular);
    bool hasGrainEngine() const { return grainEngine != nullptr; }
    // The two halves of a switch made elsewhere: attach hands the player's settings to a made
    // engine and takes it, giving back the engine it did not need (null when taken; the engine
    // itself when the player has one already); detach gives the player's engine up. Neither
    // allocates or frees, so both fit inside a lock the render takes.
    CGrainEngine* attachGrainEngine(CGrainEngine* engine);
    CGrainEngine* detachGrainEngine();
    // Takes another player's settings and play state as if every call that reached it had
    // reached this one too. Pointers into the other player are rebased onto this one, a shared
    // vibrato that the other followed on itself now follows leader's, and the decimators and the
    // grain engine stay this player's. Off the audio thread, while no render reaches either.
    void copySettingsFrom(const CStackLayerPlayer& other, CStackLayerPlayer& leader);

    // A null zone empties all four layers (their solo mutes stay); a zone without float data on
    // both channels leaves layer k empty.
    void setSlotSample(int32_t k, const sample_zone_t* zone);
    const sample_zone_t* getSlotSample(int32_t k) const { return validLayer(k) ? state->layers[k].zone : nullptr; }
    void setLayerRootKey(int32_t k, int32_t key);
    uint8_t getLayerRootKey(int32_t k) const { return validLayer(k) ? state->layers[k].rootKey : 0; }
    int32_t getLayerPosition(int32_t k) const;
    int32_t getLayerLength(int32_t k) const { return validLayer(k) ? state->layers[k].length : 0; }
    // The played frequency in Hz for the layers that sound.
    void setFrequency(float hz);
    // The voice's pitch factor, on all four layers.
    void setLayerValue(float factor);
    void setSampleTune(int32_t k, float semitones);
    void setSlotFineTune(int32_t k, float semitones);
    void setSlotTranspose(int32_t k, float semitones);
    void setLayerVolume(int32_t k, float volume);
    void setLayerGain(int32_t k, float gain);
    void setLayerPan(int32_t k, float pan);
    void setLayerSwitchA(int32_t k, bool keyTrack);
    void setLayerSwitchB(int32_t k, bool delay);
    void setLayerSwitchC(int32_t k, bool start);
    void setLayerSwitchD(int32_t k, bool random);
    // Bit k of the mask is layer k's switch.
    void setDelaySwitches(uint32_t mask);
    void setStartSwitches(uint32_t mask);
    void setSoloMutes(const uint8_t mutes[kNumLayers]);
    bool hasActiveLayer() const;

    // Note start; the voice start passes 1, and the player has one form.
    void start(int32_t mode = 1);
    void setSampleStart(double fraction);
    void setRandomOffsetAmount(float amount) { state->randomAmount = amount; }
    // Draws the layers' random start offsets (the voice start does so with unison).
    void applyRandomOffsets();
    void setSampleDelay(int32_t frames) { state->sampleDelay = frames; }
    int32_t getSampleDelay() const { return state->sampleDelay; }
    void setVibratoPhase(double phase) { state->vibrato.phase = phase; }

    void setVibrato(float rate, float depth);
    // The fade-in reaches full depth after ms; 0 or less starts at full depth.
    void setVibratoFade(float ms);
    void setVibratoCurve(float curve) { state->vibratoFadeCurve = curve; }
    void setVibratoMode(int32_t word) { state->vibratoMode = word; }
    void setVibratoShape(int32_t index);
    void setFMShape(int32_t index);
    void setAMShape(int32_t index);
    void setModRatio(float value, int32_t mode);
    void setFMAmount(float x);
    void setAMAmount(float x);
    // The vibrato value other players may follow, and the one this player follows.
    float* getSharedState() { return &state->vibratoValue; }
    void setSharedBuffer(float* source) { state->vibratoSource = source; }
    float* getSharedBuffer() const { return state->vibratoSource; }
    // A modulating oscillator's output block for this sub-block (read from its start), or none.
    void setFMSourceBuffer(const float* block);
    const float* getFMSourceBuffer() const { return state->fmSource; }
    void resetFMSourceIndex() { state->fmSourceIndex = 0; }

    void setCrusherAmount(float amount, bool apply);
    void setCrusherMode(int32_t mode, bool apply);
    // Hands a grain setting to the grain engine when there is one.
    void setGrainParameter(int32_t kind, float value);
    // The granular envelope's level for the grain engine.
    void setEnvelopeLevel(float level);
    void setOversampling(int32_t value) { oversampling = value; }

    // Seeds both start-offset generators as a first draw at the given process time would; for
    // tests, which need repeatable offsets.
    static void seedRandomOffsets(uint32_t clockMs);

    // Writes frames (at most 64) of the player's output into left and right, replacing them;
    // gains points at the unison slot's left and right gain.
    void render(float* left, float* right, const float* gains, int32_t frames);
    // The granular render: the grain engine's output for frames (at most 64), replacing left
    // and right; nothing without a grain engine.
    void renderGranular(float* left, float* right, int32_t frames);

    StackPlayerState playerState;
    StackPlayerState* state;
    CGrainEngine* grainEngine = nullptr;
    int32_t crushMode = kCrushBits;
    const float* customShapes[3] = {};
    int32_t waveBandIndex = -120398;  // kept for the oscillator's wave rebuild; never read here
    VoiceDownsampler* decimatorLeft = nullptr;
    VoiceDownsampler* decimatorRight = nullptr;
    int32_t oversampling = 0;
    float envelopeLevel = 0.0f;

private:
    static bool validLayer(int32_t k) { return k >= 0 && k < kNumLayers; }
    bool layerOneHoldsData() const;
    void clearLayer(StackLayer& layer);
    void refreshStartFrames();
    void rebuildActiveLayers();
    void setPositions();
    void recomputeCrusher();
    void crush(float& l, float& r);
    double multiLayerStep(const StackLayer& layer) const;
    bool oversampledRender() const;
    void decimateFrame(const float* subL, const float* subR, float& l, float& r);

    template <bool Oversampled>
    void renderSingle(float* left, float* right, const float* gains, int32_t frames);
    template <bool Oversampled>
    void renderMulti(float* left, float* right, const float* gains, int32_t frames);
};

// Sample-editor mappings between 0..1 and -10..10.
float mapUnitToPlusMinus10(float x);
float mapPlusMinus10ToUnit(float y);
