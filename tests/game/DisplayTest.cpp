#include "source/game/objects/Display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using gametest::RasterDrawCallback;
using Zapfield::CColor;
using Zapfield::Display;
using Zapfield::GameState;
using Zapfield::palette;

constexpr CColor kHudUnpainted{0, 0, 0, 0};
// Pixels inside the cells, bars and the progress bar's parts.
constexpr int kCellY = 336;
constexpr int kBarY = 337;
constexpr int kTopBarY = 18;

int energyCellX(int i) { return 95 + 12 * i; }
int lifeCellX(int i) { return 287 + 12 * i; }
int bombCellX(int i) { return 437 + 12 * i; }

GameState& hudState() { return GameState::getInstance(); }

// The palette is filled before the display copies its energy colours.
class DisplayFixture : public ::testing::Test {
protected:
    DisplayFixture()
    {
        gametest::fillIndexedPalette();
        display = std::make_unique<Display>();
        display->prepare();
    }

    std::unique_ptr<RasterDrawCallback> paint(int ms = 16)
    {
        auto raster = std::make_unique<RasterDrawCallback>();
        display->draw(raster.get(), ms);
        return raster;
    }

    const gametest::DrawnText* textAt(const RasterDrawCallback& raster, float left, float top)
    {
        for (const gametest::DrawnText& text : raster.texts)
            if (text.area.left == left && text.area.top == top)
                return &text;
        return nullptr;
    }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    std::unique_ptr<Display> display;
};

TEST_F(DisplayFixture, TheLabelsInOrderInTheGameFontAtTwenty)
{
    auto raster = paint();
    std::vector<std::string> lines;
    for (const gametest::DrawnText& text : raster->texts) {
        lines.push_back(text.text);
        EXPECT_EQ(text.font, Zapfield::gameFont);
        EXPECT_EQ(text.size, 20);
        EXPECT_EQ(text.align, 0);
        EXPECT_EQ(text.color, palette[1]);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"ENERGY", "LIFES", "SCORE: 0", "SHOT: ",
                                               "WAVE: 1         ENEMIES: 0", "-POWER UP-", "HEAT", "BOMBS"}));
    const gametest::DrawnText* score = textAt(*raster, 580, 8);
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->area.right, 780);
    EXPECT_EQ(score->area.bottom, 28);
}

TEST_F(DisplayFixture, TheWaveBarFillsAsItsTwentyEnemiesGo)
{
    struct Row {
        int left;
        int darkFrom;  // 558: nothing dark
    };
    const Row rows[] = {{20, 232}, {10, 395}, {0, 558}};
    hudState().wave = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.left);
        hudState().enemiesLeft = row.left;
        auto raster = paint();
        const gametest::DrawnText* line = textAt(*raster, 240, 11);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text, "WAVE: 1         ENEMIES: " + std::to_string(row.left));
        EXPECT_EQ(line->area.right, 570);
        EXPECT_EQ(line->area.bottom, 26);
        // The 2-pixel frame in palette 12 around the dark part.
        EXPECT_EQ(raster->pixel(230, 9), palette[12]);
        EXPECT_EQ(raster->pixel(231, kTopBarY), palette[12]);
        EXPECT_EQ(raster->pixel(559, 28), palette[12]);
        EXPECT_EQ(raster->pixel(400, 10), palette[12]);
        EXPECT_EQ(raster->pixel(row.darkFrom - 1, kTopBarY), palette[12]);
        if (row.darkFrom < 558) {
            EXPECT_EQ(raster->pixel(row.darkFrom, kTopBarY), palette[0]);
            EXPECT_EQ(raster->pixel(557, 26), palette[0]);
        }
        EXPECT_EQ(raster->pixel(558, kTopBarY), palette[12]);
    }
}

TEST_F(DisplayFixture, ABossShowsItsHitPointsAndPointsNeverBelowZero)
{
    hudState().bossWave = true;
    hudState().bossEnergy = 240;
    hudState().bossMaxEnergy = 240;
    hudState().bossPoints = -40;
    auto raster = paint();
    const gametest::DrawnText* line = textAt(*raster, 240, 11);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, "BOSS: 240 HP   POINTS: 0");
    for (int x : {231, 300, 557})
        EXPECT_EQ(raster->pixel(x, kTopBarY), palette[8]) << x;

    hudState().bossEnergy = 60;
    hudState().bossPoints = 1234;
    raster = paint();
    EXPECT_EQ(textAt(*raster, 240, 11)->text, "BOSS: 60 HP   POINTS: 1234");
    // A quarter left: dark from 232 + 81.5, which covers the centre of pixel 313.
    EXPECT_EQ(raster->pixel(312, kTopBarY), palette[8]);
    EXPECT_EQ(raster->pixel(313, kTopBarY), palette[0]);
}

TEST_F(DisplayFixture, TheScoreAndTheLastShotsName)
{
    hudState().score = 123450;
    display->showChords({std::make_shared<Zapfield::Chord>(Zapfield::Chord{"Amin7", 9, 4}),
                         std::make_shared<Zapfield::Chord>(Zapfield::Chord{"C6", 0, 4})});
    auto raster = paint();
    EXPECT_EQ(textAt(*raster, 580, 8)->text, "SCORE: 123450");
    EXPECT_EQ(textAt(*raster, 5, 8)->text, "SHOT: Amin7");
    display->reset();
    raster = paint();
    EXPECT_EQ(textAt(*raster, 5, 8)->text, "SHOT: ");
}

TEST_F(DisplayFixture, EnergyCellsTakeTheColourOfTheLevel)
{
    struct Row {
        int energy;
        int color;
    };
    for (const Row row : {Row{8, 5}, Row{4, 5}, Row{3, 7}, Row{2, 7}}) {
        SCOPED_TRACE(row.energy);
        hudState().energy = row.energy;
        display->onTimer(16);
        auto raster = paint();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(raster->pixel(energyCellX(i), kCellY), i < row.energy ? palette[row.color] : palette[0]) << i;
        // The gaps between the cells stay clear.
        EXPECT_EQ(raster->pixel(100, kCellY), kHudUnpainted);
    }
}

TEST_F(DisplayFixture, TheLastEnergyCellBlinksWithTheTicks)
{
    hudState().energy = 1;
    // Shown while the blink time at the tick is at most 250 of each 500 ms.
    const bool shown[] = {true, true, true, true, true, true, false, false, false, false, true, true};
    for (size_t tick = 0; tick < std::size(shown); ++tick) {
        SCOPED_TRACE(tick);
        display->onTimer(50);
        // Paints in between change nothing.
        paint();
        auto raster = paint();
        EXPECT_EQ(raster->pixel(energyCellX(0), kCellY), shown[tick] ? palette[2] : kHudUnpainted);
        EXPECT_EQ(raster->pixel(energyCellX(7), kCellY), shown[tick] ? palette[0] : kHudUnpainted);
    }
    hudState().energy = 2;
    display->onTimer(50);
    EXPECT_EQ(paint()->pixel(energyCellX(1), kCellY), palette[7]);
}

TEST_F(DisplayFixture, ALostCellFlashesOnQuickeningThenSlowingPaints)
{
    hudState().energy = 4;
    display->showHit();
    hudState().energy = 3;
    display->onTimer(16);
    const std::vector<int> lit = {1, 4, 6, 8, 11, 12, 15, 16, 17, 22, 23, 24, 25, 26, 27, 28};
    std::vector<int> seen;
    for (int paintNumber = 1; paintNumber <= 140; ++paintNumber) {
        auto raster = paint();
        const CColor cell = raster->pixel(131, kCellY);
        if (cell == palette[7])
            seen.push_back(paintNumber);
        else
            EXPECT_EQ(cell, palette[0]) << paintNumber;
        EXPECT_EQ(raster->pixel(126, kCellY), cell);
        EXPECT_EQ(raster->pixel(135, kCellY), cell);
        EXPECT_EQ(raster->pixel(energyCellX(4), kCellY), palette[0]) << "only the lost cell";
    }
    EXPECT_EQ(seen, lit);
    EXPECT_GE(display->flashTime, 30.0f);
}

TEST_F(DisplayFixture, WithoutAFlashTheLostCellStaysEmpty)
{
    hudState().energy = 3;
    display->onTimer(16);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(paint()->pixel(131, kCellY), palette[0]);
}

TEST_F(DisplayFixture, LivesAndBombsFillTheirCells)
{
    struct Row {
        int lives;
        int bombs;
    };
    for (const Row row : {Row{0, 0}, Row{2, 1}, Row{6, 3}, Row{5, 2}}) {
        SCOPED_TRACE(row.lives);
        hudState().lives = row.lives;
        hudState().bombs = row.bombs;
        auto raster = paint();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(raster->pixel(lifeCellX(i), kCellY), i < row.lives ? palette[14] : palette[0]) << i;
        EXPECT_EQ(raster->pixel(lifeCellX(5), kCellY), kHudUnpainted);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(raster->pixel(bombCellX(i), kCellY), i < row.bombs ? palette[8] : palette[0]) << i;
    }
}

TEST_F(DisplayFixture, ThePowerUpBarAndLabel)
{
    hudState().powerUpTimeLeft = 0.5f;
    hudState().powerUpName = "SHIELD";
    auto raster = paint();
    EXPECT_EQ(textAt(*raster, 510, 326)->text, "-POWER UP-") << "not running";
    EXPECT_EQ(raster->pixel(490, 327), palette[14]);
    EXPECT_EQ(raster->pixel(584, kBarY), palette[14]);
    EXPECT_EQ(raster->pixel(585, kBarY), palette[0]);
    EXPECT_EQ(raster->pixel(677, 344), palette[0]);
    EXPECT_EQ(raster->pixel(679, kBarY), palette[14]);

    hudState().powerUpActive = true;
    EXPECT_EQ(textAt(*paint(), 510, 326)->text, "SHIELD");
}

TEST_F(DisplayFixture, TheHeatBarIsPaletteFourteenOnlyWhileCoolerRuns)
{
    struct Row {
        const char* name;
        bool active;
        int background;
    };
    const Row rows[] = {
        {"COOLER", true, 14}, {"COOLER", false, 8}, {"COOLER ", true, 8}, {"cooler", true, 8}, {"SHIELD", true, 8}};
    hudState().heat = 0.5f;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.active ? " running" : " stopped"));
        hudState().powerUpName = row.name;
        hudState().powerUpActive = row.active;
        auto raster = paint();
        EXPECT_EQ(raster->pixel(690, kBarY), palette[2]);
        EXPECT_EQ(raster->pixel(724, kBarY), palette[2]);
        EXPECT_EQ(raster->pixel(725, kBarY), palette[row.background]);
        EXPECT_EQ(raster->pixel(759, 346), palette[row.background]);
        EXPECT_EQ(raster->pixel(760, kBarY), kHudUnpainted);
    }
}

TEST_F(DisplayFixture, OverheatedTheHeatBarFlashesWithThePaints)
{
    hudState().heat = 0.5f;
    hudState().overheated = true;
    struct Step {
        int ms;
        bool full;  // by the blink time before this paint
    };
    const Step steps[] = {{101, false}, {98, true}, {1, true}, {100, false}, {0, false}, {1, false}, {0, true}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        auto raster = paint(steps[i].ms);
        EXPECT_EQ(raster->pixel(750, kBarY), steps[i].full ? palette[7] : palette[8]);
        EXPECT_EQ(raster->pixel(700, kBarY), steps[i].full ? palette[7] : palette[2]);
    }
    hudState().overheated = false;
    EXPECT_EQ(paint()->pixel(750, kBarY), palette[8]);
}

}  // namespace
