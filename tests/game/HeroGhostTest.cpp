#include "source/game/objects/HeroGhost.h"

#include <gtest/gtest.h>

#include "source/game/data/Palette.h"
#include "source/game/objects/Star.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using gametest::RasterDrawCallback;
using Zapfield::CColor;
using Zapfield::HeroGhost;

constexpr CColor kGhostUnpainted{0, 0, 0, 0};

class HeroGhostFixture : public ::testing::Test {
protected:
    HeroGhostFixture()
    {
        gametest::fillIndexedPalette();
        ghost.position = {10.0f, 200.0f};
        ghost.addChild(&child);
    }
    ~HeroGhostFixture() override { ghost.removeChild(&child); }

    gametest::PaletteScope paletteScope;
    HeroGhost ghost;
    Zapfield::Star child{4, {600.0f, 100.0f}, {9, 9, 9, 255}, {0.0f, 0.0f}, 0.0f, -1, false};
};

TEST_F(HeroGhostFixture, DrawsTheShipsThreeBarsInPaletteTwelveThenItsChildren)
{
    EXPECT_TRUE(ghost.visible);
    RasterDrawCallback raster;
    ghost.draw(&raster, 16);
    const CColor ghostColor = Zapfield::palette[12];
    struct Probe {
        int x, y;
        bool painted;
    };
    const Probe probes[] = {
        {10, 180, true},  {19, 219, true},  {20, 219, false}, {10, 179, false}, {9, 200, false},
        {39, 190, true},  {39, 209, true},  {40, 209, false}, {39, 189, false}, {49, 197, true},
        {49, 202, true},  {50, 200, false}, {45, 196, false}, {45, 203, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(raster.pixel(p.x, p.y), p.painted ? ghostColor : kGhostUnpainted) << p.x << "," << p.y;
    // 10 x 40, 30 x 20 and 40 x 6 less their overlaps, and the child's dot.
    RasterDrawCallback childAlone;
    child.draw(&childAlone, 16);
    EXPECT_GT(childAlone.paintedPixels(), 0);
    EXPECT_EQ(raster.paintedPixels(), 400 + 400 + 60 + childAlone.paintedPixels());
    EXPECT_EQ(raster.pixel(600, 100), child.color);
}

TEST_F(HeroGhostFixture, HiddenItDrawsNothingNotEvenItsChildren)
{
    ghost.visible = false;
    RasterDrawCallback raster;
    ghost.draw(&raster, 16);
    EXPECT_EQ(raster.paintedPixels(), 0);
}

}  // namespace
