#pragma once

// A table of drawing primitives for comparing the two draw contexts on their pixels: shapes at
// fractional places, clips at a cell's edges and under an offset, rounded corners, every draw
// mode, lines, ellipses, bitmap paints and bitmaps from source offsets, global alpha and a
// gradient. Each draws into a cell of kCellWidth x kCellHeight at the context's offset.

#include <functional>
#include <memory>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CDrawContext.h"

namespace drawtest {

constexpr int kCellWidth = 96;
constexpr int kCellHeight = 64;
// What every cell is filled with before its primitive draws.
inline const Merra::CColor kCellBackground(40, 44, 60, 255);

struct Primitive {
    const char* name;
    std::function<void(Merra::CDrawContext&, Merra::CBitmap&)> draw;
};

const std::vector<Primitive>& primitives();

// Four coloured quadrants with a dark frame and a half-transparent column, 24 x 16,
// premultiplied, that the bitmap primitives draw.
std::unique_ptr<Merra::CBitmap> patternBitmap();

}  // namespace drawtest
