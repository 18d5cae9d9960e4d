#include "libFX/CSampleHoldDecimator.h"

namespace libFX {

void CSampleHoldDecimator::setResolution(float x)
{
    resolutionAmount = x;
    const float u = 1.0f - x;
    levels = (1.0f - u * 501.0f / (500.0f * u + 1.0f)) * 16000.0f + 2.0f;
    step = 1.0f / levels;
}

void CSampleHoldDecimator::setRate(float x)
{
    const float r = 0.97f * x + 0.03f;
    rateAmount = r;
    const float u = 1.0f - r;
    phaseIncrement = (1.0f - u * 15.0f / (14.0f * u + 1.0f)) * 0.99f + 0.01f;
}

void CSampleHoldDecimator::reset()
{
    heldLeft = 0.0f;
    heldRight = 0.0f;
    phase = 0.0f;
}

}  // namespace libFX
