#pragma once

#include <cstdint>

#include "libFX/CLfo.h"

namespace DSP::FX {

// Amplitude / ring modulator: multiplies the signal by a gain that follows an LFO running at an
// audio or sub-audio rate. The stereo form dips the gain from 1 towards 1 - depth; the mono form
// swings it between 1 - depth and 1 + depth.
class CFXRingMod {
public:
    enum ParameterId : int32_t { kRate = 0, kDepth = 1 };

    CFXRingMod();
    virtual ~CFXRingMod();
    CFXRingMod(const CFXRingMod&) = delete;
    CFXRingMod& operator=(const CFXRingMod&) = delete;

    // Rate in Hz, depth 0..1; other ids are ignored.
    virtual void setParameter(int32_t id, float value);
    // Restarts the LFO, then resets.
    virtual void setSampleRate(float hz);
    // Restarts the LFO; the next mono sample takes the depth without a glide and the stereo
    // form's on/off gain jumps to its target.
    virtual void reset();
    void retriggerLfo();

    void processStereo(float inL, float inR, float& outL, float& outR);
    float processSample(float x);

    bool started = false;
    CLfo lfo;
    float rate = 2000.0f;
    float depthTarget = 0.0f;
    float depthSmoothed = 0.0f;
    float enableSmoothed = 1.0f;
    float enableTarget = 1.0f;
};

}  // namespace DSP::FX
