// Display texts and text entry of parameter properties: owner hooks first, then a plain number.
#include "framework/ParameterProperty.h"

#include <cstdio>
#include <cstdlib>

namespace Ostra {

void ParameterProperty::formatValue(float plain, char* out, int32_t /*flags*/)
{
    if (valueToTextEx) {
        valueToTextEx(this, plain, out, true, userData);
        return;
    }
    if (valueToText) {
        valueToText(plain, out, true);
        return;
    }
    if (valueFormatter) {
        valueFormatter->format(plain, out, true);
        return;
    }
    std::snprintf(out, 64, "%.2f", plain);
}

void ParameterProperty::getDisplayText(double normalized, Core::IString* out)
{
    char text[256] = {};
    formatValue(fromNormalizedFloat(static_cast<float>(normalized)), text, 0);
    out->set(text);
}

void ParameterProperty::getDisplayTextEx(double normalized, Core::IString* out, int32_t /*flags*/)
{
    getDisplayText(normalized, out);
}

void ParameterProperty::setFromText(Core::IString* text) { parseText(text->get()); }

void ParameterProperty::parseText(const char* text)
{
    if (!text)
        return;
    if (textToValue) {
        setValue(textToValue(text));
        return;
    }
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    if (end != text)
        setValue(parsed);
}

}  // namespace Ostra
