#pragma once

// PNG files of RGBA pixels for the drawing tests: canvases written for inspection and read back.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // R, G, B, A, top row first, no padding

    const uint8_t* at(int x, int y) const { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

// The bytes are written as they are (8-bit RGBA, no colour management). False on any failure.
bool writePng(const std::string& path, const RgbaImage& image);
// Any PNG, converted to 8-bit RGBA. False (image left empty) on any failure.
bool readPng(const std::string& path, RgbaImage& image);

}  // namespace testsupport
