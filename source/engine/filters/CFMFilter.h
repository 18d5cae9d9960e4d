#pragma once

#include "libFX/CVibrato.h"
#include "source/engine/filters/CBasicFilter.h"

// Frequency modulation of the signal: a short delay line whose read distance a sine sweeps at
// the cutoff frequency (plus 5 Hz), as deep as the resonance asks. Not real-time to build (the
// delay line is allocated here).
class CFMFilter : public CBasicFilter {
public:
    static constexpr int32_t kMaxDelaySamples = 3000;
    static constexpr float kMinRateHz = 5.0f;
    static constexpr float kMaxRateHz = 22000.0f;

    CFMFilter();

    float process(float in) override { return vibrato_.processSample(in); }
    void setResonance(float resonance) override;
    void reset() override { vibrato_.reset(); }
    // The modulation rate replaces the effective cutoff.
    void updateCoefficients() override;

    float getDepth() const { return depth_; }

    // Resonance 1..10 to a modulation depth 0.1..1; the ring model maps it the same way.
    static float depthOfResonance(float resonance) { return (resonance - 1.0f) / 9.0f * 0.9f + 0.1f; }
    // The oscillator rate of a cutoff and shift: cutoff x 2^(shift/12) + 5 Hz, within 5..22,000.
    static float modulationRate(float cutoffHz, float shiftSemitones);

private:
    float depth_ = 0.1f;
    DSP::FX::CVibrato vibrato_;
};
