#pragma once

// Texts of parameter properties: format flags, the capacity of the buffers they are written to,
// and the readouts that editors print ("Gain: +0.00dB / Pan: Center").

#include <cstdint>

#include "framework/ParameterProperty.h"

namespace Ostra {

// Flags of ParameterProperty::formatValue; combinable.
enum ParameterTextFlags : int32_t {
    kTextWithUnit = 1,       // the unit text right after the number
    kTextWithName = 2,       // the name and ": " before the value
    kTextWholeNumbers = 4,   // the formats without decimals
};

// Every display-text buffer holds at least this many bytes. The owner's text buffer of unit
// kind 11 (the property's userData) must hold as many: copies into and out of it stop there.
constexpr int kParameterTextCapacity = 256;

// The property's current value; nothing is written for a null property.
void formatParameterValue(ParameterProperty* property, char* out, bool omitName, bool withUnit, bool withDecimals);

// The text's leading decimal number, as the C library reads it in the "C" convention, but
// decimal only: "inf", "nan" and hexadecimal forms are not numbers here. 0 when there is none;
// an overflowing exponent gives an infinity.
double leadingNumber(const char* text);

// "first / second", each with name and unit; either property may be null.
void formatParameterReadout(ParameterProperty* first, ParameterProperty* second, char* out);

}  // namespace Ostra
