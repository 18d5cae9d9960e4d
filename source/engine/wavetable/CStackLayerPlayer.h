#pragma once

#include <cstdint>

#include "source/engine/dsp/poly_phase_downsample.h"

struct sample_zone_t;

// The sample-stack player of one unison slot of a voice: four layers, one per stack slot.
// This build holds what the oscillator wires up at construction, preparation and release: the
// custom shape tables, the granular record switch, the slot zones, the shared vibrato value and
// the two decimators, and records the note-start, vibrato, FM and level calls of the voice
// start and render; playing the layers is not built yet.
class CStackLayerPlayer {
public:
    static constexpr int32_t kNumLayers = 4;

    CStackLayerPlayer() = default;

    void setCustomShapes(const float* const* tables);
    // With granular set the player carries a grain record, without it none.
    void setGrainEngineEnabled(bool granular);
    bool hasGrainEngine() const { return grainEngine_ != 0; }
    // A null zone empties all four layers.
    void setSlotSample(int32_t layer, const sample_zone_t* zone);
    const sample_zone_t* getSlotSample(int32_t layer) const { return zones_[layer]; }

    // The vibrato value other players may follow, and the one this player follows.
    float* getSharedState() { return &vibratoValue_; }
    void setSharedBuffer(float* source) { vibratoSource_ = source; }
    float* getSharedBuffer() const { return vibratoSource_; }

    // The playback frequency the voice's table loading computed for this slot.
    void setFrequency(float hz) { frequency = hz; }

    // Note start of the layers; random offsets are drawn only for unison.
    void start(int32_t mode) { startMode = mode; ++startCount; }
    void applyRandomOffsets() { ++randomOffsetCount; }
    void setVibratoPhase(double phase) { vibratoPhase = phase; }
    // A modulating oscillator's output block, or none.
    void setFmInput(const float* input) { fmInput = input; }
    void setEnvelopeLevel(float level) { envelopeLevel = level; }
    void setLayerValue(float value) { layerValue = value; }

    // Settings the oscillator's parameter application hands over; the layers take them once
    // they play.
    void setCrusherMode(int32_t mode, bool /*recompute*/) { crusherMode = mode; }
    void setCrusherAmount(float amount, bool recompute)
    {
        crusherAmount = amount;
        if (recompute)
            ++crusherRecomputeCount;
    }
    void setFMAmount(float x) { fmAmount = x; }
    void setAMAmount(float x) { amAmount = x; }
    void setModRatio(float value, int32_t mode)
    {
        modRatio = value;
        modRateMode = mode;
    }
    void setAMShape(int32_t index) { amShape = index; }
    void setFMShape(int32_t index) { fmShape = index; }
    void setVibrato(float rate, float depth)
    {
        vibratoRate = rate;
        vibratoDepth = depth;
    }
    void setVibratoFade(float ms) { vibratoFadeMs = ms; }
    void setVibratoCurve(float curve) { vibratoCurve = curve; }
    void setVibratoShape(int32_t index) { vibratoShape = index; }
    void setVibratoMode(int32_t word) { vibratoMode = word; }
    void setOversampling(int32_t value) { oversampling = value; }
    void setSlotTranspose(int32_t layer, float semitones) { layerTranspose[layerIndex(layer)] = semitones; }
    void setSlotFineTune(int32_t layer, float fine) { layerFineTune[layerIndex(layer)] = fine; }
    void setLayerPan(int32_t layer, float pan) { layerPan[layerIndex(layer)] = pan; }
    void setLayerVolume(int32_t layer, float volume) { layerVolume[layerIndex(layer)] = volume; }
    void setLayerGain(int32_t layer, float gain) { layerGain[layerIndex(layer)] = gain; }
    void setSampleStart(double start) { sampleStart = start; }
    void setStartSwitches(uint32_t mask) { startSwitches = mask; }
    void setSampleDelay(int32_t frames) { sampleDelay = frames; }
    void setDelaySwitches(uint32_t mask) { delaySwitches = mask; }
    void setRandomOffsetAmount(float amount) { randomOffsetAmount = amount; }
    // Hands a grain setting to the grain engine (codes 0..14).
    void setGrainParameter(int32_t code, float value)
    {
        if (code >= 0 && code < kGrainCodes)
            grainParameters[code] = value;
    }

    const float* customShapes[3] = {};
    float frequency = 0.0f;
    int32_t waveBandIndex = -120398;
    VoiceDownsampler* decimatorLeft = nullptr;
    VoiceDownsampler* decimatorRight = nullptr;
    int32_t oversampling = 0;
    int32_t startMode = 0;
    int32_t startCount = 0;
    int32_t randomOffsetCount = 0;
    double vibratoPhase = 0.0;
    const float* fmInput = nullptr;
    float envelopeLevel = 0.0f;
    float layerValue = 1.0f;

    static constexpr int32_t kGrainCodes = 15;
    int32_t crusherMode = 0;
    float crusherAmount = 0.0f;
    int32_t crusherRecomputeCount = 0;
    float fmAmount = 0.0f;
    float amAmount = 0.0f;
    float modRatio = 0.0f;
    int32_t modRateMode = 0;
    int32_t amShape = 0;
    int32_t fmShape = 0;
    float vibratoRate = 0.0f;
    float vibratoDepth = 0.0f;
    float vibratoFadeMs = 0.0f;
    float vibratoCurve = 0.0f;
    int32_t vibratoShape = 0;
    int32_t vibratoMode = 0;
    float layerTranspose[kNumLayers] = {};
    float layerFineTune[kNumLayers] = {};
    float layerPan[kNumLayers] = {};
    float layerVolume[kNumLayers] = {};
    float layerGain[kNumLayers] = {1.0f, 1.0f, 1.0f, 1.0f};
    double sampleStart = 0.0;
    uint32_t startSwitches = 0;
    int32_t sampleDelay = 0;
    uint32_t delaySwitches = 0;
    float randomOffsetAmount = 0.0f;
    float grainParameters[kGrainCodes] = {};

private:
    static int32_t layerIndex(int32_t layer) { return layer < 0 ? 0 : (layer >= kNumLayers ? kNumLayers - 1 : layer); }

    uint8_t grainEngine_ = 0;
    const sample_zone_t* zones_[kNumLayers] = {};
    float vibratoValue_ = 0.0f;
    float* vibratoSource_ = nullptr;
};
