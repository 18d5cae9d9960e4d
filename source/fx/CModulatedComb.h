#pragma once

#include <cstdint>

#include "libFX/CDelayLine.h"
#include "source/fx/ModulatedUnitStorage.h"

// One feedback comb of the comb reverb: a slice of the engine's shared storage with a one-pole
// damping filter in the loop, whose stored signal passes through a short line with a slowly
// modulated, smoothed delay. The engine runs the per-sample step on these fields directly.
class CModulatedComb {
public:
    static constexpr int32_t kLineLength = 2000;

    // Not real-time: allocates the modulation line.
    CModulatedComb();
    ~CModulatedComb();
    CModulatedComb(const CModulatedComb&) = delete;
    CModulatedComb& operator=(const CModulatedComb&) = delete;

    // The slice stays the engine's.
    void setStorage(float* slice, int32_t length) { storage.set(slice, length); }
    void setFeedback(float value) { feedback = value; }
    // Hz.
    void setModulationRate(double rate) { modulationIncrement = ModulatedUnitStorage::modulationIncrement(rate); }
    void setModulationDepth(float value) { modulationDepth = value; }
    void setPhaseOffset(int32_t value) { phaseOffset = value; }
    void setDamping(float value);
    // Silences the slice, the line and the damping filter; the update counter and step keep
    // their values.
    void mute();

    DSP::DELAY::CDelayLine line;
    float feedback = 0.0f;
    float filterStore = 0.0f;
    float damp1 = 0.0f;
    float damp2 = 0.0f;
    ModulatedUnitStorage::Slice storage;
    float modulationIncrement = 0.0f;  // radians per sample
    float modulationDepth = 0.1f;
    int32_t phaseOffset = 0;
    int32_t updateCounter = 0;
    int32_t updateStep = 0;
    double targetDelay = 2.0;  // samples
};
