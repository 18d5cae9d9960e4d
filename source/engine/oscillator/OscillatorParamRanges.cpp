#include "source/engine/oscillator/OscillatorParamRanges.h"

OscParamRange getOscillatorParamRange(int32_t parameter)
{
    if (parameter == 0 || parameter == 71 || (parameter >= 65 && parameter <= 68))
        return {0.0f, 2.0f};
    if (parameter == 1)
        return {-96.0f, 12.0f};
    if (parameter == 2 || (parameter >= 61 && parameter <= 64))
        return {-1.0f, 1.0f};
    return {0.0f, 1.0f};
}
