#pragma once

// The game's 64 colours, which every object names by index, read once from the colour-map
// picture; the colour sets of the star backgrounds; the ship's steering limits while MULTIPLY
// runs.

#include <cstdint>
#include <vector>

#include "source/game/engine/ZapfieldTypes.h"

namespace Zapfield {

class IZapfieldHost;

inline constexpr int kPaletteSize = 64;

// All transparent black until fillPalette has run.
extern CColor palette[kPaletteSize];

// Palette indices; the title screen picks a set at random, the play screen the one at wave % 7.
extern const std::vector<std::vector<int>> starColorSets;

inline constexpr int32_t multiplySteerMin = 5957;
inline constexpr int32_t multiplySteerMax = 26810;

// Entry i is the pixel at (16 * (i % 16), 16 * (i / 16)) of "images/colormap.png"; the picture
// is freed again. Without a picture the palette stays as it was.
void fillPalette(IZapfieldHost* host);

}  // namespace Zapfield
