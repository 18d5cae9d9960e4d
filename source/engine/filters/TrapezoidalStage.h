#pragma once

#include <cmath>

// The prewarped integrator gain g = tan(pi * cutoff / rate) shared by the zero-delay-feedback
// models, in double precision.
inline double prewarpedGain(float cutoffHz, float sampleRate)
{
    return std::tan(M_PI * double(cutoffHz) / double(sampleRate));
}

// One trapezoidal one-pole step: w = (v - z) * G, lp = z + w, z = lp + w. Returns lp.
inline float trapezoidalStep(float v, float& z, float G)
{
    const float w = (v - z) * G;
    const float lp = z + w;
    z = lp + w;
    return lp;
}
