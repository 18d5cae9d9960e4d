#pragma once

#include <cstdint>

#include "source/fx/vintage/VintageDSPCommon.h"
#include "source/fx/vintage/VintageTableFX.h"

// Four-voice modulated-delay chorus. Each voice's delay swings around half its set time,
// left and right in opposite directions; the LFOs are parabolic sines computed once per
// millisecond and ramped in between.
class VFX_RolandChorus : public VintageTableFX {
public:
    static constexpr int32_t kVoices = 4;
    static constexpr int32_t kLineLength = 9600;
    static constexpr int32_t kNumParameters = 20;

    VFX_RolandChorus();

    void init(float rate) override;
    void process(float** pair, int32_t frames) override;

private:
    void snapSmoothed() override;
    void derive(int32_t index, float x) override;
    void controlTick();

    float lines_[kVoices][2][kLineLength] = {};
    int32_t writeIndex_[kVoices] = {};
    uint32_t phase_[kVoices] = {};
    float lfo_[kVoices][2] = {};
    float lfoIncrement_[kVoices][2] = {};
    float halfDelay_[kVoices] = {};
    float offset_[kVoices][2] = {};
    int32_t counter_ = 0;
    float highPassState_[2] = {};

    float delayMs_[kVoices] = {};
    float rate_ = 0.0f;
    float amount_[kVoices] = {};
    float on_[kVoices] = {};
    float wetGain_ = 1.0f;
    float wetTarget_ = 0.0f;
    uint32_t rightPhaseOffset_ = 0;
    float feedback_ = 0.0f;
    vintage::OnePoleCoefficients highPass_;
    vintage::Smoothed dry_;
    vintage::Smoothed wet_;
    vintage::Width width_;
    vintage::Balance balance_;
    float smoothing_ = 0.0f;

    int32_t samplesPerMs_ = 44;
    float invSamplesPerMs_ = 1.0f / 44.0f;
    double phaseUnitsPerHz_ = 0.0;
};
