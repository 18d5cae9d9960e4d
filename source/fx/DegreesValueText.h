#pragma once

// Value text of an LFO phase parameter: the degrees with one decimal, "°" (UTF-8) with the unit.
// Writes nothing when text is null.
void degreesValueText(float value, char* text, bool withUnit);
