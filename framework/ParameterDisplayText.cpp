// Display texts and text entry of parameter properties: owner hooks first, then the format of
// the unit kind. Numbers are written and read with '.' as the decimal point in every locale.
#include "framework/ParameterDisplayText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Ostra {

namespace {

const char* const kDisplayNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                           "F#", "G ", "G#", "A ", "A#", "B "};
const char* const kEntryNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#",
                                       "G", "G#", "A", "A#", "B", nullptr};

// Values outside the int range (or NaN) reach the formats only through unclamped normalised
// input; they must not make the conversion undefined.
int saturatingInt(double x)
{
    if (!(x == x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
}

int floorDivide(int n, int d)
{
    const int q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// Appends one printf-style number; a host may have switched the C library to a locale whose
// decimal point is not '.'.
// Only zeros, points and signs: a figure that reads as zero.
bool readsAsZero(const char* digits)
{
    bool zero = false;
    for (const char* c = digits; *c; ++c) {
        if (*c == '0')
            zero = true;
        else if (*c != '.' && *c != ',' && *c != '-' && *c != '+' && *c != ' ')
            return false;
    }
    return zero;
}

void appendNumber(Core::CString& text, const char* format, double number)
{
    char digits[96];
    std::snprintf(digits, sizeof digits, format, number);
    // A value just below zero rounds to a zero that would keep its minus ("-0.0").
    if (readsAsZero(digits)) {
        std::snprintf(digits, sizeof digits, format, 0.0);
        std::remove(digits, digits + std::strlen(digits) + 1, '-');
    }
    const char point = *std::localeconv()->decimal_point;
    if (point != '.' && point != 0)
        std::replace(digits, digits + std::strlen(digits), point, '.');
    text.append_format("%s", digits);
}

void appendInteger(Core::CString& text, double x) { text.append_format("%i", saturatingInt(x)); }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char foldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

double leadingNumber(const char* text)
{
    const char* p = text;
    while (isSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    const char* start = p;
    int digits = 0;
    while (isDigit(*p)) {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    bool negativeExponent = false;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            negativeExponent = *q++ == '-';
        if (isDigit(*q)) {
            while (isDigit(*q))
                ++q;
            p = q;
        } else {
            negativeExponent = false;
        }
    }
    double magnitude = 0.0;
    const auto result = std::from_chars(start, p, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        magnitude = negativeExponent ? 0.0 : HUGE_VAL;
    return negative ? -magnitude : magnitude;
}

namespace {

// A whole decimal number at the start of the text, saturated to the int range; 0 for none.
double leadingWholeNumber(const char* text)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    double magnitude = 0.0;
    while (isDigit(*p) && magnitude < 1e10)
        magnitude = magnitude * 10.0 + (*p++ - '0');
    return static_cast<double>(saturatingInt(negative ? -magnitude : magnitude));
}

// Note names match without regard to case, folding only a-z.
int notePosition(const std::string& name)
{
    for (int i = 0; kEntryNoteNames[i]; ++i) {
        const char* entry = kEntryNoteNames[i];
        if (std::strlen(entry) != name.size())
            continue;
        if (std::equal(name.begin(), name.end(), entry, [](char a, char b) { return foldCase(a) == foldCase(b); }))
            return i;
    }
    return 0;
}

// "C#3" and "C 3" are MIDI notes 61 and 60; the small bias keeps a note a hair above its number.
float valueOfNoteText(const std::string& copy, double number)
{
    if (copy.size() < 2)
        return static_cast<float>(number);
    std::string compact;
    for (char c : copy)
        if (c != ' ')
            compact.push_back(c);
    const size_t nameLength = compact.empty() ? 0 : (compact.size() > 1 && compact[1] == '#' ? 2 : 1);
    const std::string name = compact.substr(0, nameLength);
    const double octave = leadingWholeNumber(compact.c_str() + nameLength);
    return static_cast<float>((octave + 2.0) * 12.0 + notePosition(name) + 0.02);
}

// " 1 : 4.00", " 1 : inf" (max), " 1 : -inf" (min), "1:4".
float valueOfRatioText(const std::string& copy, double number, float min, float max)
{
    const size_t colonSpace = copy.find(": ");
    if (colonSpace != std::string::npos) {
        const std::string after = copy.substr(colonSpace + 2);
        if (after.find("-inf") != std::string::npos)
            return min;
        if (after.find("inf") != std::string::npos)
            return max;
        return static_cast<float>(leadingNumber(after.c_str()));
    }
    const size_t colon = copy.find(':');
    if (colon != std::string::npos)
        return static_cast<float>(leadingNumber(copy.c_str() + colon + 1));
    return static_cast<float>(number);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Formatting

void ParameterProperty::formatValue(float plain, char* out, int32_t flags)
{
    Core::CString text(out, kParameterTextCapacity);
    text.set("");
    if (flags & kTextWithName) {
        text.append_format("%s", name.c_str());
        text.append_format(": ");
    }
    const bool withUnit = (flags & kTextWithUnit) != 0;
    char* position = out + std::strlen(out);
    // Hooks write their own unit when asked.
    if (valueToText) {
        valueToText(plain, position, withUnit);
        return;
    }
    if (valueToTextEx) {
        valueToTextEx(this, plain, position, withUnit, userData);
        return;
    }
    if (valueFormatter) {
        valueFormatter->format(value, position, withUnit);
        return;
    }

    const bool decimals = (flags & kTextWholeNumbers) == 0;
    const float v = plain;
    switch (unitKind) {
    case 1:
        if (v >= 0.0f)
            appendNumber(text, min < 0.0f ? (decimals ? "+%.2f" : "+%.0f") : (decimals ? "%.2f" : "%.0f"), v / max * 100.0f);
        else
            appendNumber(text, decimals ? "-%.2f" : "-%.0f", v / min * 100.0f);
        break;
    case 3: {
        // A gain of 0 or below has no decibel figure.
        const double d = v > 0.0f ? 20.0 * std::log10(static_cast<double>(v)) : -HUGE_VAL;
        if (d >= 0.0)
            appendNumber(text, decimals ? "+%2.2f" : "+%2.0f", d);
        else if (d < -99.0)
            text.append_format("-oo");
        else
            appendNumber(text, decimals ? "%2.2f" : "%2.0f", d);
        break;
    }
    case 6:
        if (v > 0.0f)
            appendNumber(text, decimals ? "+%2.2f%%" : "+%2.0f%%", v / max * 100.0f);
        else
            appendNumber(text, decimals ? "%2.2f%%" : "%.0f%%", min == 0.0f ? 0.0f : v / min * -100.0f);
        break;
    case 7: {
        const float whole = v > 0.0f ? std::floor(v) : std::ceil(v);
        const int semitones = saturatingInt(whole);
        const int cents = saturatingInt((v - whole) * 100.0f);
        text.append_format(v > 0.0f ? "+%i +%i cent" : "%i %i cent", semitones, cents);
        break;
    }
    case 8:
        text.append_format(v >= 0.5f ? "On" : "Off");
        break;
    case 9:
        if (v > 0.0f)
            appendNumber(text, "Right %2.0f", v / max * 100.0f);
        else if (v == 0.0f)
            text.append_format("Center");
        else
            appendNumber(text, "Left %2.0f", v / max * -100.0f);
        break;
    case 11:
        if (userData) {
            const char* ownerText = static_cast<const char*>(userData);
            text.append_format("%.*s", static_cast<int>(strnlen(ownerText, kParameterTextCapacity - 1)), ownerText);
        }
        break;
    case 12: {
        const int n = saturatingInt(std::floor(v));
        const int noteIndex = ((n % 12) + 12) % 12;
        text.append_format("%s%i", kDisplayNoteNames[noteIndex], floorDivide(n, 12) - 2);
        break;
    }
    case 13:
        appendInteger(text, v >= 0.0f ? v + 0.02f : v - 0.02f);
        break;
    case 14:
        if (v < 10.0f)
            appendNumber(text, " 1 : %.2f", v);
        else
            text.append_format(" 1 : inf");
        break;
    default:
        appendNumber(text, decimals ? "%.1f" : "%.0f", v);
        break;
    }
    if (withUnit)
        text.append_format("%s", unit.c_str());
}

void ParameterProperty::getDisplayText(double normalized, Core::IString* out)
{
    if (!out)
        return;
    char text[kParameterTextCapacity] = {};
    formatValue(fromNormalizedFloat(static_cast<float>(normalized)), text, 0);
    out->set(text);
}

void ParameterProperty::getDisplayTextEx(double normalized, Core::IString* out, int32_t /*flags*/)
{
    getDisplayText(normalized, out);
}

void formatParameterValue(ParameterProperty* property, char* out, bool omitName, bool withUnit, bool withDecimals)
{
    if (!property)
        return;
    const int32_t flags = (omitName ? 0 : kTextWithName) | (withUnit ? kTextWithUnit : 0) | (withDecimals ? 0 : kTextWholeNumbers);
    property->formatValue(property->getValue(), out, flags);
}

void formatParameterReadout(ParameterProperty* first, ParameterProperty* second, char* out)
{
    out[0] = 0;
    constexpr int32_t kNameAndUnit = kTextWithName | kTextWithUnit;
    if (first)
        first->formatValue(first->getValue(), out, kNameAndUnit);
    if (!second)
        return;
    Core::CString text(out, kParameterTextCapacity);
    if (first)
        text.append_format(" / ");
    // Written behind what is there; the buffer holds 256 bytes from its start.
    char secondText[kParameterTextCapacity];
    second->formatValue(second->getValue(), secondText, kNameAndUnit);
    text.append_format("%s", secondText);
}

// ---------------------------------------------------------------------------------------------
// Text entry

void ParameterProperty::setFromText(Core::IString* text)
{
    if (text)
        parseText(text->get());
}

void ParameterProperty::parseText(const char* text)
{
    if (!text)
        return;
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), ',', '.');
    const double number = leadingNumber(copy.c_str());
    if (textToValue) {
        setValue(textToValue(copy.c_str()));
        return;
    }
    float parsed = static_cast<float>(number);
    switch (unitKind) {
    case 1:
    case 9:
        parsed = static_cast<float>(number / 100.0);
        break;
    case 3:
        parsed = static_cast<float>(std::pow(10.0, number * 0.05));
        break;
    case 11:
        if (userData) {
            char* ownerText = static_cast<char*>(userData);
            const size_t length = std::min(copy.size(), static_cast<size_t>(kParameterTextCapacity - 1));
            std::memcpy(ownerText, copy.c_str(), length);
            ownerText[length] = 0;
        }
        parsed = 0.0f;
        break;
    case 12:
        parsed = valueOfNoteText(copy, number);
        break;
    case 14:
        parsed = valueOfRatioText(copy, number, min, max);
        break;
    default:
        break;
    }
    setValue(parsed);
}

}  // namespace Ostra
