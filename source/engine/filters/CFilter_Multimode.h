#pragma once

#include "source/engine/filters/CBasicFilter.h"

// An iterated state-variable filter (two or four steps per sample) with one or two cascaded
// sections, a clipped band state and a cutoff law of its own on the normalised cutoff.
// Modes: 1/3 low-pass, 5/7 high-pass, 8/9 band-pass, 18/19 notch (one/two sections).
class CFilter_Multimode : public CBasicFilter {
public:
    static constexpr float kOwnRate = 44100.0f;

    CFilter_Multimode() = default;

    float process(float in) override;
    void setResonance(float resonance) override;
    void reset() override;
    void updateCoefficients() override;
    float getBalancedGain(float resonance) override;

    // The step frequency f (Hz) the last update derived, for the measurement of its law.
    float getStepFrequency() const { return stepFrequency_; }
    // Section 1's band state.
    float getBandState() const { return sections_[0].bp; }

private:
    enum Tap : int32_t { kTapLow = 0, kTapNotch = 1, kTapHigh = 2, kTapBand = 3 };

    struct Section {
        float w = 0.0f;  // frequency step
        float D = 0.0f;  // damping, 1 - a^(1/6)
        float R = 0.0f;  // damping limit
        float lp = 0.0f;
        float notch = 0.0f;
        float hp = 0.0f;
        float bp = 0.0f;

        float tap(int32_t t) const { return t == kTapLow ? lp : t == kTapNotch ? notch : t == kTapHigh ? hp : bp; }
    };

    void deriveModeSettings();

    float derivedCutoff_ = 1.0f;  // c'
    float amount_ = 0.0f;         // resonance amount a, 0 to 1
    float referencePitch_ = 440.0f;
    Section sections_[2];
    int32_t tap_ = kTapLow;
    int32_t stepsPerSample_ = 2;
    int32_t extraSections_ = 1;
    float stepMix_ = 1.0f;
    int32_t derivedMode_ = -1;
    float stepFrequency_ = 0.0f;
};
