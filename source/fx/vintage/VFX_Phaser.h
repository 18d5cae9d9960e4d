#pragma once

#include <cstdint>

#include "source/fx/vintage/VintageDSPCommon.h"
#include "source/fx/vintage/VintageTableFX.h"

// One to three cascaded four-allpass phaser units per channel with feedback, then a peaking
// filter that follows the sweep. The sweep is computed once per millisecond and the allpass
// coefficients ramp linearly in between.
class VFX_Phaser : public VintageTableFX {
public:
    static constexpr int32_t kNumParameters = 12;
    static constexpr int32_t kUnits = 3;
    static constexpr float kPeakQ = 5.0f;
    // Beyond this an allpass pole leaves the unit circle and the output runs away.
    static constexpr float kCoefficientLimit = 0.999f;

    VFX_Phaser();

    void init(float rate) override;
    void process(float** pair, int32_t frames) override;

    // For inspection.
    float getPhase() const { return phase_; }
    int32_t getUnitCount() const { return units_; }
    float getPhaseIncrement() const { return phaseIncrement_; }
    int32_t getSamplesPerTick() const { return samplesPerMs_; }

private:
    struct Unit {
        float state[4] = {};
        float last = 0.0f;
    };
    struct Channel {
        Unit units[kUnits];
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float ramp1 = 0.0f, ramp2 = 0.0f;
        float step1 = 0.0f, step2 = 0.0f;
    };

    void snapSmoothed() override;
    void derive(int32_t index, float x) override;
    void deriveSweep();
    void deriveFeedback();
    void controlTick();
    void aimChannel(Channel& channel, float lfo);
    float processChannel(Channel& channel, float in, float feedback, float dry, float wet);

    Channel channels_[2];
    float phase_ = 0.0f;
    int32_t counter_ = 0;
    int32_t samplesPerMs_ = 44;
    float invSamplesPerMs_ = 1.0f / 44.0f;

    int32_t units_ = 3;
    float c1_ = 0.0f;
    float c2_ = 0.0f;
    float sweepRange_ = 0.0f;
    float manualRange_ = 0.0f;
    float manualPosition_ = 0.0f;
    bool manual_ = false;
    float phaseIncrement_ = 0.0f;
    float shape_ = 1.0f;
    float peakGainDb_ = 0.0f;
    float wetGain_ = 1.0f;
    vintage::Smoothed feedback_;
    vintage::Smoothed dry_;
    vintage::Smoothed wet_;
    vintage::Smoothed rightOffset_;
    vintage::Width width_;
    float smoothing_ = 0.0f;
};
