/*
 * Prints 12.34 as "12.3"; the buffer must hold kParameterTextCapacity bytes, terminator included.
 */
#include "source/fx/DegreesValueText.h"

#include <cstdio>

#include "framework/ParameterDisplayText.h"

void degreesValueText(float value, char* text, bool withUnit)
{
    if (!text)
        return;
    std::snprintf(text, Ostra::kParameterTextCapacity, withUnit ? "%.1f\xC2\xB0" : "%.1f", double(value));
}
