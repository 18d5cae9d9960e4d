/*
 * Holds the named colour constants and the arithmetic on 8-bit channels: scaling brightness,
 * mixing two colours and folding alpha into the colour channels. scaleBrightness changes its own
 * object and scaled runs it on a copy; the static functions write their result to out.
 */
#include "lib/Merra_CColor.h"

namespace Merra {

namespace {

// Both ends are cut before the cast, since converting a float outside the range of uint8_t is
// undefined. 200 times 1.5 is 300 and gives 255; 127 times 0.5 is 63.5 and gives 63.
uint8_t scaleChannel(uint8_t channel, float factor)
{
    const float value = static_cast<float>(channel) * factor;
    if (!(value > 0.0f))  // negative, zero or not a number
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

}  // namespace

const CColor kColorTransparent(255, 255, 255, 0);
const CColor kColorBlack(0, 0, 0, 255);
const CColor kColorWhite(255, 255, 255, 255);
const CColor kColorGrey(127, 127, 127, 255);
const CColor kColorRed(255, 0, 0, 255);
const CColor kColorGreen(0, 255, 0, 255);
const CColor kColorBlue(0, 0, 255, 255);
const CColor kColorYellow(255, 255, 0, 255);
const CColor kColorMagenta(255, 0, 255, 255);
const CColor kColorCyan(0, 255, 255, 255);

CColor& CColor::scaleBrightness(float factor)
{
    red = scaleChannel(red, factor);
    green = scaleChannel(green, factor);
    blue = scaleChannel(blue, factor);
    return *this;
}

CColor CColor::scaled(float factor) const
{
    CColor copy = *this;
    return copy.scaleBrightness(factor);
}

bool CColor::differs(const CColor& other) const
{
    return red != other.red || green != other.green || blue != other.blue || alpha != other.alpha;
}

CColor CColor::premultiplied() const
{
    if (alpha == 255)
        return *this;
    const float share = static_cast<float>(alpha) / 255.0f;
    return CColor(static_cast<uint8_t>(static_cast<float>(red) * share),
                  static_cast<uint8_t>(static_cast<float>(green) * share),
                  static_cast<uint8_t>(static_cast<float>(blue) * share), 255);
}

}  // namespace Merra

namespace Merra {

void CColor::interpolate(CColor& out, const CColor& a, const CColor& b, float t)
{
    // Not-a-number counts as 0.
    t = !(t > 0.0f) ? 0.0f : (t > 1.0f ? 1.0f : t);
    if (t == 0.0f) {
        out = a;
        return;
    }
    if (t == 1.0f) {
        out = b;
        return;
    }
    // The difference is taken in float, so a falling channel works too: 100 to 50 at t = 0.25 is
    // 87.5, stored as 87. The new colour is complete before it is assigned, so out may be a or b.
    const auto mix = [t](uint8_t x, uint8_t y) { return uint8_t(float(x) + (float(y) - float(x)) * t); };
    out = CColor(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha));
}

void CColor::flattenAlpha(CColor& out, const CColor& c)
{
    const float f = float(c.alpha) / 255.0f;
    out = CColor(uint8_t(float(c.red) * f), uint8_t(float(c.green) * f), uint8_t(float(c.blue) * f), 255);
}

}  // namespace Merra
