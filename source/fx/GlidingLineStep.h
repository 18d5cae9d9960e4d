#pragma once

#include <algorithm>

#include "libFX/CDelayLine.h"

// One step of a short line whose read distance glides: the smoothed delay moves 0.005 of the way
// to min(limit, target) per sample (worked out in double, kept as float), then the line reads at
// that distance before it stores the input. The effective delay is the smoothed delay + 1.
inline float glidingLineStep(DSP::DELAY::CDelayLine& line, double target, double limit, float input)
{
    const double d = line.currentDelay;
    line.currentDelay = float(d + 1e-19 + (std::min(limit, target) - d) * 0.005);
    return line.step(input, line.currentDelay);
}
