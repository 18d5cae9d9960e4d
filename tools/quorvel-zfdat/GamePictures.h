#pragma once

// The mini game's pictures, drawn by code: the colour map its palette is read from, the flag
// strip, the pitch-bend wheel, the key-layout ships and the three title-screen windows.

#include <array>
#include <string>

#include "PixelCanvas.h"

namespace zfdat {

constexpr int kPaletteEntries = 64;
constexpr int kColorMapCell = 16;
constexpr int kFlagCount = 89;
constexpr int kFlagHeight = 26;

// Entry 0 black, every entry opaque and distinct.
const std::array<Rgba, kPaletteEntries>& paletteColours();

// The picture stored under that name ("images/..."); an empty canvas for a name it does not know.
PixelCanvas drawPicture(const std::string& name);

}  // namespace zfdat
