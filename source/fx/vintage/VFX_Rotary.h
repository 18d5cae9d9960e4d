#pragma once

#include <cstdint>
#include <vector>

#include "source/fx/vintage/VintageDSPCommon.h"
#include "source/fx/vintage/VintageTableFX.h"

// Rotating-speaker simulation: a drive stage and a tone stage feed a crossover; the low band
// (the drum) is panned by the drum's rotation, the high band (the horn) is amplitude-modulated
// by a 16-step table around the horn and read by two microphone taps whose delay follows the
// horn position (Doppler). Speeds glide to their targets at the Acceleration rate; rotation,
// table look-ups and amplitude targets run every 16 samples.
class VFX_Rotary : public VintageTableFX {
public:
    static constexpr int32_t kNumParameters = 13;
    static constexpr int32_t kTickSamples = 16;
    static constexpr int32_t kHornSteps = 16;

    enum Mode { kSlow, kStop, kFast };

    VFX_Rotary();

    // Allocates the horn buffer when its length changes; nothing else allocates.
    void init(float rate) override;
    // Returns at once, output untouched, while there is no horn buffer.
    void process(float** pair, int32_t frames) override;

    // The rotor state: the speed mode, horn and drum speeds, their targets and phases, the taps'
    // velocities and the horn's delay line.
    Mode getMode() const { return mode_; }
    double getHornSpeed() const { return hornSpeed_; }
    double getDrumSpeed() const { return drumSpeed_; }
    double getHornTargetSpeed() const { return hornTarget_; }
    double getDrumTargetSpeed() const { return drumTarget_; }
    double getHornPhase() const { return hornPhase_; }
    double getDrumPhase() const { return drumPhase_; }
    float getTapVelocity(int32_t tap) const { return taps_[tap].velocity; }
    int32_t getBufferLength() const { return length_; }
    const float* getBufferData() const { return buffer_.empty() ? nullptr : buffer_.data(); }

private:
    struct Tap {
        int32_t index = 0;
        float fraction = 0.0f;
        float velocity = 0.0f;
    };
    struct Ramp {
        float current = 0.0f;
        float increment = 0.0f;
    };
    enum { kHornLeft, kHornRight, kDrumLeft, kDrumRight, kNumAmplitudes };

    void derive(int32_t index, float x) override;
    void deriveSpeeds();
    void deriveMix();
    // Index -1: the smoothed values, speeds and Doppler depth snap and a stopped rotor parks.
    void snapSmoothed() override;
    void controlTick(float hornGain, float drumGain);
    void setDrumTargets(float drumGain);
    float dopplerScale() const { return params[0] <= 0.61f ? 0.85f : 1.0f; }
    float readTap(Tap& tap);

    std::vector<float> buffer_;  // length_ + 2: index length_ mirrors index 0 for interpolation
    int32_t length_ = 0;
    int32_t write_ = 0;  // moves backwards
    Tap taps_[2];

    // Horn phase in table steps (0..16), drum phase in turns (0..1); both per control tick.
    double hornPhase_ = 0.0;
    double drumPhase_ = 0.0;
    double hornSpeed_ = 0.0;
    double drumSpeed_ = 0.0;
    double hornTarget_ = 0.0;
    double drumTarget_ = 0.0;
    double stepFactor_ = 0.0;
    Mode mode_ = kSlow;

    Ramp amplitudes_[kNumAmplitudes];
    float driveState_ = 0.0f;
    // The amplifier's output coupling: a one-pole high-pass that keeps the drive's offset out
    // of the speakers.
    float couplingIn_ = 0.0f;
    float couplingOut_ = 0.0f;
    float couplingPole_ = 0.999f;
    float toneA_ = 0.0f;
    float toneB_ = 0.0f;
    float toneC_ = 0.0f;
    float drumBand_ = 0.0f;
    float drumLow_ = 0.0f;
    float hornBand_ = 0.0f;
    float hornLow_ = 0.0f;
    int32_t counter_ = 1;

    vintage::Smoothed hornShare_;
    vintage::Smoothed wet_;
    vintage::Smoothed outputGain_;
    vintage::Smoothed driveGain_;
    vintage::Smoothed driveMix_;
    vintage::Smoothed driveCoefficient_;
    vintage::Smoothed crossover_;
    vintage::Smoothed boost_;
    vintage::Smoothed width_;
    float damping_ = 0.6f;
    float dopplerDepth_ = 0.0f;  // samples
    float dopplerInUse_ = 0.0f;
    float dryInUse_ = 1.0f;
    float dryStep_ = 0.0f;

    float baseDelay_ = 18.64f;  // samples
    float toneK1_ = 0.0f;
    float toneK2_ = 0.0f;
    float smoothing_ = 0.0f;
};
