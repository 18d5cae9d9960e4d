#pragma once

#include <cstdint>

// The plain range of an oscillator parameter, as far as the per-voice glides need it: rows 0
// (Volume), 1 (Gain), 2 (Pan), 61-64 (chord pans), 65-68 (chord volumes) and 71 (sub
// oscillator volume). Other rows read 0..1 until the full parameter table joins.
struct OscParamRange {
    float minimum;
    float maximum;
};

OscParamRange getOscillatorParamRange(int32_t parameter);
