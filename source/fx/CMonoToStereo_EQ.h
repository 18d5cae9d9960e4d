#pragma once

#include <cstdint>

#include "source/fx/CStereoToolBiquad.h"

// The stereo shifter's widener: two complementary chains of peaking filters, spaced
// quadratically from a start to an end frequency and interleaved (even bands left, odd bands
// right), turn a mono signal into an opposite-polarity side signal. With every gain at 0 dB
// both chains pass the input unchanged and the output is silent.
//
// Parameter changes only mark the bank; the next process redesigns it. No allocation.
class CMonoToStereo_EQ {
public:
    enum Kind : uint32_t {
        kSideGain = 0,
        kBandCount = 1,
        kStartFrequency = 2,
        kEndFrequency = 3,
        kStartGain = 4,
        kEndGain = 5,
        kOverlap = 6,
    };
    static constexpr int32_t kNumBands = 16;
    // Bands beyond this many are never designed and stay flat.
    static constexpr int32_t kDesignedBands = 12;
    static constexpr int32_t kMinBandCount = 2;

    struct Band {
        CStereoToolBiquad filter;
        float centre = 0.0f;     // Hz
        float bandwidth = 0.0f;  // octaves
        float gain = 0.0f;       // dB
    };

    CMonoToStereo_EQ();
    virtual ~CMonoToStereo_EQ() = default;

    // Every kind but the side gain, known or not, marks the bank for a redesign. The band
    // count is kept within 2..16: below 2 the spacing would divide by zero.
    void setParameter(uint32_t kind, float value);
    // The mono input is only read; output holds frames floats per channel.
    void process(const float* input, float* const output[2], int32_t frames);
    // Clears the states of the bands in use.
    void reset();
    void setSampleRate(float rate);

    float getSideGain() const { return sideGain_; }
    int32_t getBandCount() const { return bandCount_; }
    int32_t getPairCount() const { return pairCount_; }
    float getStartFrequency() const { return startFrequency_; }
    float getEndFrequency() const { return endFrequency_; }
    bool isDirty() const { return dirty_; }
    const Band& getBand(int32_t index) const { return bands_[index]; }

private:
    void design();
    void runChain(const float* input, float* output, int32_t firstBand, int32_t frames);

    float sideGain_ = 0.5f;
    int32_t bandCount_ = 12;
    int32_t pairCount_ = 6;
    float startFrequency_ = 150.0f;
    float endFrequency_ = 12000.0f;
    float startGain_ = 10.0f;
    float endGain_ = 10.0f;
    float overlap_ = 0.5f;
    Band bands_[kNumBands];
    bool dirty_ = true;
};
