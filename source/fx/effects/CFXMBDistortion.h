#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/engine/filters/CMultibandSplitter.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/MultibandControls.h"
#include "source/fx/ParameterTableEffect.h"

// The "MB Distortion" insert effect: three bands from two crossovers, each band through its
// own soft clipper (clamped to +-1) and gain, the shaped sum mixed with the unshaped one.
// Bands can be muted and soloed; the two split frequencies stay a factor 1.4 apart.
class CFXMBDistortion : public ParameterTableEffect<15> {
public:
    enum Parameter : int32_t {
        kLowerSplit = MultibandControls::kLowerSplitId,
        kUpperSplit = MultibandControls::kUpperSplitId,
        kLevel1 = 2,
        kGain1 = 3,
        kLevel2 = 4,
        kGain2 = 5,
        kLevel3 = 6,
        kGain3 = 7,
        kMix = 8,
        kMute1 = 9,
        kMute2 = 10,
        kMute3 = 11,
        kSolo1 = 12,
        kSolo2 = 13,
        kSolo3 = 14,
        kNumParameters = kParameterCount,
    };

    static constexpr int32_t kNumBands = MultibandControls::kNumBands;

    struct BandShaper {
        float drive = 10.0f;   // P
        float blend = 0.0f;    // t
        float dry = 1.0f;      // 1 - t
        float makeUp = 1.0f;   // w
    };

    CFXMBDistortion();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override { return tailCounter_ < tailLength_; }
    // Reaches the crossovers only.
    void setSampleRate(float rate) override;
    void reset() override;
    const char* getName() override { return "MB Distortion"; }
    void loadInitialPreset() override;
    void setChunk(const void* data, int32_t size) override;

    // The curve of one band: (1 - t) x + t w (P + |x|) x / (x^2 + (P - 1)|x| + 1), within +-1.
    static float shape(const BandShaper& band, float x);

    // For inspection.
    const BandShaper& getBandShaper(int32_t band) const { return shapers_[band]; }
    bool isMuted(int32_t band) const { return switches_.mute[band]; }
    bool isSoloed(int32_t band) const { return switches_.solo[band]; }
    float getBandEnable(int32_t band) const { return switches_.gain[band]; }
    float getLowerSplit() const { return lowerCurrent_; }
    float getUpperSplit() const { return upperCurrent_; }
    CMultibandSplitter& getSplitter() { return splitter_; }

protected:
    ~CFXMBDistortion() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    float gainCurrent_[kNumBands] = {1.0f, 1.0f, 1.0f};
    float gainTarget_[kNumBands] = {1.0f, 1.0f, 1.0f};
    float mixCurrent_ = 0.0f;
    float mixTarget_ = 0.0f;
    MultibandControls::BandSwitches switches_;
    bool ready_ = false;
    // A saved state carries flags the logic once wrote; they are only stored.
    bool loadingState_ = false;
    float upperCurrent_ = 0.0f;
    float lowerCurrent_ = 0.0f;
    MultibandControls::SplitRanges ranges_;
    CMultibandSplitter splitter_;
    BandShaper shapers_[kNumBands];
};
