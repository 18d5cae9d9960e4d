#include "source/game/objects/PowerUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/data/PowerUpTables.h"
#include "source/game/engine/GameFont.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using gametest::RasterDrawCallback;
using Zapfield::CColor;
using Zapfield::palette;
using Zapfield::PowerUp;
using Zapfield::SuperPower;

constexpr CColor kBoxUnpainted{0, 0, 0, 0};

struct KindRow {
    const char* tableName;
    const char* label;
    int phase1Color;
};

const KindRow kPlainKinds[] = {
    {"EXTRA LIVE", "1+", 5}, {"SHIELD", "S", 14},     {"SLOW DOWN", "T", 8},      {"BOMB", "B", 2},
    {"UNI SHOT", "U", 7},    {"ENERGY", "E+", 13},    {"DOUBLE POINTS", "x2", 4}, {"LAZER BEAM", "L", 3},
    {"SMART BOMB", "B+", 10}, {"MULTIPLY", "M", 7},   {"COOLER", "C", 6},
};

class PowerUpFixture : public ::testing::Test {
protected:
    PowerUpFixture() { gametest::fillIndexedPalette(); }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand rand;
};

TEST_F(PowerUpFixture, EachKindBlinksFromPaletteElevenToItsOwnColour)
{
    for (const KindRow& row : kPlainKinds) {
        SCOPED_TRACE(row.tableName);
        std::unique_ptr<PowerUp> powerUp(Zapfield::createPowerUp(row.tableName, 200, 100));
        ASSERT_NE(powerUp, nullptr);
        EXPECT_EQ(powerUp->name, row.tableName);
        EXPECT_EQ(powerUp->label, row.label);
        EXPECT_EQ(powerUp->position.x, 200.0f);
        powerUp->moving = false;
        struct Step {
            int ms;
            int phase;
        };
        // 249 ms into the period, 250, 499, then 500 wraps to 0.
        for (const Step step : {Step{0, 0}, Step{249, 0}, Step{1, 1}, Step{249, 1}, Step{1, 0}}) {
            powerUp->onTimer(step.ms);
            ASSERT_EQ(powerUp->blinkPhase, step.phase);
            RasterDrawCallback raster;
            powerUp->draw(&raster, 16);
            EXPECT_EQ(raster.pixel(200, 100), step.phase == 0 ? palette[11] : palette[row.phase1Color]);
            ASSERT_EQ(raster.texts.size(), 1u);
            EXPECT_EQ(raster.texts[0].color, step.phase == 0 ? palette[1] : palette[0]);
        }
        EXPECT_EQ(powerUp->blinkTime, 0);
        EXPECT_EQ(powerUp->position.x, 200.0f) << "not moving, it blinks in place";
    }
}

TEST_F(PowerUpFixture, TheBoxHasBarsAlongItsEdgesAndOpenCorners)
{
    Zapfield::Shield shield("SHIELD", 200, 100);
    RasterDrawCallback raster;
    shield.draw(&raster, 16);
    struct Probe {
        int x, y;
        CColor color;
    };
    // The box is 186..214 both ways, the bars 4 pixels outside it.
    const Probe probes[] = {
        {186, 86, palette[11]}, {213, 113, palette[11]}, {186, 82, palette[1]},    {213, 85, palette[1]},
        {200, 117, palette[1]}, {182, 100, palette[1]},  {217, 113, palette[1]},   {183, 83, kBoxUnpainted},
        {216, 84, kBoxUnpainted}, {184, 115, kBoxUnpainted}, {216, 116, kBoxUnpainted}, {218, 100, kBoxUnpainted},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(raster.pixel(p.x, p.y), p.color) << p.x << "," << p.y;
    EXPECT_EQ(raster.paintedPixels(), 28 * 28 + 4 * 28 * 4);
}

TEST_F(PowerUpFixture, ATwoCharacterLabelStartsFivePixelsFurtherLeft)
{
    Zapfield::Shield one("SHIELD", 200, 100);
    Zapfield::Energy two("ENERGY", 200, 100);
    RasterDrawCallback raster;
    one.draw(&raster, 16);
    two.draw(&raster, 16);
    ASSERT_EQ(raster.texts.size(), 2u);
    const gametest::DrawnText& s = raster.texts[0];
    EXPECT_EQ(s.text, "S");
    EXPECT_EQ(s.area.left, 195.0f);
    EXPECT_EQ(s.area.top, 87.0f);
    EXPECT_EQ(s.area.right, 219.0f);
    EXPECT_EQ(s.area.bottom, 111.0f);
    EXPECT_EQ(s.size, 18);
    EXPECT_EQ(s.font, Zapfield::gameFont);
    EXPECT_EQ(s.align, 0);
    EXPECT_EQ(raster.texts[1].text, "E+");
    EXPECT_EQ(raster.texts[1].area.left, 190.0f);
    EXPECT_EQ(raster.texts[1].area.right, 214.0f);
}

TEST_F(PowerUpFixture, ItFollowsTheGameSpeedNotTheWorldSpeed)
{
    Zapfield::SlowDown slow("SLOW DOWN", 500, 100);
    Zapfield::GameState::getInstance().worldSpeed = 0.3f;
    slow.onTimer(100);
    EXPECT_FLOAT_EQ(slow.position.x, 470.0f);
    Zapfield::GameState::getInstance().gameSpeed = 0.5f;
    slow.onTimer(100);
    EXPECT_FLOAT_EQ(slow.position.x, 455.0f);
    EXPECT_EQ(slow.position.y, 100.0f);
    // A tick longer than the period keeps the remainder.
    slow.onTimer(1300);
    EXPECT_EQ(slow.blinkTime, 0);
    slow.onTimer(1300);
    EXPECT_EQ(slow.blinkTime, 300);
    EXPECT_EQ(slow.blinkPhase, 1);
}

TEST_F(PowerUpFixture, AnEmptyNameNeitherMovesNorDraws)
{
    Zapfield::Bomb inert("", 300, 100);
    inert.onTimer(100);
    EXPECT_EQ(inert.position.x, 300.0f);
    EXPECT_EQ(inert.blinkTime, 0);
    gametest::RecordingDrawCallback recorder;
    inert.draw(&recorder, 16);
    EXPECT_TRUE(recorder.calls.empty());

    gametest::setGameRand({0, 0});
    SuperPower super("", 300, 100);
    super.onTimer(100);
    EXPECT_FLOAT_EQ(super.position.x, 769.0f) << "a super power still moves";
    super.draw(&recorder, 16);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(PowerUpFixture, SuperPowerEntersAtTheRightEdgeAndSwingsBetween74And274)
{
    gametest::setGameRand({5, 9});
    std::unique_ptr<PowerUp> created(Zapfield::createPowerUp("SUPER POWER", 10, 20));
    auto* super = dynamic_cast<SuperPower*>(created.get());
    ASSERT_NE(super, nullptr);
    EXPECT_EQ(super->position.x, 799.0f);
    EXPECT_EQ(super->position.y, 174.0f);
    EXPECT_EQ(super->label, "X");
    EXPECT_EQ(super->wavePhase, 5.0f);
    EXPECT_FLOAT_EQ(super->waveSpeed, 0.55f);
    EXPECT_EQ(super->blinkPeriod, 2500);

    super->onTimer(16);
    // The phase before the tick's step.
    EXPECT_NEAR(super->position.y, 174.0f + 100.0f * std::sin(5.0f), 1e-3);
    float lowest = 1000.0f, highest = -1000.0f;
    for (int tick = 0; tick < 400; ++tick) {
        super->onTimer(16);
        lowest = std::min(lowest, super->position.y);
        highest = std::max(highest, super->position.y);
    }
    EXPECT_GE(lowest, 74.0f);
    EXPECT_LT(lowest, 74.5f);
    EXPECT_LE(highest, 274.0f);
    EXPECT_GT(highest, 273.5f);
}

TEST_F(PowerUpFixture, SuperPowerCyclesSixteenColoursWithTheLabelThreeBehind)
{
    gametest::setGameRand({0, 0});
    SuperPower super("SUPER POWER", 0, 0);
    super.moving = false;
    // Inside the raster, which ends at x 779.
    super.position.x = 300.0f;
    for (int step = 0; step < 20; ++step) {
        SCOPED_TRACE(step);
        super.onTimer(step == 0 ? 0 : 157);
        const int phase = super.blinkPhase;
        ASSERT_GE(phase, 0);
        ASSERT_LT(phase, 16);
        EXPECT_EQ(super.labelColorIndex, (phase + 13) % 16);
        RasterDrawCallback raster;
        super.draw(&raster, 16);
        EXPECT_EQ(raster.pixel(300, 174), palette[phase]);
        EXPECT_EQ(raster.pixel(300, 158), palette[1]) << "the bars stay";
        ASSERT_EQ(raster.texts.size(), 1u);
        EXPECT_EQ(raster.texts[0].color, palette[super.labelColorIndex]);
        EXPECT_EQ(raster.texts[0].area.left, 295.0f);
    }
    EXPECT_EQ(super.position.y, 174.0f);
    // 19 steps of 157 ms: 2983 ms, wrapped to 483, phase 3.
    EXPECT_EQ(super.blinkTime, 483);
    EXPECT_EQ(super.blinkPhase, 3);
}

}  // namespace
