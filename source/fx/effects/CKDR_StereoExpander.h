#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CMonoToStereo_Delay.h"
#include "source/fx/effects/StereoWidenerEffect.h"

// The "KLXExpander" insert effect, a delay-based stereo widener: the mid signal above the
// split frequency gets a delayed, tone-shaped, opposite-polarity copy as added width; a post
// gain scales the processed signal before the mix crossfades it with the phase-matched dry
// signal.
class CKDR_StereoExpander : public StereoWidenerEffect<5> {
public:
    enum Parameter : int32_t {
        kSplitFrequency = 0,
        kDelay = 1,
        kMix = 2,
        kColour = 3,
        kPostGain = 4,
        kNumParameters = kParameterCount,
    };

    static constexpr int32_t kMaximumDelayFrames = 1500;
    static constexpr float kDelayMix = 1.25f;

    // Reads the keys of the effect's older chunks.
    class Expander_CInserFXPPIDConverter : public CInsertFX::CInserFXPPIDConverter {
    public:
        using CInserFXPPIDConverter::CInserFXPPIDConverter;
        const char* convertName(const char* recordKey) override;
    };

    CKDR_StereoExpander();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    void setSampleRate(float rate) override;
    void reset() override;
    const char* getName() override { return "KLXExpander"; }
    Ostra::CPropertyManager::IIDConverter* getIDConverter() override { return &expanderConverter_; }
    // 46: the static row of a parameter; null outside 0..4.
    virtual const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    // For inspection.
    const CMonoToStereo_Delay& getDelay() const { return delay_; }
    float getPostGainCurrent() const { return postGainCurrent_; }
    float getPostGainTarget() const { return postGainTarget_; }

protected:
    ~CKDR_StereoExpander() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    void widen(const float* high, float* const widened[2], int32_t frames) override;
    // The post gain, gliding towards its target.
    void shapeProcessed(float* const output[2], int32_t frames) override;

    CMonoToStereo_Delay delay_;
    Expander_CInserFXPPIDConverter expanderConverter_;
    float splitFrequency_ = CSplitter::kDefaultFrequency;
    float mix_ = 1.0f;
    float postGainCurrent_ = 1.0f;
    float postGainTarget_ = 1.0f;
};
