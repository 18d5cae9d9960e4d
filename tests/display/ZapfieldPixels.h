#pragma once

// Reading the game's colours back from a capture of the editor's window: palette entries,
// nearness within a tolerance per channel, and how many game pixels of a rectangle show one.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ZapfieldScreens.h"
#include "source/game/data/Palette.h"

namespace displaytest {

// A game palette entry's red, green and blue.
inline std::array<uint8_t, 3> paletteRgb(int entry)
{
    const Zapfield::CColor c = Zapfield::palette[entry];
    return {c.red, c.green, c.blue};
}

inline bool nearRgb(const uint8_t* pixel, const std::array<uint8_t, 3>& rgb, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(pixel[i] - rgb[size_t(i)]) > tolerance)
            return false;
    return true;
}

inline bool blackPixel(const uint8_t* pixel) { return pixel[0] < 8 && pixel[1] < 8 && pixel[2] < 8; }

inline std::string pixelText(const uint8_t* pixel)
{
    return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) + " " + std::to_string(pixel[2]);
}

// Game pixels of the rectangle (right and bottom excluded) within tolerance of the entry.
inline int inkOf(const testsupport::RgbaImage& image, int left, int top, int right, int bottom, int entry,
                 int tolerance)
{
    const std::array<uint8_t, 3> rgb = paletteRgb(entry);
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += nearRgb(ZapfieldScreens::gamePixel(image, x, y), rgb, tolerance);
    return count;
}

}  // namespace displaytest
