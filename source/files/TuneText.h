#pragma once

// Numbers and lines of the one-setting-per-line tune texts. Numbers are written and read in the
// "C" form (decimal point) whatever numeric locale the host has set, so a file written under one
// locale reads back the same under any other.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace TuneText {

// Like atof: leading white space and a sign are taken, then as much of a number as there is; 0
// when no digit follows.
double parseDecimal(const char* text);
// Like strtol with base 10 (the integer part only), clamped to the int range.
int parseInteger(const char* text);
// The value in fixed notation with the given decimals, as printf's "%.Nf" in the "C" locale.
std::string formatFixed(double value, int decimals);

// Walks text of length bytes as lines ending at '\n' or a 0 byte (the end character belongs to
// the line); the line is handed over lower-cased. With includeTail the text is taken to end in
// one more 0 byte, so a last line without an end is read as well; otherwise it is dropped.
void forEachLowerCaseLine(const char* text, size_t length, bool includeTail,
                          const std::function<void(const std::string&)>& onLine);

// The text after the first '=' at or after the first occurrence of key in line; null when the
// key or a later '=' is missing.
const char* valueAfterKey(const std::string& line, std::string_view key);

}  // namespace TuneText

namespace TuneText {

// The wavetable settings of a WAV file's information text; each value only when its key was
// followed by an '='.
struct WavetableInfo {
    bool named = false;  // any of the keys occurred
    bool hasTranspose = false, hasWaveSize = false, hasNumWaves = false;
    int transpose = 0, waveSize = 0, numWaves = 0;
};

// "transpose" (a decimal truncated toward zero), "wavesize" and "numwaves", lines lower-cased;
// text after the last line end is not read.
WavetableInfo readWavetableInfo(const char* text, size_t length);

}  // namespace TuneText
