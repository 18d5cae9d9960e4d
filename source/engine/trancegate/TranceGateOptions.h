#pragma once

#include <cstdint>

class CQuorvelParam;

// The trance gate's option lists as the editor's pull-downs and the settings blob name them, and
// the display texts of its speed, mode, delay and fade parameters.

// "MONO", "STEREO".
const char* const* getTGChannelModeNames();
int32_t getTGChannelModeCount();
// The 24 step lengths, "1/128" .. "1/1D".
const char* const* getTGSpeedNames();
int32_t getTGSpeedCount();
// The 9 start delays, "Off" .. "4/1".
const char* const* getTGLengthNames();
int32_t returnNine();
// The 17 fades, "Off", "IN 1/16" .. "OUT 4/1".
const char* const* getTGFadeNames();
int32_t returnSeventeen();

// "%.2f%%" of 100 x value, for the editor's step hints; the buffer holds at least 32 bytes.
void formatPercentValue(char* buffer, float value);

// Display callbacks of the parameter table (plain values; buffers of kParamTextCapacity bytes).
// Speed and delay: the option at (int)(value + 0.01), empty outside the list.
void formatTGSpeed(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
// "Mono" below 0.5, else "Stereo".
void formatTGMode(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
void formatTGDelay(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
// "Off", "in 1/16" .. "in 4/1", "out 1/16" .. "out 4/1", by (int)(value + 0.01) mod 17.
void formatTGFade(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);

// The option's index in its list by exact, case-sensitive comparison of at most maxLength
// characters of name; -1 when it is not there.
int32_t findTGOption(const char* const* names, int32_t count, const char* name, int32_t maxLength);
