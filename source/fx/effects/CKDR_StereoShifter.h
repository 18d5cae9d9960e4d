#pragma once

#include <cstdint>

#include "framework/CStereoBuffer.h"
#include "framework/ParameterProperty.h"
#include "libFX/DryWetMix.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/CMonoToStereo_EQ.h"
#include "source/fx/CSplitter.h"


// The "KLXShifter" insert effect, a mono-to-stereo widener: the mid signal above the split
// frequency is spread into opposite-polarity left and right by the peaking filter bank and
// added back; the mid below the split frequency stays mono. The mix crossfades with the
// phase-matched dry signal. While the editor is open it also measures 12 octave-band levels
// for the editor's spectrum display.
class CKDR_StereoShifter : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    enum Parameter : int32_t {
        kBypass = 0,
        kSplitFrequency = 1,
        kMix = 2,
        kOrder = 3,
        kStartFrequency = 4,
        kEndFrequency = 5,
        kStartGain = 6,
        kEndGain = 7,
        kOverlap = 8,
        kNumParameters = 9,
    };

    // Octave-band levels of the input: a decimating tree of half-band all-pass pairs, one
    // level per octave from fs/4..fs/2 down, the absolute high halves summed per frame of
    // frameLength frames and smoothed into levels.
    struct BandAnalysis {
        static constexpr int32_t kSlots = 16;
        static constexpr int32_t kTreeLevels = 12;
        struct Channel {
            float s1[kSlots];
            float s2[kSlots];
            float t1[kSlots];
            float t2[kSlots];
            float previous[kSlots];
            float accumulator[kSlots];
            float level[kSlots];
        };
        int32_t bandCount;
        float scale;
        float offset;
        int32_t treeBase;
        int32_t frameCounter;
        int32_t frameLength;
        Channel channel[2];
    };

    CKDR_StereoShifter();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    const char* getName() override { return "KLXShifter"; }
    float* getParameter(int32_t index) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    // 46: the static row of a parameter; null outside 0..8.
    virtual const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    void parameterChanged(Ostra::ParameterProperty* property) override;

    void initAnalysis();
    void resetAnalysis();
    // Only read; runs on the audio thread while the editor is open.
    void analyseBlock(const float* const input[2], int32_t frames);
    // destination[i] = the louder channel's level of band i; returns the count written.
    int32_t getBandLevels(float* destination, int32_t n) const;

    // For inspection.
    const CSplitter& getSplitter() const { return splitter_; }
    const CMonoToStereo_EQ& getFilterBank() const { return eq_; }
    const libFX::DryWetMix& getMixPair() const { return mixPair_; }
    const BandAnalysis& getAnalysis() const { return analysis_; }

protected:
    ~CKDR_StereoShifter() override;

private:
    bool editorIsOpen() const;
    void processChunk(float* const inputs[2], float* const outputs[2], int32_t frames, int32_t offset);

    IFXEditor* editor_ = nullptr;
    CMonoToStereo_EQ eq_;
    Ostra::CStereoBuffer widened_;
    Ostra::CStereoBuffer side_;
    Ostra::CStereoBuffer bands_;  // left: the mid low band, right: the mid high band
    Ostra::CStereoBuffer dry_;
    libFX::DryWetMix mixPair_;
    CSplitter splitter_;
    float splitFrequency_ = CSplitter::kDefaultFrequency;
    float mix_ = 1.0f;
    float startFrequency_ = 0.0f;
    float endFrequency_ = 0.0f;
    bool constraintBusy_ = false;
    float modulation_[kNumParameters][2] = {};
    Ostra::ParameterProperty* properties_[kNumParameters] = {};
    BandAnalysis analysis_;
};
