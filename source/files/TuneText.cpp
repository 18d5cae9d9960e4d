/*
 * Turns setting texts into numbers and numbers into text, without depending on the host's numeric
 * locale. The line walker cuts a byte range into lower-cased lines and hands each to a callback,
 * where valueAfterKey finds the text behind the '=' and the two parsers read it. readWavetableInfo
 * joins these steps, and a later line overwrites the value of an earlier one with the same key.
 */
#include "source/files/TuneText.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace TuneText {

namespace {

const char* skipSpace(const char* text) {
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (*text != 0 && std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    return text;
}

}  // namespace

double parseDecimal(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    text = skipSpace(text);
    bool negative = false;
    // from_chars skips no white space and rejects a leading '+', so both are dealt with before the
    // call.
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // from_chars never consults the locale, unlike atof and strtod.
    double value = 0.0;
    const auto result = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) {
        return 0.0;
    }
    if (result.ec == std::errc::result_out_of_range) {
        value = HUGE_VAL;
    }
    return negative ? -value : value;
}

int parseInteger(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    // Where long has 32 bits strtol limits the value itself; where it is wider, the two
    // comparisons below do.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::string formatFixed(double value, int decimals) {
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals. A longer result makes to_chars fail and gives "0".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return "0";
    }
    return std::string(buffer, result.ptr);
}

void forEachLowerCaseLine(const char* text, size_t length, bool includeTail,
                          const std::function<void(const std::string&)>& onLine) {
    std::string line;
    const size_t end = includeTail ? length + 1 : length;
    for (size_t i = 0; i < end; ++i) {
        // The extra tail round supplies its own 0 and never reads text[length]. If the text ended
        // in '\n', that round hands over one more line holding just the 0 byte.
        const char c = i < length ? text[i] : 0;
        line.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        if (c == '\n' || c == 0) {
            onLine(line);
            line.clear();
        }
    }
}

const char* valueAfterKey(const std::string& line, std::string_view key) {
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return nullptr;
    }
    // The '=' need not touch the key: "transpose x = 3" gives " 3". The result points into line,
    // so it must be used before line changes or goes away.
    const size_t equals = line.find('=', at);
    if (equals == std::string::npos) {
        return nullptr;
    }
    return line.c_str() + equals + 1;
}

}  // namespace TuneText

namespace TuneText {

WavetableInfo readWavetableInfo(const char* text, size_t length) {
    WavetableInfo info;
    if (text == nullptr) {
        return info;
    }
    forEachLowerCaseLine(text, length, false, [&info](const std::string& line) {
        for (const char* key : {"transpose", "wavesize", "numwaves"}) {
            // Set by the bare key, so a text can be named without giving a single value.
            info.named = info.named || line.find(key) != std::string::npos;
        }
        if (const char* value = valueAfterKey(line, "transpose")) {
            // Clamped, so a huge number cannot overflow the conversion.
            info.transpose = static_cast<int>(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(parseDecimal(value)))));
            info.hasTranspose = true;
        }
        if (const char* value = valueAfterKey(line, "wavesize")) {
            info.waveSize = parseInteger(value);
            info.hasWaveSize = true;
        }
        if (const char* value = valueAfterKey(line, "numwaves")) {
            info.numWaves = parseInteger(value);
            info.hasNumWaves = true;
        }
    });
    return info;
}

}  // namespace TuneText
