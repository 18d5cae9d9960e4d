#pragma once

#include <cstdint>

#include "framework/CStereoBuffer.h"
#include "framework/ParameterProperty.h"
#include "libFX/DryWetMix.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/CMonoToStereo_Delay.h"
#include "source/fx/CSplitter.h"


// The "KLXExpander" insert effect, a delay-based stereo widener: the mid signal above the
// split frequency gets a delayed, tone-shaped, opposite-polarity copy as added width; a post
// gain scales the processed signal before the mix crossfades it with the phase-matched dry
// signal.
class CKDR_StereoExpander : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kSplitFrequency = 0,
        kDelay = 1,
        kMix = 2,
        kColour = 3,
        kPostGain = 4,
        kNumParameters = 5,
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
    void setBlockSize(int32_t frames) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    const char* getName() override { return "KLXExpander"; }
    float* getParameter(int32_t index) override;
    Ostra::CPropertyManager::IIDConverter* getIDConverter() override { return &expanderConverter_; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    // 46: the static row of a parameter; null outside 0..4.
    virtual const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // For inspection.
    const CSplitter& getSplitter() const { return splitter_; }
    const CMonoToStereo_Delay& getDelay() const { return delay_; }
    const libFX::DryWetMix& getMixPair() const { return mixPair_; }
    float getPostGainCurrent() const { return postGainCurrent_; }
    float getPostGainTarget() const { return postGainTarget_; }

protected:
    ~CKDR_StereoExpander() override;

private:
    void processChunk(float* const inputs[2], float* const outputs[2], int32_t frames, int32_t offset);

    IFXEditor* editor_ = nullptr;
    CMonoToStereo_Delay delay_;
    Ostra::CStereoBuffer widened_;
    Ostra::CStereoBuffer side_;
    Ostra::CStereoBuffer bands_;  // left: the mid low band, right: the mid high band
    Ostra::CStereoBuffer dry_;
    libFX::DryWetMix mixPair_;
    Expander_CInserFXPPIDConverter expanderConverter_;
    CSplitter splitter_;
    float splitFrequency_ = CSplitter::kDefaultFrequency;
    float mix_ = 1.0f;
    float postGainCurrent_ = 1.0f;
    float postGainTarget_ = 1.0f;
    float modulation_[kNumParameters][2] = {};
    Ostra::ParameterProperty* properties_[kNumParameters] = {};
};
