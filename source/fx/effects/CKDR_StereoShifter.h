#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/fx/CMonoToStereo_EQ.h"
#include "source/fx/effects/StereoWidenerEffect.h"

// The "KLXShifter" insert effect, a mono-to-stereo widener: the mid signal above the split
// frequency is spread into opposite-polarity left and right by the peaking filter bank and
// added back; the mid below the split frequency stays mono. The mix crossfades with the
// phase-matched dry signal. While the editor is open it also measures 12 octave-band levels
// for the editor's spectrum display.
class CKDR_StereoShifter : public StereoWidenerEffect<9> {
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
        kNumParameters = kParameterCount,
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
    void reset() override;
    const char* getName() override { return "KLXShifter"; }
    // 46: the static row of a parameter; null outside 0..8.
    virtual const Ostra::EffectParameterRow* getParameterRow(int32_t index);

    void initAnalysis();
    void resetAnalysis();
    // Only read; runs on the audio thread while the editor is open.
    void analyseBlock(const float* const input[2], int32_t frames);
    // destination[i] = the louder channel's level of band i; returns the count written.
    int32_t getBandLevels(float* destination, int32_t n) const;

    // For inspection.
    const CMonoToStereo_EQ& getFilterBank() const { return eq_; }
    const BandAnalysis& getAnalysis() const { return analysis_; }

protected:
    ~CKDR_StereoShifter() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    bool editorIsOpen() const;
    void widen(const float* high, float* const widened[2], int32_t frames) override;

    CMonoToStereo_EQ eq_;
    float splitFrequency_ = CSplitter::kDefaultFrequency;
    float mix_ = 1.0f;
    float startFrequency_ = 0.0f;
    float endFrequency_ = 0.0f;
    bool constraintBusy_ = false;
    BandAnalysis analysis_;
};
