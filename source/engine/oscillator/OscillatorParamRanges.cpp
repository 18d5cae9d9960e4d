/*
 * Looks up a parameter's range in OscillatorParameterTable, whose rows hold their values once
 * fillTable has run at start-up.
 */
#include "source/engine/oscillator/OscillatorParamRanges.h"

#include "source/engine/oscillator/OscillatorParameterTable.h"

OscParamRange getOscillatorParamRange(int32_t parameter)
{
    if (parameter < 0 || parameter >= kNumOscillatorParameters)
        return {0.0f, 1.0f};
    const param_descriptor_t& row = OscillatorParameterTable[parameter];
    return {row.minValue, row.maxValue};
}
