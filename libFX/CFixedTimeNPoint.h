#pragma once

#include "libFX/CNPointEnvelope.h"

namespace libFX {

// An n-point envelope whose whole length never exceeds a fixed number of milliseconds: the last
// points give way when the shape grows too long.
class CFixedTimeNPoint : public CNPointEnvelope {
public:
    CFixedTimeNPoint() = default;

    // Shortens the points from the last backwards (never the first of several), then updates.
    void updateAllPoints() override;

    double fixedLength = 1000.0;  // ms
};

}  // namespace libFX
