#include "source/game/data/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::CColor;
using Zapfield::palette;

// A colour that names its cell's corner, and another for every pixel beside the corners.
CColor cornerColor(int x, int y) { return CColor{uint8_t(x), uint8_t(y), uint8_t(x / 16 + y / 16 * 16), 255}; }
constexpr CColor kBetweenCorners{7, 7, 7, 7};

class PaletteTest : public ::testing::Test {
protected:
    PaletteTest()
    {
        gametest::FakeBitmap& picture = host.addBitmap("images/colormap.png", 256, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x)
                picture.setPixel(x, y, x % 16 == 0 && y % 16 == 0 ? cornerColor(x, y) : kBetweenCorners);
    }

    gametest::PaletteScope saved;
    gametest::FakeZapfieldHost host;
};

TEST_F(PaletteTest, EachEntryIsTheTopLeftPixelOfItsCellRowByRow)
{
    std::fill(std::begin(palette), std::end(palette), CColor{0, 0, 0, 0});
    Zapfield::fillPalette(&host);
    EXPECT_EQ(palette[17], cornerColor(16, 16));
    EXPECT_EQ(palette[63], cornerColor(240, 48));
    for (int i = 0; i < Zapfield::kPaletteSize; ++i)
        EXPECT_EQ(palette[i], cornerColor(16 * (i % 16), 16 * (i / 16))) << "entry " << i;
}

TEST_F(PaletteTest, ThePictureIsLoadedOnceAndFreedOnce)
{
    Zapfield::fillPalette(&host);
    EXPECT_EQ(host.log, (std::vector<std::string>{"loadBitmap images/colormap.png", "freeBitmap images/colormap.png"}));
    EXPECT_EQ(host.liveBitmaps(), 0);
}

TEST(PaletteWithoutPictureTest, AMissingPictureOrHostLeavesThePaletteAsItWas)
{
    gametest::PaletteScope saved;
    for (int i = 0; i < Zapfield::kPaletteSize; ++i)
        palette[i] = CColor{uint8_t(i), 1, 2, 3};
    gametest::FakeZapfieldHost empty;
    Zapfield::fillPalette(&empty);
    Zapfield::fillPalette(nullptr);
    for (int i = 0; i < Zapfield::kPaletteSize; ++i)
        EXPECT_EQ(palette[i], (CColor{uint8_t(i), 1, 2, 3})) << "entry " << i;
    EXPECT_EQ(empty.log, std::vector<std::string>{"loadBitmap images/colormap.png"});
}

TEST(StarColorSetsTest, SevenSetsOfPaletteIndices)
{
    const std::vector<std::vector<int>> expected = {
        {11, 12, 14, 15, 1}, {11, 13, 8, 15, 1}, {11, 10, 6, 15, 8}, {11, 2, 9, 15, 7},
        {9, 2, 8, 7},        {1, 3, 5, 6, 4},    {1, 3, 5, 6, 4, 10, 5},
    };
    EXPECT_EQ(Zapfield::starColorSets, expected);
    std::vector<size_t> sizes;
    for (const auto& set : Zapfield::starColorSets)
        sizes.push_back(set.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{5, 5, 5, 5, 4, 5, 7}));
}

TEST(SteeringLimitsTest, MultiplyKeepsTheSteeringValueInsideTheseBounds)
{
    EXPECT_EQ(Zapfield::multiplySteerMin, 5957);
    EXPECT_EQ(Zapfield::multiplySteerMax, 26810);
}

}  // namespace
