#pragma once

#include "source/engine/filters/CBasicFilter.h"
#include "source/engine/filters/TrapezoidalStage.h"

// The four-pole zero-delay-feedback ladder with 25 output mixes of its input and its four
// stage outputs: low-, high- and band-passes, band-stops, phase and peak shapes.
class CMoogLadderFilter : public CBasicFilter {
public:
    static constexpr int32_t kNumMixRows = 25;
    static constexpr int32_t kModePeak = 24;

    CMoogLadderFilter() { mode = 3; }

    float process(float in) override { return step(in); }
    // One sample without a virtual call, for the filter bank's pair loop.
    float step(float x)
    {
        float estimate = 0.0f;
        for (const Stage& stage : stages_)
            estimate += stage.feedbackWeight * stage.z;
        const float u = (x - k_ * estimate) * normaliser_;
        const float y1 = trapezoidalStep(u, stages_[0].z, stages_[0].G);
        const float y2 = trapezoidalStep(y1, stages_[1].z, stages_[1].G);
        const float y3 = trapezoidalStep(y2, stages_[2].z, stages_[2].G);
        const float y4 = trapezoidalStep(y3, stages_[3].z, stages_[3].G);
        switch (mode) {
        case 0: return y1;
        case 1: return y2;
        case 2: return y3;
        case 3: return y4;
        case 4: return u - y1;
        case 5: return u - 2.0f * y1 + y2;
        case 6: return u - 3.0f * y1 + 3.0f * y2 - y3;
        case 7: return u + 6.0f * y2 + y4 - 4.0f * (y1 + y3);
        case kModePeak: return u;
        default: return mix_[0] * u + mix_[1] * y1 + mix_[2] * y2 + mix_[3] * y3 + mix_[4] * y4;
        }
    }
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
