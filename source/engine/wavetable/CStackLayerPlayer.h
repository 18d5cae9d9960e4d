#pragma once

#include <cstdint>

#include "source/engine/dsp/poly_phase_downsample.h"

struct sample_zone_t;

// The sample-stack player of one unison slot of a voice: four layers, one per stack slot.
// This build holds what the oscillator wires up at construction, preparation and release: the
// custom shape tables, the granular record switch, the slot zones, the shared vibrato value and
// the two decimators; playing the layers is not built yet.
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

    const float* customShapes[3] = {};
    int32_t waveBandIndex = -120398;
    VoiceDownsampler* decimatorLeft = nullptr;
    VoiceDownsampler* decimatorRight = nullptr;
    int32_t oversampling = 0;

private:
    uint8_t grainEngine_ = 0;
    const sample_zone_t* zones_[kNumLayers] = {};
    float vibratoValue_ = 0.0f;
    float* vibratoSource_ = nullptr;
};
