#include "source/engine/filters/CVAOnePoleFilter.h"

#include "source/engine/filters/TrapezoidalStage.h"

float CVAOnePoleFilter::process(float in)
{
    const float w = (in - z_) * G_;
    const float lp = z_ + w;
    z_ = lp + w + 1e-19f;
    return mode == kModeHighPass ? in - lp : lp;
}

void CVAOnePoleFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const double g = prewarpedGain(effectiveCutoff, sampleRate);
    G_ = static_cast<float>(g / (1.0 + g));
}
