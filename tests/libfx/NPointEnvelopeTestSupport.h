#pragma once

// Builders for the n-point envelope tests.

#include <initializer_list>

#include "libFX/CNPointEnvelope.h"

namespace libfxtest {

struct PointSpec {
    double timeMs;
    float level;
    float curve = 0.0f;
};

inline libFX::NPoint makePoint(double timeMs, float level, float curve = 0.0f)
{
    libFX::NPoint point;
    point.timeMs = timeMs;
    point.level = level;
    point.curve = curve;
    return point;
}

// Appends the points as a preset loader does, then sets the mode and loop points.
inline void fillEnvelope(libFX::CNPointEnvelope& envelope, std::initializer_list<PointSpec> points,
                         float startLevel = 0.0f, int32_t mode = 0, int32_t loopStart = -1, int32_t loopEnd = -1)
{
    envelope.clearPoints();
    for (const PointSpec& p : points)
        envelope.insertPoint(-1, makePoint(p.timeMs, p.level, p.curve));
    envelope.startLevel = startLevel;
    envelope.updateAllPoints();
    envelope.setLoopStartPoint(loopStart);
    envelope.setLoopEndPoint(loopEnd);
    envelope.setMode(mode);
    envelope.updateAllPoints();
}

}  // namespace libfxtest
