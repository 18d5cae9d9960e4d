#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CStereoDelayLine.h"
#include "source/fx/ParameterTableEffect.h"

// The "Stereo Matrix" insert effect: each channel delayed on its own by up to 25 ms, the
// delayed pair split into mid and side parts with their own levels, mixed with the dry input.
// Delays, levels and mix glide towards their settings with a 200-sample time constant; the
// delays follow a new sample rate from the next block on.
class CFXStereoMatrix : public ParameterTableEffect<5> {
public:
    enum Parameter : int32_t {
        kDelayLeft = 0,
        kDelayRight = 1,
        kMonoLevel = 2,
        kStereoLevel = 3,
        kMix = 4,
        kNumParameters = kParameterCount,
    };

    // Room for 25 ms at 230,400 Hz.
    static constexpr int32_t kLineCapacity = 5760;

    CFXStereoMatrix();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override { return true; }
    // Every gliding value jumps to its setting; the line keeps what it holds.
    void reset() override;
    const char* getName() override { return "Stereo Matrix"; }
    // The static row of a parameter; null outside 0..4.
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    // For inspection: the values in use (delays in samples).
    double getLeftDelay() const { return leftDelay_; }
    double getRightDelay() const { return rightDelay_; }
    float getMonoLevel() const { return mono_; }
    float getStereoLevel() const { return stereo_; }
    float getMix() const { return mix_; }

protected:
    ~CFXStereoMatrix() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    double wantedDelay(double milliseconds) const { return double(sampleRate_) * 0.001 * milliseconds; }

    double leftTarget_ = 0.0;  // ms
    double leftDelay_ = 0.0;   // samples
    double rightTarget_ = 0.0;
    double rightDelay_ = 0.0;
    float mono_ = 0.0f;
    float monoTarget_ = 0.0f;
    float stereo_ = 0.0f;
    float stereoTarget_ = 0.0f;
    float mix_ = 0.0f;
    float mixTarget_ = 0.0f;
    CStereoDelayLine line_{kLineCapacity};
};
