#pragma once

#include <cstdint>

// A short stereo feed-back comb with a gliding wet mix: the filter bank's comb post-processor.
// Delays of 1..89 samples; a delay of 0 or less bypasses it (the state after a reset).
class CStereoCombCore {
public:
    static constexpr int32_t kLineLength = 128;

    CStereoCombCore();

    // The delay is kept within 0..126 samples so that the read stays inside the lines, even at
    // the first frame after a reset.
    void program(float delay, float feedback, float outputGain, float targetMix);
    void process(float* left, float* right, int32_t frames);
    void reset();

    float getDelay() const { return delay_; }
    float getCurrentMix() const { return currentMix_; }

private:
    float lineL_[kLineLength];
    float lineR_[kLineLength];
    int32_t write_ = 0;
    float delay_ = 0.0f;
    float feedback_ = 0.0f;
    float currentMix_ = 1.0f;
    float targetMix_ = 1.0f;
    bool started_ = false;
    float outputGain_ = 1.0f;
};
