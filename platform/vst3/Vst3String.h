#pragma once

#include <cstddef>

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// The texts of the protocol are UTF-16 fields of 128 units; the program's are UTF-8.

// UTF-8 into a field of 128 units, cut to 127 and terminated; null gives an empty field.
void copyToString128(String128 destination, const char* utf8);

// UTF-16 into a field of 128 units, cut to 127 and terminated.
void copyToString128(String128 destination, const TChar* text);

// The first 128 units at most of a UTF-16 text as UTF-8 into a buffer of capacity bytes, cut at
// a character boundary and terminated. Nothing is written for a capacity of 0.
void copyToUtf8(const TChar* text, char* destination, size_t capacity);

// A decimal floating-point number at the start of a UTF-16 text, after blanks, as a wide scan
// for a double reads it, always with '.' as the decimal point. False when there is none.
bool scanDouble(const TChar* text, double& value);

}  // namespace vst3
