#include "source/engine/parameters/param_descriptor_t.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/ParameterDisplayText.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

// Rounds towards zero after moving 0.02 away from zero, so 0.99 shows as 1 and -0.99 as -1;
// saturated so that any float converts.
int32_t roundedAwayInt(double x)
{
    const double moved = x > 0.0 ? x + 0.02 : x - 0.02;
    if (!(moved == moved))
        return 0;
    return static_cast<int32_t>(std::clamp(moved, -2147483648.0, 2147483647.0));
}

void appendText(char* buffer, size_t* used, const char* format, ...) __attribute__((format(printf, 3, 4)));

void appendText(char* buffer, size_t* used, const char* format, ...)
{
    if (*used + 1 >= static_cast<size_t>(kParamTextCapacity))
        return;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer + *used, kParamTextCapacity - *used, format, arguments);
    va_end(arguments);
    if (written > 0)
        *used = std::min(*used + static_cast<size_t>(written), static_cast<size_t>(kParamTextCapacity - 1));
}

const char* unitOfKind(int32_t kind)
{
    switch (kind) {
    case 6: return "%";
    case 7: return " ms";
    case 8: return " Hz";
    case 9: return " db";
    default: return "";
    }
}

}  // namespace

void param_descriptor_t::clear() { *this = param_descriptor_t{}; }

float param_descriptor_t::toPlain(float normalized) const
{
    float x = normalized;
    if (lawFlags & kParamLawSquare)
        x = x * x;
    if (lawFlags & kParamLawCubic)
        x = x * x * x;
    return minValue + x * (maxValue - minValue);
}

float param_descriptor_t::toNormalized(float plain) const
{
    const float span = maxValue - minValue;
    if (span == 0.0f || !std::isfinite(span))
        return 0.0f;
    float x = std::clamp((plain - minValue) / span, 0.0f, 1.0f);
    if (!(x == x))
        x = 0.0f;
    if (lawFlags & kParamLawCubic)
        x = std::cbrt(x);
    if (lawFlags & kParamLawSquare)
        x = std::sqrt(x);
    return x;
}

float param_descriptor_t::steppedNormalized(float normalized) const
{
    if (stepping == kParamContinuous)
        return normalized;
    const float x = normalized > 0.0f ? std::min(normalized, 1.0f) : 0.0f;
    const double plain = double(toPlain(x));
    if (stepping == kParamSwitch)
        return toNormalized(x > 0.5f ? maxValue : minValue);
    const double lowest = std::min(minValue, maxValue);
    const double highest = std::max(minValue, maxValue);
    return toNormalized(float(std::clamp(std::trunc(plain + 0.02), lowest, highest)));
}

void initParamDescriptor(param_descriptor_t* descriptor, const char* idFormat, const char* nameFormat,
                         const char* shortNameFormat, const char* longNameFormat, float minValue, float maxValue,
                         float initialValue, float defaultValue, int32_t displayKind, int32_t moduleParamId,
                         bool isAutomatable, ParamDisplayCallback displayCallback, ParamParseCallback parseCallback,
                         int32_t lawFlags)
{
    descriptor->clear();
    descriptor->idFormat = idFormat;
    descriptor->nameFormat = nameFormat;
    descriptor->shortNameFormat = shortNameFormat;
    descriptor->longNameFormat = longNameFormat;
    descriptor->minValue = minValue;
    descriptor->maxValue = maxValue;
    descriptor->initialValue = initialValue;
    descriptor->defaultValue = defaultValue;
    descriptor->displayKind = displayKind;
    descriptor->moduleParamId = moduleParamId;
    descriptor->isAutomatable = isAutomatable ? 1 : 0;
    descriptor->lawFlags = lawFlags;
    descriptor->displayCallback = displayCallback ? displayCallback : defaultParamDisplayText;
    descriptor->parseCallback = parseCallback ? parseCallback : defaultParamParseText;
}

void fillParamDescriptors(param_descriptor_t* table, const ParamDescriptorRow* rows, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const ParamDescriptorRow& r = rows[i];
        initParamDescriptor(&table[i], r.idFormat, r.nameFormat, r.shortNameFormat, r.longNameFormat, r.minValue,
                            r.maxValue, r.initialValue, r.defaultValue, r.displayKind, r.moduleParamId,
                            r.isAutomatable, r.displayCallback, r.parseCallback, r.lawFlags);
        table[i].auxCode = r.auxCode;
        table[i].numericId = r.numericId;
        table[i].aliasText = r.aliasText;
        table[i].unitText = r.unitText;
    }
}

void formatDefaultParamText(char* buffer, const param_descriptor_t* descriptor, float value, int32_t flags)
{
    size_t used = 0;
    buffer[0] = 0;
    if (!descriptor)
        return;
    if ((flags & kParamDisplayName) && descriptor->nameFormat)
        appendText(buffer, &used, "%s ", descriptor->nameFormat);
    else if ((flags & kParamDisplayShortName) && descriptor->shortNameFormat)
        appendText(buffer, &used, "%s ", descriptor->shortNameFormat);

    const int32_t kind = descriptor->displayKind;
    const double v = value;
    switch (kind) {
    case 1:
        appendText(buffer, &used, "%i", roundedAwayInt(v));
        break;
    case 2:
        if (v > 0.0)
            appendText(buffer, &used, "+%i", roundedAwayInt(v));
        else
            appendText(buffer, &used, "%i", roundedAwayInt(v));
        break;
    case 4: {
        const int32_t p = roundedAwayInt(100.0 * v);
        if (p == 0)
            appendText(buffer, &used, "Center");
        else if (p > 0)
            appendText(buffer, &used, "Right %i", p);
        else
            appendText(buffer, &used, "Left %i", p);
        break;
    }
    case 6:
        appendText(buffer, &used, "%.2f", 100.0 * v);
        break;
    case 8:
        appendText(buffer, &used, "%.2f", v);
        break;
    case 10:
        appendText(buffer, &used, "%s", v > 0.5 ? "on" : "off");
        break;
    default:
        appendText(buffer, &used, (flags & (kParamDisplayDecimals | kParamDisplayUnit)) ? "%.2f" : "%.0f", v);
        break;
    }
    if (flags & kParamDisplayUnit)
        appendText(buffer, &used, "%s", unitOfKind(kind));
}

void defaultParamDisplayText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags)
{
    formatDefaultParamText(buffer, parameter ? parameter->getDescriptor() : nullptr, value, flags);
}

float defaultParamParseText(const char* text, CQuorvelParam* parameter, const param_descriptor_t* descriptor)
{
    if (!descriptor && parameter)
        descriptor = parameter->getDescriptor();
    std::string copy = text ? text : "";
    std::replace(copy.begin(), copy.end(), ',', '.');
    double number = Ostra::leadingNumber(copy.c_str());
    if (descriptor && descriptor->displayKind == 6)
        number *= 0.01;
    return static_cast<float>(number);
}

void formatParamIdentifier(char* buffer, const param_descriptor_t* descriptor, int32_t index)
{
    buffer[0] = 0;
    if (!descriptor || !descriptor->idFormat)
        return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, 64, descriptor->idFormat, index);
#pragma GCC diagnostic pop
}
