#include "source/game/objects/Starfield.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"
#include "source/game/objects/Star.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::CColor;
using Zapfield::Star;
using Zapfield::Starfield;

constexpr Starfield::Area kGameViewArea = {0, 0, 779, 349};

// Each test sees a palette of distinct colours (entry i is (i, 2i, 3i, 255)) and the generator
// at its load state, and leaves both and the game state as they were.
class StarfieldTest : public ::testing::Test {
protected:
    StarfieldTest()
    {
        for (int i = 0; i < Zapfield::kPaletteSize; ++i)
            Zapfield::palette[i] = paletteEntry(i);
    }
    static CColor paletteEntry(int i) { return CColor{uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255}; }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand loadState;
};

TEST_F(StarfieldTest, ANewFieldHoldsFiftyStarsOfEntry0InTheSquareAtTheOrigin)
{
    const int minSpeed = 900, speedRange = 400;
    Starfield field(1, minSpeed, speedRange);
    EXPECT_EQ(field.starCount, 50);
    ASSERT_EQ(field.stars.size(), 50u);
    ASSERT_EQ(field.childCount, 50);
    EXPECT_EQ(field.colorIndices, std::vector<int>{0});
    for (size_t i = 0; i < field.stars.size(); ++i) {
        SCOPED_TRACE(i);
        const Star* star = field.stars[i];
        EXPECT_EQ(field.children[i], star);
        EXPECT_GE(star->position.x, 0.0f);
        EXPECT_LT(star->position.x, 50.0f);
        EXPECT_GE(star->position.y, 0.0f);
        EXPECT_LT(star->position.y, 50.0f);
        EXPECT_TRUE(star->size == 2 || star->size == 3);
        EXPECT_EQ(star->color, paletteEntry(0));
        EXPECT_GE(star->speed, float(minSpeed));
        EXPECT_LT(star->speed, float(minSpeed + speedRange));
        EXPECT_EQ(star->direction.x, -1.0f);
        EXPECT_EQ(star->direction.y, 0.0f);
        EXPECT_EQ(star->lifetime, -1);
        EXPECT_TRUE(star->followsWorldSpeed);
        EXPECT_EQ(star->stretched, 1);
        EXPECT_EQ(star->parent, &field);
    }
}

TEST_F(StarfieldTest, TheFirstStarOfANewFieldComesFromTheGeneratorsFirstFiveDraws)
{
    // From the load state: 41, 18467, 6334, 26500, 19169.
    Starfield field(0, 50, 300);
    const Star* first = field.stars.front();
    EXPECT_EQ(first->position.x, float(41 % 50));
    EXPECT_EQ(first->position.y, float(18467 % 50));
    EXPECT_EQ(first->size, 2 + 6334 % 2);
    EXPECT_EQ(first->speed, float(19169 % 300 + 50));
}

TEST_F(StarfieldTest, ResetDrawsPositionSizeColourAndSpeedPerStarInThatOrder)
{
    Starfield field(0, 50, 300);
    const std::vector<int> colors = {5, 9, 7};
    // Per star: x, y, size, colour, speed.
    gametest::ScriptedGameRand script({130, 77, 1, 4, 450, /**/ 99, 0, 2, 2, 299});
    field.reset(2, {10.9f, 20.2f, 100.7f, 50.5f}, colors);
    EXPECT_EQ(field.areaLeft, 10);
    EXPECT_EQ(field.areaTop, 20);
    EXPECT_EQ(field.areaWidth, 100);
    EXPECT_EQ(field.areaHeight, 50);
    EXPECT_EQ(field.colorIndices, colors);
    ASSERT_EQ(field.stars.size(), 2u);
    ASSERT_EQ(field.childCount, 2);
    const struct {
        float x, y;
        int size;
        int paletteIndex;
        float speed;
    } expected[] = {{40, 47, 3, 9, 200}, {109, 20, 2, 7, 349}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Star* star = field.stars[i];
        EXPECT_EQ(star->position.x, expected[i].x);
        EXPECT_EQ(star->position.y, expected[i].y);
        EXPECT_EQ(star->size, expected[i].size);
        EXPECT_EQ(star->halfSize, expected[i].size >> 1);
        EXPECT_EQ(star->color, paletteEntry(expected[i].paletteIndex));
        EXPECT_EQ(star->speed, expected[i].speed);
        EXPECT_EQ(field.children[i], star);
    }
    // The script is used up: the next draw is the generator's first again.
    EXPECT_EQ(Zapfield::gameRand(), 41);
}

TEST_F(StarfieldTest, ResetWithNoStarsDrawsNothingAndLeavesOtherChildrenUpdated)
{
    Starfield field(0, 50, 300);
    gametest::ScriptedGameRand script({1234});
    field.reset(0, kGameViewArea, {1});
    EXPECT_EQ(field.starCount, 0);
    EXPECT_TRUE(field.stars.empty());
    EXPECT_EQ(field.childCount, 0);
    EXPECT_EQ(Zapfield::gameRand(), 1234);  // nothing was drawn

    gametest::RasterDrawCallback raster;
    field.draw(&raster, 16);
    EXPECT_EQ(raster.paintedPixels(), 0);

    Star other(2, {100, 100}, CColor{1, 1, 1, 255}, {1, 0}, 1000, -1, false);
    field.addChild(&other);
    field.onTimer(10);
    EXPECT_FLOAT_EQ(other.position.x, 110.0f);
    field.removeChild(&other);
}

TEST_F(StarfieldTest, ResetReplacesTheStarsAndTheFieldDrawsThem)
{
    Starfield field(0, 50, 300);
    gametest::ScriptedGameRand script({200, 100, 1, 0, 0});
    field.reset(1, kGameViewArea, {12});
    ASSERT_EQ(field.childCount, 1);
    gametest::RasterDrawCallback raster;
    field.draw(&raster, 16);
    EXPECT_EQ(raster.pixel(200, 100), paletteEntry(12));
    EXPECT_EQ(raster.pixel(199, 99), paletteEntry(12));
    EXPECT_EQ(raster.pixel(202, 100), (CColor{0, 0, 0, 0}));
    EXPECT_EQ(raster.paintedPixels(), 9);
}

struct StarWrapCase {
    const char* name;
    float startX;
    int ms;
    bool wraps;
    float expectedX;
};

// One star of speed 300 in an area 779 wide.
void PrintTo(const StarWrapCase& row, std::ostream* out) { *out << row.name; }

const StarWrapCase kStarWrapCases[] = {
    {"XZeroWraps", 0.0f, 0, true, 779.0f},
    {"OvershootCarriesOver", -3.5f, 0, true, 775.5f},
    {"WrapComesBeforeTheMove", -3.5f, 16, true, 775.5f - 4.8f},
    {"JustInsideStays", 0.25f, 0, false, 0.25f},
    {"CrossingTheEdgeInATickIsDrawnBeyondIt", 2.0f, 16, false, 2.0f - 4.8f},
};

class StarfieldWrapTest : public StarfieldTest, public ::testing::WithParamInterface<StarWrapCase> {};

TEST_P(StarfieldWrapTest, StarsAtOrPastTheLeftEdgeReEnterOnTheRightAtANewHeight)
{
    const StarWrapCase& row = GetParam();
    Starfield field(0, 300, 1);
    {
        gametest::ScriptedGameRand script({400, 200, 0, 0, 0});
        field.reset(1, {0, 10, 779, 349}, {3});
    }
    Star* star = field.stars.front();
    ASSERT_EQ(star->speed, 300.0f);
    star->position.x = row.startX;
    gametest::ScriptedGameRand height({123});
    field.onTimer(row.ms);
    // Single-precision steps on a position of up to 779 pixels.
    EXPECT_NEAR(star->position.x, row.expectedX, 1e-3);
    EXPECT_EQ(star->position.y, row.wraps ? float(123 % 349 + 10) : 210.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, StarfieldWrapTest, ::testing::ValuesIn(kStarWrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StarfieldTest, SetSpeedFactorReachesOnlyTheStarsThereAreNow)
{
    Starfield field(1, 900, 1);
    field.reset(3, kGameViewArea, {1});
    for (Star* star : field.stars)
        star->position.x = 500;
    field.setSpeedFactor(2.0f);
    field.onTimer(10);
    for (const Star* star : field.stars)
        EXPECT_NEAR(star->position.x, 500 - 18.0f, 1e-3);  // 900 px/s x 2 for 10 ms

    field.reset(3, kGameViewArea, {1});
    for (Star* star : field.stars) {
        EXPECT_EQ(star->speedFactor, 1.0f);
        star->position.x = 500;
    }
    field.onTimer(10);
    for (const Star* star : field.stars)
        EXPECT_NEAR(star->position.x, 500 - 9.0f, 1e-3);
}

TEST_F(StarfieldTest, TheStarsFollowTheWorldSpeed)
{
    Starfield field(0, 1000, 1);
    field.reset(1, kGameViewArea, {1});
    Star* star = field.stars.front();
    star->position.x = 500;
    Zapfield::GameState::getInstance().worldSpeed = 0.3f;
    field.onTimer(10);
    EXPECT_NEAR(star->position.x, 497.0f, 1e-3);
}

}  // namespace
