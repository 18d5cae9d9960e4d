#pragma once

#include <cstdint>

#include "libFX/CFXBase.h"

namespace libFX {

// Stereo lo-fi block: truncates samples to fewer amplitude levels, holds each taken sample for a
// fractional number of frames (a phase accumulator, optionally jittered by a smoothed noise)
// and blends the result with the input.
class libFXBitcrusher : public CFXBase {
public:
    enum Parameter { kBits = 0, kRate, kMix, kJitter, kJitterSpeed, kNumParameters };

    libFXBitcrusher();

    void process(float** input, float** output, int32_t frames, double value) override;
    void setSampleRate(float rate) override;
    void setParameter(int32_t id, float value) override;
    int32_t reset() override;

    float getLevels() const { return levels; }
    float getIncrement() const { return increment; }
    float getPhase() const { return phase; }
    float getRateFactor() const { return rateFactor; }

    // The noise generator that every instance shares, seeded by the first process of any.
    struct SharedNoise {
        uint32_t state;
        uint32_t multiplier;
    };
    static SharedNoise getSharedNoise();
    // Seeds it from a clock value of c milliseconds; the first process does this with the
    // process clock. Exposed so that tests can start from a known state.
    static void seedSharedNoise(uint32_t c);

private:
    void updateMapping();

    float bits = 1.0f;
    float rate = 1.0f;
    float mix = 1.0f;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
    float levels = 16002.0f;
    float levelStep = 1.0f / 16002.0f;
    float increment = 0.0f;
    float phase = 0.0f;
    float rateFactor = 1.0f;
    float jitter = 0.0f;
    float jitterState = 0.0f;
    float jitterSpeed = 0.0f;
};

}  // namespace libFX
