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
    // One sample without a virtual call.
    float step(float x) { return ladderStep(x, z_, feedbackWeight_, G_, k_, normaliser_, mode, mix_); }
    // A left/right pair over a block, each output times the gain, which grows by gainStep
    // after every frame: the filter bank's loop, with the states held in registers.
    static void processPair(CMoogLadderFilter& l, CMoogLadderFilter& r, float* left, float* right, int32_t frames,
                            float& gain, float gainStep);
    void setResonance(float resonance) override;
    void reset() override;
    void updateCoefficients() override;
    float getBalancedGain(float resonance) override;
    float getAdditiveGain(float resonance) override;
    float getResonanceCurve(float cutoffHz, float resonance) override;

    // The mix row a mode selects; modes outside the table take row 0 (the input alone).
    static int32_t mixRowOfMode(int32_t mode);

private:
    static float ladderStep(float x, float* z, const float* weight, const float* G, float k, float normaliser,
                            int32_t mode, const float* mix)
    {
        float estimate = 0.0f;
        for (int32_t i = 0; i < 4; ++i)
            estimate += weight[i] * z[i];
        const float u = (x - k * estimate) * normaliser;
        const float y1 = trapezoidalStep(u, z[0], G[0]);
        const float y2 = trapezoidalStep(y1, z[1], G[1]);
        const float y3 = trapezoidalStep(y2, z[2], G[2]);
        const float y4 = trapezoidalStep(y3, z[3], G[3]);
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
        default: return mix[0] * u + mix[1] * y1 + mix[2] * y2 + mix[3] * y3 + mix[4] * y4;
        }
    }

    float k_ = 0.0f;
    float normaliser_ = 1.0f;
    float G4_ = 0.0f;
    float mix_[5] = {};
    // Per stage: the state, its weight in the feedback estimate, the one-pole gain.
    float z_[4] = {};
    float feedbackWeight_[4] = {};
    float G_[4] = {};
};
