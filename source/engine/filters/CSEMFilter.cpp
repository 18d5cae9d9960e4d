/*
 * Solves a two-integrator state-variable filter without a delay in its feedback.
 * updateCoefficients derives the gains from cutoff and quality, so a new resonance takes effect at
 * the next update.
 */
#include "source/engine/filters/CSEMFilter.h"

#include <algorithm>
#include <cmath>

#include "source/engine/filters/TrapezoidalStage.h"

// Maps r = 1 to a quality of 0.5 and r = 10 to 25.
void CSEMFilter::setResonance(float r) { quality = (r - 1.0f) * 24.5f / 9.0f + 0.5f; }

void CSEMFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const double g = prewarpedGain(effectiveCutoff, sampleRate);
    const double R = 1.0 / (2.0 * double(quality));
    g_ = static_cast<float>(g);
    a0_ = static_cast<float>(1.0 / ((2.0 * R + g) * g + 1.0));
    dampingSum_ = static_cast<float>(g + 2.0 * R);
}

float CSEMFilter::process(float x)
{
    const float in = x + 1e-19f;
    // a0_ is the solved feedback loop, so the high-pass comes directly from the input and the two
    // old states.
    const float hp = (in - dampingSum_ * s1_ - s2_) * a0_;
    float w = g_ * hp;
    const float bp = s1_ + w;
    // Adding w twice in all is the trapezoidal state update.
    s1_ = bp + w;
    w = g_ * bp;
    const float lp = s2_ + w;
    s2_ = lp + w;
    switch (mode) {
    case 1:
        return lp;
    case 5:
        return hp;
    case 8:
        return bp;
    case 18:
        return 0.7f * hp + 0.30000001f * lp;
    default:
        return in;
    }
}

float CSEMFilter::getBalancedGain(float r)
{
    const double n = mode == 18 ? 7.0 : 11.0;
    return static_cast<float>(std::pow(10.0, -n * double(r) * 0.05));
}

float CSEMFilter::getResonanceCurve(float cutoffHz, float r)
{
    const float low = std::clamp(cutoffHz / 1000.0f, 0.0f, 1.0f);
    // At r = 1 this gives 0.425 at 250 Hz and 0.5 from 1 kHz up.
    return 0.5f * r * r * r * r * (0.3f * std::sqrt(low) + 0.7f);
}
