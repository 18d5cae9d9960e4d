#pragma once

#include <cstdint>

#include "libFX/CBiquadSection.h"
#include "libFX/CFXBase.h"
#include "libFX/libFXToolSampleRateConverter.h"

namespace libFX {

// Stereo fuzz: two peaking equaliser sections colour the input, which is driven into a hard
// clipper (gain 1 + drive, limited to +-1), scaled by the output level and a compensation that
// falls as the drive control rises, and blended with the dry input. The clipper runs oversampled
// through a four-channel converter that carries the dry input along, so dry and wet stay aligned.
class libFXFuzzbox : public CFXBase {
public:
    enum Parameter {
        kMix = 0,
        kDrive,
        kEq1Frequency,
        kEq1Gain,
        kEq2Frequency,
        kEq2Gain,
        kLevel,
        kOversampling,
        kNumParameters
    };

    static constexpr int32_t kMaxFactor = 16;
    static constexpr float kEqQ = 0.9f;

    libFXFuzzbox();
    ~libFXFuzzbox() override = default;

    // Input and output must be distinct; above factor 1 the input pair is overwritten with the
    // delayed dry signal.
    void process(float** input, float** output, int32_t frames, double value) override;
    void setSampleRate(float rate) override;
    void setParameter(int32_t id, float value) override;
    int32_t reset() override;

    int32_t getFactor() const { return factor; }
    int32_t getEqInterval() const { return eqInterval; }
    bool isRebuildPending() const { return rebuildPending; }
    float getMixCurrent() const { return mixCurrent; }
    float getDriveCurrent() const { return driveCurrent; }
    float getLevelCurrent() const { return levelCurrent; }
    const CBiquadSection& getEq(int index) const { return eq[index]; }
    const CSampleRateConverter& getConverter() const { return converter; }

    // Position of the caller's drive control, 0..1: the wet output is scaled by 1 - 0.5 x this.
    float driveNormalised = 0.0f;

private:
    void equaliseFrame(float& left, float& right);
    float clip(float e) const;

    float mixCurrent = 0.0f;
    float mixTarget = 0.0f;
    float driveCurrent = 0.0f;
    float driveTarget = 0.0f;
    float levelCurrent = 1.0f;
    float levelTarget = 1.0f;
    float eqFrequencyCurrent[2] = {0.0f, 0.0f};
    float eqFrequencyTarget[2] = {0.0f, 0.0f};
    float eqGainCurrent[2] = {0.0f, 0.0f};
    float eqGainTarget[2] = {0.0f, 0.0f};
    CBiquadSection eq[2];
    int32_t eqInterval = 44;
    int32_t eqCounter = 0;
    bool rebuildPending = true;
    int32_t factor = 8;
    CSampleRateConverter converter{4};
};

}  // namespace libFX
