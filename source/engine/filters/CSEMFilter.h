#pragma once

#include "source/engine/filters/CBasicFilter.h"

// A zero-delay state-variable filter: low-pass (mode 1), high-pass (5), band-pass (8) and a
// weighted band-stop (18); other modes pass the input. The quality lives in the base field.
class CSEMFilter : public CBasicFilter {
public:
    CSEMFilter()
    {
        mode = 1;
        drive = 0.5f;
    }

    float process(float in) override;
    void setResonance(float resonance) override;
    void reset() override { s1_ = s2_ = 0.0f; }
    void updateCoefficients() override;
    float getBalancedGain(float resonance) override;
    float getResonanceCurve(float cutoffHz, float resonance) override;

private:
    float g_ = 1.0f;
    float a0_ = 1.0f;
    float dampingSum_ = 1.0f;  // g + 2R
    float s1_ = 0.0f;          // band
    float s2_ = 0.0f;          // low
};
