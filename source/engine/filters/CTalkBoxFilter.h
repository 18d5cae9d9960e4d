#pragma once

#include "source/engine/filters/CBasicFilter.h"

// A vowel filter: three parallel state-variable resonators on fixed formant curves of a vowel
// position e (the additional value, gliding), all scaled by the normalised cutoff. The
// resonance sets their damping, taken at the next reset only, so a running voice keeps its
// sound until the next note. Its constants assume 44,100 Hz.
class CTalkBoxFilter : public CBasicFilter {
public:
    struct Resonator {
        float low = 0.0f;
        float band = 0.0f;
        float high = 0.0f;
    };

    float process(float in) override;
    void setResonance(float resonance) override;
    void reset() override;
    void updateCoefficients() override;
    float getBalancedGain(float resonance) override;
    float getAdditiveGain(float resonance) override;

    // The resonator coefficients of the three formants A, B, C at vowel position e and formant
    // scale s; a coefficient c resonates at 44,100 / pi x asin(c / 2) Hz.
    static void formantCoefficients(float vowel, float formantScale, float out[3]);

    float getVowel() const { return vowel_; }
    float getFormantScale() const { return formantScale_; }
    float getDamping() const { return damping_; }

private:
    float formantScale_ = 0.0f;
    float vowel_ = 0.0f;
    float vowelTarget_ = 0.0f;
    // Until a resonance arrives, the damping of the lowest one (resonance 1): with none the
    // resonators would run undamped and the upper formants grow without bound.
    float damping_ = 0.8f;
    float pendingDamping_ = 0.8f;
    Resonator sections_[3];
    bool initialised_ = false;
};
