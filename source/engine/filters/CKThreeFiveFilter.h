#pragma once

#include "source/engine/filters/CBasicFilter.h"

// A K35-style two-pole filter of one-pole stages with a high-pass in its feedback path:
// low-pass topology in mode 1, high-pass topology in every other mode.
class CKThreeFiveFilter : public CBasicFilter {
public:
    CKThreeFiveFilter() { mode = 1; }

    float process(float in) override;
    void setResonance(float resonance) override;
    void reset() override;
    void updateCoefficients() override;
    float getBalancedGain(float resonance) override { return 1.0f - 0.6018928f * resonance; }
    float getResonanceCurve(float cutoffHz, float resonance) override;

private:
    struct Stage {
        float G = 0.0f;
        float z = 0.0f;
        float beta = 0.0f;
    };

    float k_ = 0.01f;
    float alpha0_ = 0.0f;
    float inverseK_ = 1.0f;
    Stage stages_[4];
};
