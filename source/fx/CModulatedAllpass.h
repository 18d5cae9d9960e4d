#pragma once

#include <cstdint>

#include "libFX/CDelayLine.h"
#include "source/fx/ModulatedUnitStorage.h"

// One allpass of the comb reverb: a slice of the engine's shared storage whose stored signal
// passes through a short line with a slowly modulated, smoothed delay. The engine runs the
// per-sample step on these fields directly.
class CModulatedAllpass {
public:
    static constexpr int32_t kLineLength = 2000;

    // Not real-time: allocates the modulation line.
    CModulatedAllpass();
    ~CModulatedAllpass();
    CModulatedAllpass(const CModulatedAllpass&) = delete;
    CModulatedAllpass& operator=(const CModulatedAllpass&) = delete;

    // The slice stays the engine's.
    void setStorage(float* slice, int32_t length) { storage.set(slice, length); }
    void setFeedback(float value) { feedback = value; }
    // Hz.
    void setModulationRate(double rate) { modulationIncrement = ModulatedUnitStorage::modulationIncrement(rate); }
    void setModulationDepth(float value) { modulationDepth = value; }
    void setPhaseOffset(int32_t value) { phaseOffset = value; }
    // Silences the slice and the line; the index and the sample counter keep their values.
    void mute();

    DSP::DELAY::CDelayLine line;
    float feedback = 0.5f;
    ModulatedUnitStorage::Slice storage;
    float modulationIncrement = ModulatedUnitStorage::modulationIncrement(1.0);  // radians per sample
    int32_t phaseOffset = 0;
    float modulationDepth = 1.0f;
    double targetDelay = 2.0;  // samples
    // 64-bit: a signed 32-bit count would overflow after about 13.5 hours at 44.1 kHz.
    int64_t sampleCounter = 0;
};
