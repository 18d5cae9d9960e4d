#pragma once

#include <cstdint>

namespace libFX {

// A mono second-order low- or high-pass in single precision (direct form II) whose coefficient
// changes never click: the block after a change runs the old and the new filter side by side and
// crossfades between them over its first 40 samples. The sample-rate converter uses the same
// record as its anti-alias low-pass through designLowPass and processAntiAlias.
class CBiQuad_32 {
public:
    virtual ~CBiQuad_32() = default;

    static constexpr int32_t kFadeSpan = 40;  // samples of a crossfade, the old filter's included
    static constexpr int32_t kOldLead = 10;   // samples of the old filter before the blend starts

    void setSampleRate(float rate);
    // Damping is 1 / Q. Frequencies above 0.499 of the sample rate are designed there.
    void setLowPass(float frequency, float damping);
    void setHighPass(float frequency, float damping);
    // Clears the histories of both filters and the scratch; coefficients and a pending fade stay.
    void reset();
    // Input and output may be the same buffer. A pending change fades in over this block.
    void process(const float* input, float* output, int32_t count);

    // The converter's anti-alias filter: a low-pass with Q = 1.25 at `cutoff` Hz for a filter
    // running at `rate` Hz, applied at once (no crossfade).
    void designLowPass(float rate, float cutoff);
    // In place allowed. Adds 1e-19 in the recursion against denormals; ignores a pending fade.
    void processAntiAlias(const float* input, float* output, int32_t frames);
    void resetState();

    float w1 = 0.0f;
    float w2 = 0.0f;
    float inverseRate = 1.0f / 44100.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    // The feedback coefficients as they are added: w = x + minusA1 w1 + minusA2 w2.
    float minusA1 = 0.0f;
    float minusA2 = 0.0f;
    int32_t changePending = 0;
    float scratch[kFadeSpan] = {};
    float oldB0 = 0.0f;
    float oldB1 = 0.0f;
    float oldB2 = 0.0f;
    float oldMinusA1 = 0.0f;
    float oldMinusA2 = 0.0f;
    float oldW1 = 0.0f;
    float oldW2 = 0.0f;

private:
    void keepOldSet();
    void design(float frequency, float damping, bool highPass);
};

}  // namespace libFX
