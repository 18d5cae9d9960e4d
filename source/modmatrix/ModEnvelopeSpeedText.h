#pragma once

#include <cstdint>

class CQuorvelParam;

// The value a typed envelope speed stands for ("3", "x3", "1/4", "2,5"): the speed is snapped
// to the common factors and turned into the -1..1 speed value, handed as (w + 1) / 2 to the
// parameter's conversion from a normalised value. Without a parameter the normalised value
// itself is returned. Nothing is clamped: speeds beyond 1/10..10 leave 0..1.
float parseSpeedText(const char* text, CQuorvelParam* parameter);
// The speed factor a typed text names, before any snapping: its leading number (a comma for the
// point; above -1 up to 0 counts as 1, -n as 1/n), or with a slash the fraction "1/n" (1 without
// a number after the slash).
double typedSpeedFactor(const char* text);

// The speed text: "1/10" to "1/2" and "X2" to "X10" for the common factors, else two decimals.
// text holds at least 16 bytes.
void formatModEnvelopeSpeed(float speed, char* text);

// The entry at truncate(value + 0.02) of a "|"-separated list, into a buffer of
// kParamTextCapacity bytes; empty outside the list.
void writeListEntry(char* buffer, const char* list, float value);

// Display callbacks of the envelope parameters. The list texts take the entry at value + 0.02
// truncated, and stay empty outside the list; the speed text shows the -1..1 value's speed.
void formatSyncText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatTriggerModeText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatSpeedText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
