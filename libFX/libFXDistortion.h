#pragma once

#include <cstdint>

#include "libFX/CFXBase.h"

namespace libFX {

// Settings and filter memories of the distortion block, handed to its shape functions.
struct DistortionShaperState {
    float amount = 0.0f;
    float outputGain = 0.0f;  // linear
    float mix = 0.3f;
    float asymmetry = 0.0f;
    float splitCoefficient = 0.0f;  // one-pole low cut
    float splitState[2] = {0.0f, 0.0f};
    float toneCoefficient = 1.0f;  // one-pole output smoothing
    float toneState[2] = {0.0f, 0.0f};
    float driveGain = 0.0f;
    float lowerLimit = 0.0f;
    float upperLimit = 0.0f;
    float makeupGain = 0.0f;
};

// Stereo distortion: a one-pole low cut, one of three shapes (table saturation with optional
// rectification, asymmetric hard clip, squared drive into asymmetric limits), a one-pole
// smoothing, the output gain and a dry/wet blend. The shape is chosen once per block.
class libFXDistortion : public CFXBase {
public:
    enum Parameter {
        kAmount = 0,
        kOutputGain,
        kMix,
        kLowCut,
        kShape,
        kAsymmetry,
        kSmoothing,
        kNumParameters
    };

    using ShapeFunction = void (*)(float** input, float** output, DistortionShaperState& state, int32_t frames);

    static constexpr int kTailLength = 10;
    static constexpr int kTableSize = 32001;

    libFXDistortion();

    void process(float** input, float** output, int32_t frames, double value) override;
    void setSampleRate(float rate) override;
    void setParameter(int32_t id, float value) override;
    int32_t reset() override;

    const DistortionShaperState& getShaper() const { return shaper; }
    ShapeFunction getShapeFunction() const { return shapeFunction; }

    static void shapeTableSaturate(float** input, float** output, DistortionShaperState& state, int32_t frames);
    static void shapeAsymmetricClip(float** input, float** output, DistortionShaperState& state, int32_t frames);
    static void shapeDriveClip(float** input, float** output, DistortionShaperState& state, int32_t frames);

    // The saturation curve 0.28 x (160 + |x|) / (1 + 159 |x| + x^2) over 0..1, shared by every
    // instance and built on first use.
    static const float* distortionCurveTable();

private:
    void updateLimits();

    DistortionShaperState shaper;
    ShapeFunction shapeFunction = &shapeTableSaturate;
};

}  // namespace libFX
