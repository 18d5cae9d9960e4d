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

    // Waves for a 0..1 value: 2 up to the wave limit (at most 256).
    int32_t positionToWaveCount(float x) const
    {
        const int32_t n = waveLimit < 256 ? waveLimit : 256;
        if (n < 2)
            return 2;
        return static_cast<int32_t>(float(n - 2) * x + 0.02f) + 2;
    }
    // Settings of the table source; each change marks settingsChanged.
    void setNumWaves(int32_t count) { change(numWaveSetting, count); }
    void setRangeStart(float x) { change(rangeStart, x); }
    void setRangeEnd(float x) { change(rangeEnd, x); }
    void setEdgeFadeAmount(float x) { change(edgeFadeAmount, x); }
    void setEdgeFadeMode(int32_t mode) { change(edgeFadeMode, mode); }
    void setSteppedIndex(bool on) { steppedIndex = on ? 1 : 0; }
    void setStartSample(float x) { change(freeformStart, x); }
    void setEdgeValue(int32_t edge, float x) { change(freeformEdges[edge == 0 ? 0 : 1], x); }

    int32_t waveLimit = 256;
    int32_t numWaveSetting = 0;
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
    float edgeFadeAmount = 0.0f;
    int32_t edgeFadeMode = 0;
    uint8_t steppedIndex = 0;
    float freeformStart = 0.0f;
    float freeformEdges[2] = {};
    uint8_t settingsChanged = 0;
    int32_t tableKind = 0;
    int32_t numWaves = 0;
    int32_t usedWaves = 0;
    float voicePositions[kVoices] = {};

private:
    template <typename T>
    void change(T& field, T value)
    {
        if (field != value) {
            field = value;
            settingsChanged = 1;
        }
    }

    CQuorvel* core_;
    int32_t index_;
};
