#pragma once

#include <cstdint>

#include "source/engine/wavetable/CBasicWaveForm.h"

class CQuorvel;

// The oscillator's wavetable, freeform and resampler source. This build is an empty source of
// the instance's oscillator (table kind 0, no waves, unit volume); loading and rendering tables
// are not built yet.
class CWaveTableProcessor : public CBasicWaveForm {
public:
    static constexpr int32_t kVoices = 80;

    CWaveTableProcessor(CQuorvel* core, int32_t index) : core_(core), index_(index) {}

    CQuorvel* getCore() const { return core_; }
    int32_t getIndex() const { return index_; }
    // 0 while no table is loaded.
    int32_t getTableKind() const { return tableKind; }
    int32_t getNumWaves() const { return numWaves; }
    int32_t getUsedWaves() const { return usedWaves; }
    float evalVolumeEnvelope(float /*position*/) const { return 1.0f; }
    void setVoicePosition(int32_t voice, float position)
    {
        if (voice >= 0 && voice < kVoices)
            voicePositions[voice] = position;
    }

    int32_t tableKind = 0;
    int32_t numWaves = 0;
    int32_t usedWaves = 0;
    float voicePositions[kVoices] = {};

private:
    CQuorvel* core_;
    int32_t index_;
};
