#pragma once

#include "source/engine/filters/CBasicFilter.h"

// The coupled four-pole diode ladder with built-in output saturation whose level the drive
// and the resonance compensate.
class CDiodeLadderFilter : public CBasicFilter {
public:
    CDiodeLadderFilter() { mode = 3; }

    float process(float in) override;
    void setResonance(float resonance) override;
    void reset() override;
    void updateCoefficients() override;
    float getKeyTrackOffset() override { return 6.0f; }
    float getBalancedGain(float resonance) override;
    float getAdditiveGain(float resonance) override { return getBalancedGain(resonance); }
    float getResonanceCurve(float cutoffHz, float resonance) override;

private:
    struct Stage {
        float alpha = 0.0f;
        float beta = 0.0f;
        float delta = 0.0f;
        float gamma = 0.0f;
        float epsilon = 0.0f;
        float a0 = 0.0f;
        float z = 0.0f;
        float feedbackInput = 0.0f;

        float feedbackOutput() const { return beta * (z + feedbackInput * delta); }
    };

    Stage stages_[4];
    float k_ = 0.0f;
    float GAMMA_ = 0.0f;
    float SG_[4] = {};
    float compensation_ = 1.0f;  // level after the saturation curve
};
