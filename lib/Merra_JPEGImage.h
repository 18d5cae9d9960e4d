#pragma once

// JPEG pictures (the content shop's icons among them), decoded to 8-bit RGBA.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Merra {

struct JPEGImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel, alpha 255

    // True when the bytes begin like a JPEG file (a start-of-image marker).
    static bool isJPEG(const uint8_t* bytes, size_t size);
    // The decoded picture; false, with the image left empty, for damaged data or a side above
    // maxSide.
    bool decode(const uint8_t* bytes, size_t size, uint32_t maxSide);
};

}  // namespace Merra
