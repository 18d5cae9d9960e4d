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

private:
    uint8_t grainEngine_ = 0;
    const sample_zone_t* zones_[kNumLayers] = {};
    float vibratoValue_ = 0.0f;
    float* vibratoSource_ = nullptr;
};
