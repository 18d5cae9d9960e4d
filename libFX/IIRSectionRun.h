#pragma once

#include "source/engine/filters/CIIRCascade.h"

namespace libFX {

// Small loops that run the active sections of a cascade on one sample, in double precision with
// the 1e-19 denormal guard. The state arrays are passed so that either channel of a
// CIIRCascadeEx can be run.

// Direct form I, adding the guard to every section's output.
inline double runDirectForm1(const CIIRCascade& cascade, double x, double* x1, double* x2, double* y1, double* y2)
{
    const int sections = cascade.getActiveSections();
    for (int j = 0; j < sections; ++j) {
        const double y = cascade.b0[j] * x + cascade.b1[j] * x1[j] + cascade.b2[j] * x2[j] - cascade.a1[j] * y1[j] -
                         cascade.a2[j] * y2[j] + 1e-19;
        x2[j] = x1[j];
        x1[j] = x;
        y2[j] = y1[j];
        y1[j] = y;
        x = y;
    }
    return x;
}

inline double runDirectForm1(CIIRCascade& cascade, double x)
{
    return runDirectForm1(cascade, x, cascade.x1, cascade.x2, cascade.y1, cascade.y2);
}

// Canonical form (two delays per section, kept in s1 and s2); no active section yields 0.
inline float runCanonical(const CIIRCascade& cascade, float input, double* s1, double* s2)
{
    const int sections = cascade.getActiveSections();
    if (sections <= 0)
        return 0.0f;
    double v = double(input) + 1e-19;
    for (int j = 0; j < sections; ++j) {
        const double w = v - cascade.a1[j] * s1[j] - cascade.a2[j] * s2[j];
        v = cascade.b0[j] * w + cascade.b1[j] * s1[j] + cascade.b2[j] * s2[j];
        s2[j] = s1[j];
        s1[j] = w;
    }
    return float(v);
}

}  // namespace libFX
