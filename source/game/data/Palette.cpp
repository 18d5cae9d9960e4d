#include "source/game/data/Palette.h"

#include "source/game/engine/IZapfieldHost.h"

namespace Zapfield {

CColor palette[kPaletteSize];

const std::vector<std::vector<int>> starColorSets = {
    {11, 12, 14, 15, 1},
    {11, 13, 8, 15, 1},
    {11, 10, 6, 15, 8},
    {11, 2, 9, 15, 7},
    {9, 2, 8, 7},
    {1, 3, 5, 6, 4},
    {1, 3, 5, 6, 4, 10, 5},
};

namespace {

constexpr const char* kColorMapPath = "images/colormap.png";
// The picture holds the colours as 16 x 16 cells, four rows of sixteen.
constexpr int kCellSize = 16;
constexpr int kCellsPerRow = 16;

}  // namespace

void fillPalette(IZapfieldHost* host)
{
    if (!host)
        return;
    CBitmap* picture = host->loadBitmap(kColorMapPath);
    if (!picture)
        return;
    for (int row = 0; row < kPaletteSize / kCellsPerRow; ++row)
        for (int column = 0; column < kCellsPerRow; ++column)
            palette[kCellsPerRow * row + column] = picture->getPixel(kCellSize * column, kCellSize * row);
    host->freeBitmap(picture);
}

}  // namespace Zapfield
