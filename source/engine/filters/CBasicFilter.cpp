/*
 * Derives the limited, key-shifted cutoff that filter models design from.
 */
#include "source/engine/filters/CBasicFilter.h"

#include <algorithm>
#include <cmath>

float semitonesToRatio(float semitones)
{
    if (semitones == 0.0f)
        return 1.0f;
    return static_cast<float>(std::pow(2.0, double(semitones) / 12.0));
}

void CBasicFilter::updateCoefficients()
{
    // Virtual: the model's override runs here, before effectiveCutoff is updated.
    setResonance(resonance);
    const float f = semitonesToRatio(cutoffShift) * cutoff;
    // For example, 15000 Hz shifted by 12 semitones gives 30000, limited to 22000.
    const double limited = f <= kMinCutoffHz ? double(kMinCutoffHz) : std::min(double(f), double(kMaxCutoffHz));
    effectiveCutoff = static_cast<float>(limited);
}
