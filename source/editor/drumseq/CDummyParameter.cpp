/*
 * Turns an event dial's value into text and maps plain values to the 0..1 scale. getDisplayText
 * takes a normalised value, scales it to plain through fromNormalized and hands over to
 * getDisplayTextEx, where the kind picks the format.
 */
#include "source/editor/drumseq/CDummyParameter.h"

#include <cstdio>

namespace Merra {

// The starting value also becomes the default. A null name is stored as empty text.
CDummyParameter::CDummyParameter(const char* name, int32_t kind, float minimum, float maximum, float value)
    : kind_(kind), value_(value), minimum_(minimum), maximum_(maximum), defaultValue_(value)
{
    name_.set(name ? name : "");
    empty_.set("");
}

double CDummyParameter::toNormalized(double plain)
{
    // The table's ranges are never empty; a zero span names the minimum.
    const double span = double(maximum_) - double(minimum_);
    return span != 0.0 ? (plain - minimum_) / span : 0.0;
}

void CDummyParameter::getDisplayText(double normalized, Core::IString* out)
{
    getDisplayTextEx(fromNormalized(normalized), out, 0);
}

void CDummyParameter::getDisplayTextEx(double plain, Core::IString* out, int32_t /*flags*/)
{
    if (!out)
        return;
    char text[64];
    switch (kind_) {
    case kVelocity:
        // The cast cuts the fraction: a plain 0.5 gives 63.5 and shows 63.
        std::snprintf(text, sizeof text, "%i", int32_t(plain * 127.0));
        break;
    case kPan:
        // Only an exact zero reads CENTER; the sign picks the side, so -0.25 shows "25 LEFT".
        if (plain == 0.0)
            std::snprintf(text, sizeof text, "CENTER");
        else if (plain < 0.0)
            std::snprintf(text, sizeof text, "%i LEFT", int32_t(-plain * 100.0));
        else
            std::snprintf(text, sizeof text, "%i RIGHT", int32_t(plain * 100.0));
        break;
    case kPitch:
        std::snprintf(text, sizeof text, "%i", int32_t(plain));
        break;
    case kGate:
        std::snprintf(text, sizeof text, "%i", int32_t(plain * 100.0));
        break;
    default:
        text[0] = 0;
        break;
    }
    out->set(text);
}

}  // namespace Merra
