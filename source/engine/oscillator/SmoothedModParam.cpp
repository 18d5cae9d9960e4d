#include "source/engine/oscillator/SmoothedModParam.h"
#include "source/modmatrix/ModRelaxed.h"

#include <cmath>

namespace {

const float kSharedZero = 0.0f;

constexpr uint16_t kSnapSteps = 400;
constexpr float kSnapDistance = 1e-5f;

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

}  // namespace

void SmoothedModParam::unbind()
{
    current = 0.0f;
    base = modA = modB = &kSharedZero;
    minimum = 0.0f;
    maximum = 1.0f;
    step = 0.0f;
    counter = 0;
}

void SmoothedModParam::bind(const float* baseValue, const float* a, const float* b, float min, float max,
                            float glideStep)
{
    base = baseValue ? baseValue : &kSharedZero;
    modA = a ? a : &kSharedZero;
    modB = b ? b : &kSharedZero;
    minimum = min;
    maximum = max;
    step = glideStep;
    current = *base;
    counter = 0;
}

void SmoothedModParam::advance()
{
    // The 1e-19 keeps the glide out of denormal numbers.
    current = current + 1e-19f + (loadRelaxed(*base) - current) * step;
    if (++counter > kSnapSteps) {
        if (std::fabs(*base - current) < kSnapDistance)
            current = *base;
        counter = 0;
    }
}

float SmoothedModParam::value() const
{
    const float a = *modA;
    const float m = a > 0.0f ? current + (1.0f - current) * a : current + a * current;
    return minimum + clamp01(m + *modB) * (maximum - minimum);
}

void SmoothedModParam::resetWithoutGlide()
{
    current = loadRelaxed(*base);
    counter = 0;
}
