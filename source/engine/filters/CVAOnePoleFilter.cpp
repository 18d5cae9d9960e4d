#include "source/engine/filters/CVAOnePoleFilter.h"

#include "source/engine/filters/TrapezoidalStage.h"

void CVAOnePoleFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const double g = prewarpedGain(effectiveCutoff, sampleRate);
    G_ = static_cast<float>(g / (1.0 + g));
}
