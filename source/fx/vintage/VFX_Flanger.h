#pragma once

#include <cstdint>
#include <vector>

#include "source/fx/vintage/VintageDSPCommon.h"
#include "source/fx/vintage/VintageTableFX.h"

// Stereo flanger: a short modulated delay with signed recirculation, a low-pass on the wet
// path and an LFO of shaped rectified sines (two peaks per cycle).
class VFX_Flanger : public VintageTableFX {
public:
    static constexpr int32_t kNumParameters = 12;

    VFX_Flanger();

    // Allocates the delay buffers when their length changes; nothing else allocates.
    void init(float rate) override;
    void process(float** pair, int32_t frames) override;

    int32_t getDelayLength() const { return delayLength_; }

private:
    void snapSmoothed() override;
    void derive(int32_t index, float x) override;

    std::vector<float> buffer_[2];
    int32_t delayLength_ = 0;
    float write_ = 0.0f;
    float phase_ = 0.0f;
    float lowPassState_[2] = {};

    vintage::Smoothed depth_;     // samples
    vintage::Smoothed preDelay_;  // samples
    vintage::Smoothed dry_;
    vintage::Smoothed wet_;
    vintage::Width width_;
    vintage::Balance balance_;
    float feedback_ = 0.0f;
    float sign_ = 1.0f;
    vintage::OnePoleCoefficients lowPass_;
    float phaseIncrement_ = 0.0f;
    float shape_ = 1.0f;
    float rightOffset_ = 0.0f;
    float wetGain_ = 1.0f;
    float smoothing_ = 0.0f;
};
