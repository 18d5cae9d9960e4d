#include "platform/aax/AAX_CParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

AAX_CParameter::AAX_CParameter(Description description)
    : description_(std::move(description)), normalized_(constrain(description_.defaultNormalized))
{
}

double AAX_CParameter::constrain(double normalized) const
{
    if (std::isnan(normalized))
        normalized = 0.0;
    const double clamped = std::clamp(normalized, 0.0, 1.0);
    if (description_.type == Type::Boolean)
        return clamped >= 0.5 ? 1.0 : 0.0;
    return clamped;
}

void AAX_CParameter::SetNormalizedValue(double normalized) { normalized_ = constrain(normalized); }

double AAX_CParameter::GetRealValue() const
{
    if (description_.type == Type::Boolean)
        return normalized_;
    return description_.minimum + normalized_ * (description_.maximum - description_.minimum);
}

std::string AAX_CParameter::GetValueString() const
{
    if (description_.type == Type::Boolean)
        return normalized_ >= 0.5 ? description_.onText : description_.offText;
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", std::clamp(description_.decimals, 0, 12), GetRealValue());
    return text;
}
