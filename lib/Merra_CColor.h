#pragma once

#include <cstdint>

namespace Merra {

// A colour of four 8-bit channels, alpha 255 opaque. Channel arithmetic runs in single precision
// and truncates toward zero.
struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;

    CColor() = default;
    CColor(uint8_t red_, uint8_t green_, uint8_t blue_, uint8_t alpha_)
        : red(red_), green(green_), blue(blue_), alpha(alpha_)
    {
    }

    // Red, green and blue times the factor, clamped to 0..255; alpha stays.
    CColor& scaleBrightness(float factor);
    CColor scaled(float factor) const;
    bool differs(const CColor& other) const;
    // Opaque: the colour channels times alpha / 255; an opaque colour is copied unchanged.
    CColor premultiplied() const;
    void copyFrom(const CColor& other) { *this = other; }

    // t clamped to 0..1; each channel a + (b - a) t, truncated.
    static void interpolate(CColor& out, const CColor& a, const CColor& b, float t);
    // Opaque, the colour channels times alpha / 255, truncated.
    static void flattenAlpha(CColor& out, const CColor& c);
};

extern const CColor kColorTransparent;
extern const CColor kColorBlack;
extern const CColor kColorWhite;
extern const CColor kColorGrey;
extern const CColor kColorRed;
extern const CColor kColorGreen;
extern const CColor kColorBlue;
extern const CColor kColorYellow;
extern const CColor kColorMagenta;
extern const CColor kColorCyan;

}  // namespace Merra
