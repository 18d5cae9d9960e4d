#pragma once

// PNG bytes made by the tests in every layout a decoder meets: colour types, 16-bit samples,
// palettes with transparency, interlacing.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PngLayout {
    int width = 1;
    int height = 1;
    int colourType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;    // 8 or 16 (palettes: 8)
    bool interlaced = false;
    // Samples per pixel of the colour type (palette: one index), row after row, each as a
    // 16-bit value when the depth is 16.
    std::vector<uint16_t> samples;
    // Palettes: R, G, B per entry; the alpha per entry is the tRNS chunk when not empty.
    std::vector<uint8_t> palette;
    std::vector<uint8_t> paletteAlpha;
};

// The encoded file; empty on failure.
std::string encodePng(const PngLayout& layout);
// A signature and an IHDR chunk of that size (RGBA, 8 bits) and nothing more.
std::string pngHeaderOnly(uint32_t width, uint32_t height);

}  // namespace testsupport
