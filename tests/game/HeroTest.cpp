#include "source/game/objects/Hero.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::CColor;
using Zapfield::Hero;

constexpr CColor kHeroNoPaint{0, 0, 0, 0};
constexpr int kSettleTicks = 3000;

struct SteerCase {
    unsigned steer;
    float target;
};

TEST(HeroTest, TheSteeringValuePicksALaneInTenthsWithTheBordersWhereTheyFall)
{
    const SteerCase cases[] = {
        {0, 1.0f},      {1489, 1.0f},  {1490, 0.9f},  {4766, 0.9f},  {4767, 0.8f},  {14596, 0.6f},
        {14597, 0.5f},  {16384, 0.5f}, {17873, 0.5f}, {17874, 0.4f}, {30980, 0.1f}, {30981, 0.0f},
        {32639, 0.0f},
        // Taken modulo 65536.
        {65536 + 16384, 0.5f}, {65536 + 1490, 0.9f},
    };
    for (const SteerCase& row : cases) {
        Hero hero;
        hero.setTargetFromPitchBend(row.steer);
        EXPECT_EQ(hero.target, row.target) << "steering " << row.steer;
    }
}

struct SettleCase {
    unsigned steer;
    float settledY;
};

class HeroDrawTest : public ::testing::Test {
protected:
    HeroDrawTest() { gametest::fillIndexedPalette(); }

    // The ship at the play screen's x, settled on the lane of the steering value.
    void settle(unsigned steer)
    {
        hero.position.x = 10;
        hero.setTargetFromPitchBend(steer);
        for (int i = 0; i < kSettleTicks; ++i)
            hero.onTimer(5);
    }

    CColor drawnAt(int x, int y)
    {
        gametest::RasterDrawCallback raster;
        hero.draw(&raster, 5);
        return raster.pixel(x, y);
    }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    Hero hero;
};

TEST_F(HeroDrawTest, SettlesOnItsLanesY)
{
    // The glide towards 1.0 stops a step short once 6 % of the rest rounds away: y 288, not 289.
    const SettleCase cases[] = {{16384, 174}, {32639, 60}, {0, 288}, {8044, 220}, {27704, 82}};
    for (const SettleCase& row : cases) {
        settle(row.steer);
        EXPECT_EQ(hero.position.y, row.settledY) << "steering " << row.steer;
    }
}

TEST_F(HeroDrawTest, GlidesSixPercentOfTheWayPerUpdateWhateverTheMilliseconds)
{
    hero.setTargetFromPitchBend(32639);
    hero.onTimer(1);
    EXPECT_FLOAT_EQ(hero.current, 0.47f);
    hero.onTimer(100);
    EXPECT_FLOAT_EQ(hero.current, 0.4418f);
    EXPECT_EQ(hero.position.y, 161);  // 229 x 0.4418 = 101.17
}

struct ShipPixel {
    int x;
    int y;
    bool painted;
};

TEST_F(HeroDrawTest, DrawsItsThreeBarsInPaletteFifteenAtItsLane)
{
    settle(16384);
    ASSERT_EQ(hero.position.y, 174);
    const CColor bright = Zapfield::palette[15];
    // Rear bar 10..20 x 154..194, middle 10..40 x 164..184, nose 10..50 x 171..177.
    const ShipPixel pixels[] = {
        {10, 154, true}, {19, 193, true},  {20, 194, false}, {20, 193, false}, {9, 174, false},
        {39, 183, true}, {40, 184, false}, {39, 184, false}, {30, 170, true},  {30, 163, false},
        {49, 176, true}, {50, 177, false}, {49, 177, false}, {49, 171, true},  {49, 170, false},
    };
    gametest::RasterDrawCallback raster;
    hero.draw(&raster, 5);
    for (const ShipPixel& p : pixels)
        EXPECT_EQ(raster.pixel(p.x, p.y), p.painted ? bright : kHeroNoPaint) << p.x << ", " << p.y;
}

TEST_F(HeroDrawTest, HiddenDrawsNothing)
{
    settle(16384);
    hero.shown = false;
    gametest::RasterDrawCallback raster;
    hero.draw(&raster, 5);
    EXPECT_EQ(raster.paintedPixels(), 0);
}

struct BlinkCase {
    int elapsed;  // ms of blinking, in 5 ms updates
    int colorIndex;
};

TEST_F(HeroDrawTest, BlinksBrightForTheFirstHalfOfEachPeriodAndDimForTheRest)
{
    settle(16384);
    hero.setBlinking(true);
    const BlinkCase cases[] = {{5, 15}, {245, 15}, {250, 14}, {495, 14}, {505, 15}, {745, 15}, {750, 14}};
    int elapsed = 0;
    for (const BlinkCase& row : cases) {
        while (elapsed < row.elapsed) {
            hero.onTimer(5);
            elapsed += 5;
        }
        EXPECT_EQ(drawnAt(15, 174), Zapfield::palette[row.colorIndex]) << row.elapsed << " ms";
    }
}

TEST_F(HeroDrawTest, StoppedBlinkingIsBrightAndANewShieldContinuesThePeriod)
{
    settle(16384);
    hero.setBlinking(true);
    for (int i = 0; i < 46; ++i)
        hero.onTimer(5);  // 230 ms into the period
    hero.setBlinking(false);
    hero.onTimer(5);
    EXPECT_EQ(drawnAt(15, 174), Zapfield::palette[15]);
    hero.setBlinking(true);
    hero.onTimer(20);
    EXPECT_EQ(drawnAt(15, 174), Zapfield::palette[14]);
}

}  // namespace
