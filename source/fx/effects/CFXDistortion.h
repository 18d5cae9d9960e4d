#pragma once

#include <cstdint>

#include "framework/ParameterProperty.h"
#include "libFX/libFXToolSampleRateConverter.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/ParameterTableEffect.h"

// The "Distortion" insert effect: a one-pole tone high-pass, optional oversampling, one of
// three shapers ("Digital", "Clip Dist.", "Logic"), a one-pole clip low-pass, post gain and a
// dry/wet blend whose wet share also fades out below level 0.1. Bypass is the host's.
class CFXDistortion : public ParameterTableEffect<8> {
public:
    enum Parameter : int32_t {
        kLevel = 0,
        kPostGain = 1,
        kMix = 2,
        kTone = 3,
        kAlgorithm = 4,
        kSymmetry = 5,
        kClipFilter = 6,
        kOversample = 7,
        kNumParameters = kParameterCount,
    };

    enum Algorithm : int32_t { kDigital = 0, kClipDist = 1, kLogic = 2 };

    static constexpr int32_t kTailFrames = 10;
    static constexpr int32_t kMaxConverterBlock = 128;
    static constexpr double kRate = 44100.0;
    static constexpr int32_t kTableSize = 32001;

    // What the shapers read.
    struct ShaperBlock {
        float level = 0.0f;
        float postGain = 0.0f;
        float mix = 0.3f;
        float symmetry = 0.0f;
        float drive = 0.0f;
        float lowerLimit = 0.0f;
        float upperLimit = 0.0f;
        float outputScale = 0.0f;
    };

    using Shaper = void (*)(float* const* input, float* const* output, const ShaperBlock& block, int32_t frames);

    CFXDistortion();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override { return tailCounter_ < tailLength_; }
    void reset() override;
    const char* getName() override { return "Distortion"; }

    // The static row of a parameter, for the editor; null outside the table.
    static const Ostra::EffectParameterRow* getParameterRow(int32_t index);
    // The process-wide curve of the "Digital" shaper, built once.
    static const float* getSharedTable();
    // The oversampling factor of a list value: 1, 2, 4 or 8.
    static int32_t oversamplingFactor(float value);

    // For inspection.
    const ShaperBlock& getShaperBlock() const { return shaper_; }
    Algorithm getAlgorithm() const;
    double getToneCoefficient() const { return toneCoefficient_; }
    double getClipCoefficient() const { return clipCoefficient_; }
    int32_t getOversamplingFactor() const { return factor_; }
    const libFX::CSampleRateConverter& getConverter() const { return converter_; }

protected:
    ~CFXDistortion() override;

private:
    void applyParameter(int32_t id, Ostra::ParameterProperty* property) override;
    void updateSymmetry();
    void updateCoefficients();
    void processPiece(float* const* inputs, float* const* outputs, int32_t frames);

    ShaperBlock shaper_;
    double toneFrequency_ = 0.0;
    double toneCoefficient_ = 0.0;
    double toneState_[2] = {0.0, 0.0};
    double clipFrequency_ = 0.0;
    double clipCoefficient_ = 1.0;
    double clipState_[2] = {0.0, 0.0};
    Shaper algorithm_;
    double rate_ = kRate;
    int32_t factor_ = 1;
    bool factorChanged_ = false;
    libFX::CSampleRateConverter converter_{4};
};
