#pragma once

#include <cmath>
#include <cstdint>

#include "libFX/CDelayLine.h"
#include "source/fx/GlidingLineStep.h"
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

    // One sample with the engine's comb input x; returns the comb's share of the channel's sum.
    // Needs a storage slice. The sine takes the phase offset alone, so the loop's extra delay is
    // a fixed detuning of 10 .. 10 + 40 x depth samples, looked at again every 89th sample.
    float process(float x)
    {
        if (++updateCounter > 88) {
            updateCounter = 0;
            ++updateStep;
            const float swing = std::sin(float(phaseOffset) * modulationIncrement) * 20.0f + 20.0f;
            targetDelay = std::max(10.0f, swing * modulationDepth + 10.0f);
        }
        float& slot = storage.data[storage.index];
        const float out = slot;
        filterStore = out * damp2 + filterStore * damp1 + 1e-19f;
        slot = glidingLineStep(line, targetDelay, double(line.length), x + filterStore * feedback);
        if (++storage.index >= storage.length)
            storage.index = 0;
        return out;
    }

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
