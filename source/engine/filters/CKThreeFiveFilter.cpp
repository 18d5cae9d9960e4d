/*
 * Runs a resonant filter with a feedback loop solved without a unit delay, as a low-pass in mode 1
 * and a high-pass otherwise. Both modes share the same stage states but weight them with different
 * betas, so the coefficients must be updated after a mode change before processing.
 */
#include "source/engine/filters/CKThreeFiveFilter.h"

#include <algorithm>
#include <cmath>

#include "source/engine/filters/TrapezoidalStage.h"

void CKThreeFiveFilter::setResonance(float r)
{
    // Maps r from 1..10 to k from 0.01..2; alpha0_ and the betas keep the old k until
    // updateCoefficients runs.
    k_ = (r - 1.0f) * 1.99f / 9.0f + 0.01f;
    inverseK_ = k_ > 0.0f ? 1.0f / k_ : 1.0f;
}

void CKThreeFiveFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const double g = prewarpedGain(effectiveCutoff, sampleRate);
    const double G = g / (1.0 + g);
    const double k = k_;
    for (Stage& stage : stages_)
        stage.G = static_cast<float>(G);
    // The denominator is 1 - k·G·(1 - G). G·(1 - G) peaks at 1/4 when g = 1, so k = 2 gives at
    // most alpha0_ = 2.
    alpha0_ = static_cast<float>(1.0 / ((G * G - G) * k + 1.0));
    if (mode == 1) {
        stages_[0].beta = 0.0f;
        stages_[1].beta = static_cast<float>((k - G * k) / (1.0 + g));
        stages_[2].beta = static_cast<float>(-1.0 / (1.0 + g));
        stages_[3].beta = 0.0f;
    } else {
        stages_[0].beta = static_cast<float>(1.0 / (1.0 + g));
        stages_[1].beta = 0.0f;
        stages_[2].beta = 0.0f;
        stages_[3].beta = static_cast<float>(-G / (1.0 + g));
    }
}

float CKThreeFiveFilter::process(float x)
{
    Stage& s1 = stages_[0];
    Stage& s2 = stages_[1];
    Stage& s3 = stages_[2];
    Stage& s4 = stages_[3];
    if (mode == 1) {
        const float lp1 = trapezoidalStep(x, s1.z, s1.G);
        // Solves the loop input from the states of the previous sample, so it must come before
        // stages 2 and 3 move them.
        const float u = alpha0_ * (lp1 + s3.beta * s3.z + s2.beta * s2.z);
        const float y = k_ * trapezoidalStep(u, s2.z, s2.G);
        // The feedback high-pass only moves its state.
        const float w3 = (y - s3.z) * s3.G;
        s3.z = s3.z + 2.0f * w3;
        // Divides out the loop gain k so that it does not scale the output.
        return y * inverseK_;
    }
    const float lp3 = trapezoidalStep(x, s3.z, s3.G);
    const float hp1 = x - lp3;
    const float y = k_ * (s4.beta * s4.z + s1.beta * s1.z + alpha0_ * hp1);
    const float lp4 = trapezoidalStep(y, s4.z, s4.G);
    const float w1 = (y - lp4 - s1.z) * s1.G;
    s1.z = s1.z + 2.0f * w1;
    return y * inverseK_;
}

void CKThreeFiveFilter::reset()
{
    for (Stage& stage : stages_)
        stage.z = 0.0f;
}

float CKThreeFiveFilter::getResonanceCurve(float cutoffHz, float r)
{
    const float low = std::clamp(cutoffHz / 1000.0f, 0.0f, 1.0f);
    // At 250 Hz and r = 4 this is 2 · (0.3 · 0.5 + 0.7) = 1.7; from 1 kHz up it is sqrt(r).
    return std::sqrt(r) * (0.3f * std::sqrt(low) + 0.7f);
}
