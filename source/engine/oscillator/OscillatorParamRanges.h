#pragma once

#include <cstdint>

// The plain range of an oscillator parameter, from the parameter table (0..1 outside it).
struct OscParamRange {
    float minimum;
    float maximum;
};

OscParamRange getOscillatorParamRange(int32_t parameter);
