#pragma once

#include <cmath>

// The output range of a modulator whose offset is x in -1..1: with h = x / 2, the top level is
// 1 - |h| + h and the bottom level h - (1 - |h|). Offset 0 gives -1..1, 1 gives 0..1, -1 gives -1..0.
inline void splitBalance(float x, float* top, float* bottom)
{
    const float h = x / 2.0f;
    const float a = 1.0f - std::fabs(h);
    if (top)
        *top = a + h;
    if (bottom)
        *bottom = h - a;
}
