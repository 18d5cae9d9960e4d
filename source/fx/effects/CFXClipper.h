#pragma once

#include <atomic>
#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/ParameterTableEffect.h"

// The "Clipper" insert effect: a hard clipper, a one-pole low-pass after the clip stage, a post
// gain and a dry/wet mix. Gain and mix glide per frame; threshold and filter act at once. In
// send mode the mix is fully wet.
class CFXClipper : public ParameterTableEffect<4> {
public:
    enum Parameter : int32_t {
        kThreshold = 0,
        kFilter = 1,
        kPostGain = 2,
        kMix = 3,
        kNumParameters = kParameterCount,
    };

    // Share of the distance to the target a glide covers per frame.
    static constexpr double kGlideFactor = 0.001;
    // The filter coefficient is cutoff / this, whatever the sample rate.
    static constexpr double kFilterReference = 22050.0;
    static constexpr float kMinimumCutoff = 20.0f;

    CFXClipper();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override { return tailCounter_ < tailLength_; }
    void setSampleRate(float rate) override;
    void createEditor() override;
    void reset() override;
    const char* getName() override { return "Clipper"; }
    void setSendMode(bool sendMode) override;
    // 46: the static row of a parameter; null outside 0..3.
    virtual const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    // For inspection: the values the next frame starts from.
    float getThreshold() const { return threshold_.load(std::memory_order_relaxed); }
    float getFilterCoefficient() const { return filterCoefficient_.load(std::memory_order_relaxed); }
    float getMixTarget() const { return mixTarget_.load(std::memory_order_relaxed); }
    float getMixCurrent() const { return mixCurrent_; }
    float getPostGainTarget() const { return postGainTarget_.load(std::memory_order_relaxed); }

protected:
    ~CFXClipper() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    Ostra::ParameterProperty* properties_[kNumParameters] = {};
    float filterState_[2] = {0.0f, 0.0f};
    float cutoff_ = 22050.0f;
    // Written by parameter changes on any thread, read once per block by process.
    std::atomic<float> filterCoefficient_{1.0f};
    std::atomic<float> threshold_{1.0f};
    std::atomic<float> postGainTarget_{1.0f};
    std::atomic<float> mixTarget_{1.0f};
    float postGainCurrent_ = 1.0f;
    float mixCurrent_ = 1.0f;
};
