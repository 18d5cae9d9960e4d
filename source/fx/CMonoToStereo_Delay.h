#pragma once

#include <cstdint>

#include "source/fx/CStereoToolBiquad.h"

// The stereo expander's widener: a delayed, tone-shaped copy of a mono signal as an
// opposite-polarity side signal (Haas-style widening). Two peaking filters and a band-pass of
// two one-poles colour the copy; the delay glides by 1 % of the remaining distance per frame.
//
// The line is allocated once, at construction; nothing allocates while processing.
class CMonoToStereo_Delay {
public:
    enum Kind : int32_t { kDelay = 0, kMix = 1, kColour = 2 };

    static constexpr float kLowFrequency = 400.0f;     // Hz
    static constexpr float kHighFrequency = 10000.0f;  // Hz
    static constexpr float kFilterBandwidth = 1.5f;    // octaves
    static constexpr float kLowBoost = 16.5f;          // dB at colour 0
    static constexpr float kHighBoost = 10.0f;         // dB at colour 1

    // maximumLength in frames; at least one frame is kept.
    explicit CMonoToStereo_Delay(int32_t maximumLength);
    virtual ~CMonoToStereo_Delay();

    CMonoToStereo_Delay(const CMonoToStereo_Delay&) = delete;
    CMonoToStereo_Delay& operator=(const CMonoToStereo_Delay&) = delete;

    // 0: delay target in frames (limited to the maximum length), 1: mix target, 2: colour 0..1
    // (0 warm, 0.5 neutral, 1 bright); other kinds do nothing.
    void setParameter(int32_t kind, float value);
    // The mono input is only read; output holds frames floats per channel.
    void process(const float* input, float* const output[2], int32_t frames);
    // Clears the line and jumps delay and mix to their targets; filter states stay.
    void reset();
    void setSampleRate(float rate);

    float getDelayCurrent() const { return delayCurrent_; }
    float getDelayTarget() const { return delayTarget_; }
    int32_t getDelayFrames() const { return delayFrames_; }
    float getMixCurrent() const { return mixCurrent_; }
    float getMixTarget() const { return mixTarget_; }
    float getFirstCoefficient() const { return c1_; }
    float getSecondCoefficient() const { return c2_; }
    const CStereoToolBiquad& getLowFilter() const { return lowFilter_; }
    const CStereoToolBiquad& getHighFilter() const { return highFilter_; }
    int32_t getLineLength() const { return lineLength_; }

private:
    int32_t framesFor(float delay) const;

    float* line_ = nullptr;
    int32_t lineLength_;
    int32_t writePosition_ = 0;
    int32_t delayFrames_ = 0;
    int32_t maximumLength_;
    float mixCurrent_ = 0.0f;
    float mixTarget_ = 0.0f;
    float delayCurrent_ = 0.0f;
    float delayTarget_ = 0.0f;
    float s1_ = 0.0f;
    float s2_ = 0.0f;
    float c2_ = 1.0f;
    float c1_ = 1.0f;
    CStereoToolBiquad lowFilter_;
    CStereoToolBiquad highFilter_;
};
