#pragma once

#include "source/engine/filters/CBasicFilter.h"
#include "source/engine/filters/CDesignTableFilter.h"
#include "source/engine/filters/CSmoothedPeakSection.h"

// Steep low-, high-, band-pass and band-stop responses from the design tables, with the
// resonance as separate peaking sections at the cutoff (or at both band edges, fe x 2^(-3d)
// and fe x 2^(3d) for the additional value d), up to 36 dB high; two further low-passes
// resonate through a global feedback loop instead. The peaks glide and are recomputed at most
// once per 44 samples; the bank's cutoff glides slowly for this model. Its constants assume
// 44,100 Hz.
class CPXL_Filter : public CBasicFilter {
public:
    static constexpr int32_t kModeLowPass12 = 1;
    static constexpr int32_t kModeLowPass24 = 3;
    static constexpr int32_t kModeHighPass12 = 5;
    static constexpr int32_t kModeHighPass24 = 7;
    static constexpr int32_t kModeBandPass12 = 8;
    static constexpr int32_t kModeBandPass24 = 9;
    static constexpr int32_t kModeBandStop12 = 18;
    static constexpr int32_t kModeBandStop24 = 19;
    static constexpr int32_t kModeFeedback12 = 25;
    static constexpr int32_t kModeFeedback24 = 26;
    static constexpr int32_t kPeakUpdateInterval = 44;  // samples
    static constexpr float kPeakMaxGainDb = 36.0f;

    CPXL_Filter();

    float process(float in) override;
    void setResonance(float resonance) override { resonanceAmount_ = (resonance - 1.0f) / 9.0f; }
    void reset() override;
    void updateCoefficients() override;
    float getBalancedGain(float resonance) override;
    float getAdditiveGain(float resonance) override;
    float getCutoffSmoothing() override { return 0.075f; }

    CDesignTableFilter& getDesignTable(int32_t index) { return index == 0 ? table1_ : table2_; }
    const CSmoothedPeakSection& getPeak(int32_t index) const { return index == 0 ? peak1_ : peak2_; }
    float getResonanceAmount() const { return resonanceAmount_; }

private:
    int32_t peakCountdown_ = 0;
    CDesignTableFilter table1_;
    CSmoothedPeakSection peak1_;
    CDesignTableFilter table2_;
    CSmoothedPeakSection peak2_;
    float resonanceAmount_ = 0.0f;  // ra, 0..1
    bool started_ = false;
};
