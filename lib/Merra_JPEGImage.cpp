#include "lib/Merra_JPEGImage.h"

#include <climits>
#include <cstring>

// The JPEG decoder of the stb single-file library, alone: no other format is decoded here.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

namespace Merra {

bool JPEGImage::isJPEG(const uint8_t* bytes, size_t size)
{
    return bytes && size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool JPEGImage::decode(const uint8_t* bytes, size_t size, uint32_t maxSide)
{
    width = height = 0;
    rgba.clear();
    if (!isJPEG(bytes, size) || size > size_t(INT_MAX))
        return false;
    const auto length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // The header first: a huge side is refused before any pixel memory is taken.
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels) || w <= 0 || h <= 0 || uint32_t(w) > maxSide ||
        uint32_t(h) > maxSide)
        return false;
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!pixels)
        return false;
    width = uint32_t(w);
    height = uint32_t(h);
    rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4u);
    stbi_image_free(pixels);
    return true;
}

}  // namespace Merra
