#pragma once

#include "source/engine/filters/CBasicFilter.h"

// A single zero-delay-feedback one-pole stage: low-pass, or high-pass in mode 4. The engine's
// output stage also runs it directly as a DC blocker.
class CVAOnePoleFilter : public CBasicFilter {
public:
    static constexpr int32_t kModeHighPass = 4;

    CVAOnePoleFilter() { mode = 0; }

    float process(float in) override;
    void reset() override { z_ = 0.0f; }
    void updateCoefficients() override;

private:
    float G_ = 1.0f;
    float z_ = 0.0f;
};
