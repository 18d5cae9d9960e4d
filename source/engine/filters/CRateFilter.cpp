/*
 * Holds input samples under a phase accumulator whose step is shaken by smoothed random noise.
 * updateCoefficients turns the cutoff into the phase step, setResonance sets the depth and
 * smoothing of the jitter, and process adds both to the phase and takes a new sample when it
 * reaches 1.
 */
#include "source/engine/filters/CRateFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/os/OsProcessClock.h"
#include "source/modmatrix/CLFOGenerator.h"
#include "source/modmatrix/SharedRandomGenerator.h"

CRateFilter::CRateFilter() { sharedGenerator().ensureSeededFrom(os::processClockMs); }

SharedRandomGenerator& CRateFilter::sharedGenerator()
{
    static SharedRandomGenerator generator;
    return generator;
}

float CRateFilter::drawSharedRandom()
{
    SharedRandomGenerator& generator = sharedGenerator();
    const uint32_t state = generator.current();
    generator.step();
    return float(state >> 16) * kLFORandomScale;
}

void CRateFilter::setResonance(float r)
{
    jitterAmount_ = (r - 1.0f) / 9.0f;
    const double still = 1.0 - double(jitterAmount_);
    // Smoothing falls from 1 without jitter to 0.001 at full jitter; an amount of 0.5 gives about
    // 0.032, so deeper jitter wanders more slowly.
    jitterSmoothing_ = static_cast<float>(still * still * still * still * still * 0.999 + 0.001);
}

void CRateFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const float t = std::clamp(normalizedCutoff * semitonesToRatio(cutoffShift), 0.0f, 1.0f);
    holdRate_ = 44100.0f * t;
    const double u = 1.0 - double(t);
    // Gives 1 at t = 1 and 0.01 at t = 0; t = 0.5 gives about 0.072, a hold of some 14 samples.
    increment_ = (1.0 - 15.0 * u / (14.0 * u + 1.0)) * 0.99 + 0.01;
}

float CRateFilter::process(float x)
{
    const double draw = drawSharedRandom();
    jitter_ = static_cast<float>(jitter_ + ((2.0 * draw - 1.0) * 2.0 * jitterAmount_ * increment_ - jitter_) *
                                               double(jitterSmoothing_));
    double g = increment_ + jitter_ + phase_;
    if (g < 0.0) {
        g -= std::trunc(g);
        if (g < 0.0)
            g = 1.0 - g;
    }
    if (g >= 1.0) {
        held_ = x;
        // Keeping the fraction preserves the average rate: 1.04 leaves 0.04.
        phase_ = g - std::trunc(g);
        return x;
    }
    phase_ = g;
    return held_;
}

void CRateFilter::reset()
{
    jitter_ = 0.0f;
    held_ = 0.0f;
    phase_ = 2.0;
}
