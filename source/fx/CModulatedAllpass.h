#pragma once

#include <cmath>
#include <cstdint>

#include "libFX/CDelayLine.h"
#include "source/fx/GlidingLineStep.h"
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

    // One sample of the running allpass chain signal s; returns the unit's output. Needs a
    // storage slice. The sweep's phase runs with the sample counter; the target moves every
    // 88th sample.
    float process(float s)
    {
        if (++sampleCounter % 88 == 0) {
            // The phase is wrapped to one turn in double before the single-precision sine, so the
            // sweep stays smooth however long the counter has run.
            const double turn = 6.283185307179586;
            const double phase = std::fmod(double(phaseOffset + sampleCounter) * double(modulationIncrement), turn);
            const float swing = std::sin(float(phase)) * 10.0f + 10.0f;
            targetDelay = std::max(2.0f, swing * modulationDepth + 2.0f);
        }
        float& slot = storage.data[storage.index];
        const double y = double(slot) + 1e-18;
        slot = glidingLineStep(line, targetDelay, double(line.length), float(y * feedback + s));
        if (++storage.index >= storage.length)
            storage.index = 0;
        return float(y - s);
    }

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
