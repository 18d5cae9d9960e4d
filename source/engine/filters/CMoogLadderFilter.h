#pragma once

#include "source/engine/filters/CBasicFilter.h"

// The four-pole zero-delay-feedback ladder with 25 output mixes of its input and its four
// stage outputs: low-, high- and band-passes, band-stops, phase and peak shapes.
class CMoogLadderFilter : public CBasicFilter {
public:
    static constexpr int32_t kNumMixRows = 25;
    static constexpr int32_t kModePeak = 24;

    CMoogLadderFilter() { mode = 3; }

    float process(float in) override;
    void setResonance(float resonance) override;
    void reset() override;
    void updateCoefficients() override;
    float getBalancedGain(float resonance) override;
    float getAdditiveGain(float resonance) override;
    float getResonanceCurve(float cutoffHz, float resonance) override;

    // The mix row a mode selects; modes outside the table take row 0 (the input alone).
    static int32_t mixRowOfMode(int32_t mode);

private:
    struct Stage {
        float z = 0.0f;
        float feedbackWeight = 0.0f;  // weight of the state in the feedback estimate
        float G = 0.0f;
    };

    float k_ = 0.0f;
    float normaliser_ = 1.0f;
    float G4_ = 0.0f;
    float mix_[5] = {};
    Stage stages_[4];
};
