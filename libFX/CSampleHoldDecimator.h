#pragma once

#include <cmath>

namespace libFX {

// Lo-fi stage: truncates a signal to a number of levels and holds it for a fraction of a period
// driven by a phase accumulator, which lowers its effective sample rate.
class CSampleHoldDecimator {
public:
    CSampleHoldDecimator() = default;

    // x in 0..1: 1 leaves the resolution untouched, 0 leaves 2 levels per unit.
    void setResolution(float x);
    // x in 0..1: 1 takes a new value every sample, 0 about every 83 samples.
    void setRate(float x);

    void processSample(float& sample)
    {
        sample = quantise(sample);
        const float p = phase + phaseIncrement;
        if (p >= 1.0f) {
            heldLeft = sample;
            phase = p - std::floor(p);
        } else {
            phase = p;
            sample = heldLeft;
        }
    }

    // Both channels share one phase, so they are sampled at the same instants.
    void processStereo(float& left, float& right)
    {
        left = quantise(left);
        right = quantise(right);
        const float p = phase + phaseIncrement;
        if (p >= 1.0f) {
            heldLeft = left;
            heldRight = right;
            phase = p - std::floor(p);
        } else {
            phase = p;
            left = heldLeft;
            right = heldRight;
        }
    }

    void reset();

    float getLevels() const { return levels; }
    float getPhaseIncrement() const { return phaseIncrement; }

private:
    // Truncation toward zero, so small signals of either sign fall to 0 alike.
    float quantise(float x) const
    {
        if (resolutionAmount >= 1.0f)
            return x;
        const float q = x * levels;
        return std::trunc(q) * step;
    }

    float resolutionAmount = 1.0f;
    float rateAmount = 1.0f;
    float levels = 0.0f;
    float step = 0.0f;
    float phaseIncrement = 0.0f;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
    float phase = 0.0f;
};

}  // namespace libFX
