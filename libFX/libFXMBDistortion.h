#pragma once

#include <cstdint>

#include "libFX/CFXBase.h"
#include "source/engine/filters/CMultibandSplitter.h"

namespace libFX {

// Coefficients of one band's saturation curve
// y(x) = (1 - b) x + b c x (a + |x|) / (1 + (a - 1) |x| + x^2).
struct MBDistortionBand {
    float knee = 0.0f;          // a
    float blend = 1.0f;         // b
    float dryWeight = 0.0f;     // 1 - b
    float compensation = 0.0f;  // c
};

// Stereo three-band saturator: two cascaded 12 dB/octave crossovers split each channel into bands
// that sum to an all-pass of the input; every band is switched, bent by its own curve, limited to
// +-1 and scaled, and the sum is blended with the recombined dry signal. Mix, crossovers and band
// gains glide per sample. Driven through processStereo; the virtual process does nothing.
class libFXMBDistortion : public CFXBase {
public:
    enum Parameter {
        kMix = 0,
        kLowSplit = 1,
        kHighSplit = 2,
        kSoloLow = 3,
        kMuteLow = 6,
        kDriveLow = 9,
        kGainLow = 12,
        kNumParameters = 15
    };
    enum Band { kLow = 0, kMid, kHigh, kNumBands };

    static constexpr double kGlide = 0.007;

    libFXMBDistortion();
    ~libFXMBDistortion() override = default;

    void process(float** input, float** output, int32_t frames, double value) override;
    // In place is allowed. With both pointers of dry set, the recombined dry signal goes there too.
    void processStereo(float** input, float** output, int32_t frames, double value, float** dry = nullptr);
    void setSampleRate(float rate) override;
    void setParameter(int32_t id, float value) override;
    int32_t reset() override;

    float getMixCurrent() const { return mixCurrent; }
    float getLowSplitCurrent() const { return lowSplitCurrent; }
    float getHighSplitCurrent() const { return highSplitCurrent; }
    float getBandGainCurrent(int band) const { return bandGainCurrent[band]; }
    bool isSoloed(int band) const { return bandSolo[band] != 0; }
    bool isMuted(int band) const { return bandMute[band] != 0; }
    float getBandEnable(int band) const { return bandEnable[band]; }
    const MBDistortionBand& getBand(int band) const { return bands[band]; }
    CMultibandSplitter& getSplitter() { return splitter; }

    // The curve of one band at x.
    static float bandCurve(const MBDistortionBand& band, float x);

private:
    void updateBandCurve(int band);
    void updateBandSwitches(int band, bool solo, bool on);
    void glide(float& current, float target) const;
    void designCrossover(float frequency, int stage);
    float splitChannel(int channel, float x, float* bandsOut);

    float mixCurrent = 1.0f;
    float lowSplitCurrent = 0.0f;
    float highSplitCurrent = 0.0f;
    uint8_t bandSolo[kNumBands] = {0, 0, 0};
    uint8_t bandMute[kNumBands] = {0, 0, 0};
    float bandDrive[kNumBands] = {0.0f, 0.0f, 0.0f};
    float bandGainCurrent[kNumBands] = {0.0f, 0.0f, 0.0f};
    float mixTarget = 0.0f;
    float lowSplitTarget = 0.0f;
    float highSplitTarget = 0.0f;
    float bandEnable[kNumBands] = {0.0f, 0.0f, 0.0f};
    float bandGainTarget[kNumBands] = {0.0f, 0.0f, 0.0f};
    CMultibandSplitter splitter;
    MBDistortionBand bands[kNumBands];
};

}  // namespace libFX
