#include "support/FilmStripPng.h"

#include <cstdlib>

#include "support/PngEncoder.h"

namespace testsupport {

std::string filmStripPng(int width, int frameHeight, const std::vector<Merra::CColor>& colours)
{
    PngLayout png;
    png.width = width;
    png.height = frameHeight * int(colours.size());
    png.colourType = 6;
    for (const Merra::CColor& c : colours)
        for (int k = 0; k < width * frameHeight; ++k)
            png.samples.insert(png.samples.end(), {c.red, c.green, c.blue, c.alpha});
    return encodePng(png);
}

Merra::CBitmap* filmStripBitmap(int width, int frameHeight, const std::vector<Merra::CColor>& colours)
{
    const std::string bytes = filmStripPng(width, frameHeight, colours);
    return new Merra::CBitmap(static_cast<const void*>(bytes.data()), bytes.size());
}

Merra::CColor storedPixel(Merra::CBitmap& bitmap, int x, int y)
{
    const auto* p = static_cast<const uint8_t*>(bitmap.getPixelBuffer()) +
                    (size_t(y) * size_t(bitmap.getWidth()) + size_t(x)) * 4;
    return Merra::CColor(p[0], p[1], p[2], p[3]);
}

std::string colourText(const Merra::CColor& c)
{
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + " " +
           std::to_string(c.alpha);
}

bool colourNear(const Merra::CColor& a, const Merra::CColor& b, int tolerance)
{
    const auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue) && close(a.alpha, b.alpha);
}

std::vector<Merra::CColor> distinctColours(int count)
{
    std::vector<Merra::CColor> colours;
    for (int k = 0; k < count; ++k)
        colours.emplace_back(uint8_t(20 + 45 * k), uint8_t(230 - 37 * k), uint8_t((90 + 71 * k) % 256), 255);
    return colours;
}

}  // namespace testsupport
