#pragma once

// Film strips for the tests of controls drawn from stacked pictures: PNGs made here, one flat
// colour per picture, decoded into framework bitmaps.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CColor.h"

namespace testsupport {

// A width x (frameHeight x colours) RGBA PNG, picture k filled with colours[k] (not
// premultiplied, as PNGs store it).
std::string filmStripPng(int width, int frameHeight, const std::vector<Merra::CColor>& colours);
// The strip decoded; the caller owns the one reference.
Merra::CBitmap* filmStripBitmap(int width, int frameHeight, const std::vector<Merra::CColor>& colours);
// A bitmap's stored (premultiplied) pixel.
Merra::CColor storedPixel(Merra::CBitmap& bitmap, int x, int y);
// "r g b a", for comparing colours in messages.
std::string colourText(const Merra::CColor& colour);
// Every channel within the tolerance.
bool colourNear(const Merra::CColor& a, const Merra::CColor& b, int tolerance);
// Distinct opaque colours, one per picture.
std::vector<Merra::CColor> distinctColours(int count);

}  // namespace testsupport
