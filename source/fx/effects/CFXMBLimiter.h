#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "source/engine/filters/CMultibandSplitter.h"
#include "source/fx/CLimiterCore.h"
#include "source/fx/MultibandControls.h"
#include "source/fx/ParameterTableEffect.h"

// The "MB Limiter" insert effect: three bands from two crossovers, each limited by its own
// look-ahead limiter with pre-gain, threshold, release and post-gain, summed again; one mix for
// all bands. Bands can be muted and soloed; the two split frequencies stay a factor 1.4 apart.
// Every band is delayed by the limiters' 110-frame look-ahead.
class CFXMBLimiter : public ParameterTableEffect<21> {
public:
    enum Parameter : int32_t {
        kLowerSplit = MultibandControls::kLowerSplitId,
        kUpperSplit = MultibandControls::kUpperSplitId,
        kPreGain1 = 2,
        kRelease1 = 5,
        kPostGain1 = 8,
        kThreshold1 = 11,
        kMix = 14,
        kMute1 = 15,
        kSolo1 = 18,
        kNumParameters = kParameterCount,
    };

    static constexpr int32_t kNumBands = MultibandControls::kNumBands;
    // One block's band signals; longer calls run in slices of this.
    static constexpr int32_t kBandFrames = 256;
    // The cores run at the engine's fixed internal rate.
    static constexpr float kCoreRate = 44100.0f;

    struct Band {
        CLimiterCore core;
        float gain = 1.0f;  // reached by the last block's ramp
    };

    CFXMBLimiter();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // Reaches the crossovers only.
    void setSampleRate(float rate) override;
    // The cores' look-ahead: every band comes out that much later.
    int32_t getLatency() override;
    void reset() override;
    const char* getName() override { return "MB Limiter"; }
    void loadInitialPreset() override;
    void setChunk(const void* data, int32_t size) override;

    // The band's gain reduction (1 when it does not limit) for the editor's meters; null
    // outside 0..2.
    const float* getBand(int32_t band) const;

    // For inspection.
    const Band& getBandRecord(int32_t band) const { return bands_[band]; }
    bool isMuted(int32_t band) const { return switches_.mute[band]; }
    bool isSoloed(int32_t band) const { return switches_.solo[band]; }
    // 0 while muted, else 1.
    float getMuteGain(int32_t band) const { return switches_.gain[band]; }
    float getLowerSplit() const { return lowerCurrent_; }
    float getUpperSplit() const { return upperCurrent_; }
    float getLowerSplitTarget() const { return ranges_.lowerTarget; }
    CMultibandSplitter& getSplitter() { return splitter_; }

protected:
    ~CFXMBLimiter() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    void processSlice(float** inputs, float** outputs, int32_t offset, int32_t frames, int32_t total);

    bool ready_ = false;
    float upperCurrent_ = 0.0f;
    float lowerCurrent_ = 0.0f;
    // Locked (the range lock) while a preset or a chunk loads.
    MultibandControls::SplitRanges ranges_;
    // A stored state carries switches the logic once wrote; while it loads they are only stored.
    bool loadingState_ = false;
    CMultibandSplitter splitter_;
    Band bands_[kNumBands];
    MultibandControls::BandSwitches switches_;
    float bandBuffers_[2 * kNumBands][kBandFrames] = {};
    // Where each band's ramp starts in the current call.
    float rampStart_[kNumBands] = {1.0f, 1.0f, 1.0f};
};
