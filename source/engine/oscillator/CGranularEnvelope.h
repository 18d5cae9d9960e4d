#pragma once

#include <cstdint>

#include "libFX/CNPointEnvelope.h"

class CModuleDispatcher;

// The granular envelope of one oscillator, moving the grain position per voice. This build
// holds the n-point envelope, the tempo rules the oscillator applies and the speed-mode switch,
// and takes the voice calls of note off and render: its trigger handler never releases at a
// note end and its level stays 0. Triggering and rendering are not built yet.
class CGranularEnvelope {
public:
    static constexpr int32_t kVoiceStates = 81;

    // parameters points at the oscillator's parameter 149 and the ones after it.
    CGranularEnvelope(uint64_t* blockCounter, CModuleDispatcher* dispatcher, int32_t index, float* parameters)
        : envelope(kVoiceStates), blockCounter_(blockCounter), dispatcher_(dispatcher), index_(index),
          parameters_(parameters)
    {
    }

    float* getParameters() const { return parameters_; }
    // Point times follow the tempo while the sync parameter (150) is above a quarter.
    bool isTempoSynced() const { return parameters_ && parameters_[1] > 0.25f; }

    // The trigger handler's release query: whether a note end releases the envelope.
    bool releasesOnNoteEnd() const { return false; }
    void noteOff(int32_t /*voice*/, int32_t /*offset*/) { ++noteOffCount; }
    void removeActiveVoice(int32_t /*voice*/) {}
    float tickVoice(int32_t /*voice*/, int32_t /*frames*/) { return 0.0f; }

    // Recomputes one kind of setting from the parameter block: 1 speed sync, 2 speed, 4 trigger
    // mode. The envelope that reads them is not built yet: the calls are counted.
    void invalidateAllVoices(int32_t code)
    {
        if (code >= 0 && code < 8)
            ++invalidations[code];
    }
    // A setting's modulation: the offset and relative value of voice slot 0.
    void setModValue(int32_t setting, float offset, float relative)
    {
        if (setting >= 0 && setting < 5) {
            settingOffsets[setting] = offset;
            settingRelatives[setting] = relative;
        }
    }

    libFX::CNPointEnvelope envelope;
    int32_t invalidations[8] = {};
    float settingOffsets[5] = {};
    float settingRelatives[5] = {};
    float tempo = 120.0f;
    uint8_t stretchWithTempo = 0;  // point times follow the tempo
    uint8_t holdTimes = 0;         // keeps the times while set
    uint8_t speedMode = 0;         // speeds are whole factors
    int32_t noteOffCount = 0;

private:
    uint64_t* blockCounter_;
    CModuleDispatcher* dispatcher_;
    int32_t index_;
    float* parameters_;
};
