#include "source/engine/oscillator/SmoothedModParam.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

const float kSharedZero = 0.0f;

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

void SmoothedModParam::resetWithoutGlide()
{
    current = loadRelaxed(*base);
    counter = 0;
}
