#include "source/game/objects/Boss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/game/data/ChordTables.h"
#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/NoteColors.h"
#include "source/game/objects/Hero.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::Boss;
using Zapfield::GameState;

constexpr int kIntroMs = 2200;

class BossFixture : public ::testing::Test {
protected:
    BossFixture()
    {
        gametest::fillIndexedPalette();
        hero.position = {10.0f, 174.0f};
        GameState::getInstance().bossArrived = true;
    }

    // As the enemy control makes it.
    Boss make(int hitPoints = 600)
    {
        Zapfield::Chord chord;
        chord.name = "C";
        return Boss(chord, 649, 174, -10, hitPoints, &hero);
    }

    // ms in ticks of step.
    static void run(Boss& boss, int ms, int step = 10)
    {
        for (int t = 0; t < ms; t += step)
            boss.onTimer(step);
    }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand rand;
    Zapfield::Hero hero;
};

TEST_F(BossFixture, EntersAtTheRightShowingDashesWithItsBossBoxes)
{
    gametest::setGameRand({0, 3});
    Boss boss = make(600);
    EXPECT_FALSE(GameState::getInstance().bossArrived);
    EXPECT_EQ(boss.label, "---");
    EXPECT_EQ(boss.position.x, 879.0f);
    EXPECT_EQ(boss.position.y, 174.0f);
    EXPECT_EQ(boss.points, 5000.0f);
    EXPECT_EQ(boss.hitPoints, 600.0f);
    EXPECT_EQ(boss.color, Zapfield::palette[1]);
    EXPECT_EQ(boss.fireDelay, 1000);  // 0 % 18000 + 1000, drawn by the enemy part first
    EXPECT_EQ(boss.chordIndex, 3);
    EXPECT_EQ(boss.chordName, Zapfield::bossChordsUS[0][3]);
    ASSERT_EQ(boss.hitBoxes.size(), 3u);
    const Zapfield::HitBox expected[] = {
        {879.0f - 52.5f, 174.0f - 26.25f, 105.0f, 52.5f},
        {879.0f + 31.500002f, 174.0f - 42.0f, 31.500002f, 84.0f},
        {879.0f + 63.000004f, 174.0f - 63.000004f, 42.0f, 126.00001f},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(boss.hitBoxes[i].left, expected[i].left) << "box " << i;
        EXPECT_EQ(boss.hitBoxes[i].top, expected[i].top) << "box " << i;
        EXPECT_EQ(boss.hitBoxes[i].width, expected[i].width) << "box " << i;
        EXPECT_EQ(boss.hitBoxes[i].height, expected[i].height) << "box " << i;
    }
}

TEST_F(BossFixture, TheFirstChordIsNeverTheGroupsLastAndComesFromTheWavesGroup)
{
    const struct {
        int wave;
        const char* layout;
        int draw;
    } cases[] = {{0, "US", 0}, {4, "US", 7}, {9, "EU", 32766}, {14, "US", 32767}, {24, "EU", 5}, {99, "US", 1}};
    for (const auto& row : cases) {
        GameState::getInstance().wave = row.wave;
        GameState::getInstance().keyLayout = row.layout;
        // From wave 36 the enemy part draws no fire delay, so the chord takes the first draw.
        if (row.wave < 36)
            gametest::setGameRand({0, row.draw});
        else
            gametest::setGameRand({row.draw});
        Boss boss = make();
        const int group = std::min(row.wave / 5, 4);
        const int size = int(Zapfield::bossChordsUS[size_t(group)].size());
        SCOPED_TRACE(testing::Message() << "wave " << row.wave << " " << row.layout);
        EXPECT_EQ(boss.chordGroup, group);
        EXPECT_EQ(boss.chordIndex, row.draw % (size - 1));
        const Zapfield::ChordTable& table =
            std::string(row.layout) == "US" ? Zapfield::bossChordsUS : Zapfield::bossChordsEU;
        EXPECT_EQ(boss.chordName, table[size_t(group)][size_t(boss.chordIndex)]);
        EXPECT_EQ(boss.root, Zapfield::chordRoot(boss.chordName, row.layout));
        EXPECT_EQ(boss.label, "---");
    }
}

TEST_F(BossFixture, SlidesFrom879To649AtAHundredPixelsPerSecondAndStays)
{
    Boss boss = make();
    const struct {
        int until;
        float x;
    } cases[] = {{500, 829.0f}, {1000, 779.0f}, {2300, 649.0f}, {4000, 649.0f}};
    int now = 0;
    for (const auto& row : cases) {
        run(boss, row.until - now);
        now = row.until;
        EXPECT_NEAR(boss.position.x, row.x, 0.01f) << row.until << " ms";  // 0.1 px steps in floats
    }
    EXPECT_EQ(boss.position.x, 649.0f);
}

TEST_F(BossFixture, ArrivesAtTheFirstUpdateAfterItsEntryAndShowsItsFirstChord)
{
    Boss boss = make();
    run(boss, kIntroMs);
    EXPECT_FALSE(GameState::getInstance().bossArrived);
    EXPECT_EQ(boss.label, "---");
    boss.onTimer(10);
    EXPECT_TRUE(GameState::getInstance().bossArrived);
    EXPECT_EQ(boss.label, boss.chordName);
    EXPECT_EQ(boss.chordName, Zapfield::bossChordsUS[0][size_t(boss.chordIndex)]);
    EXPECT_EQ(boss.color, Zapfield::palette[core2D::noteColorIndex[boss.root]]);
}

TEST_F(BossFixture, AFlashDoesNotRunDownDuringTheEntry)
{
    Boss boss = make();
    boss.flash();
    run(boss, kIntroMs);
    EXPECT_TRUE(boss.flashing);
    EXPECT_EQ(boss.flashTime, 0);
    run(boss, 110);
    EXPECT_FALSE(boss.flashing);
}

TEST_F(BossFixture, ChangesItsChordEverySixSecondsOfFight)
{
    Boss boss = make();
    run(boss, kIntroMs);
    std::vector<int> changedAt;
    std::string shown = boss.label;
    for (int now = 10; now <= 20000; now += 10) {
        const int before = boss.chordTime;
        boss.onTimer(10);
        if (boss.chordTime < before) {
            changedAt.push_back(now);
            EXPECT_EQ(boss.label, Zapfield::bossChordsUS[0][size_t(boss.chordIndex)]);
            EXPECT_EQ(boss.color, Zapfield::palette[core2D::noteColorIndex[boss.root]]);
        } else {
            EXPECT_EQ(boss.label, shown) << now;
        }
        shown = boss.label;
    }
    // The first change comes at once, as chordTime starts full; its 10 ms overshoot is kept.
    EXPECT_EQ(changedAt, (std::vector<int>{10, 6000, 12000, 18000}));
}

TEST_F(BossFixture, FiresEverFasterUntilItsBaseIs480)
{
    Boss boss = make();
    std::vector<int> bases;
    boss.onFire = [&](Zapfield::Enemy* e) {
        EXPECT_EQ(e, &boss);
        bases.push_back(boss.fireBase);
    };
    run(boss, kIntroMs);
    EXPECT_TRUE(bases.empty());
    int previousBase = boss.fireBase;
    int lastDelay = boss.fireDelay;
    int sinceShot = 0;
    while (bases.size() < 70) {
        boss.onTimer(10);
        sinceShot += 10;
        if (boss.fireTime == 0) {
            // The shot came when the last delay was due, with the next delay drawn from the old base.
            EXPECT_GE(sinceShot, lastDelay);
            EXPECT_LT(sinceShot, lastDelay + 10);
            EXPECT_GE(boss.fireDelay, int(float(previousBase) * 0.33f));
            EXPECT_LT(boss.fireDelay, int(float(previousBase) * 0.33f) + previousBase);
            previousBase = boss.fireBase;
            lastDelay = boss.fireDelay;
            sinceShot = 0;
        }
    }
    // The base is read after the shot's own step.
    EXPECT_EQ(bases[0], 3000);
    EXPECT_EQ(bases[62], 3000 - 40 * 62);
    EXPECT_EQ(bases[63], 480);
    EXPECT_EQ(bases[69], 480);
    EXPECT_EQ(boss.fireBase, 480);
}

TEST_F(BossFixture, PointsFallByTwentyPerSecondOfFight)
{
    Boss boss = make();
    run(boss, kIntroMs);
    EXPECT_EQ(boss.points, 5000.0f);
    const struct {
        int fightMs;
        float points;
    } cases[] = {{1000, 4980.0f}, {5000, 4900.0f}, {30000, 4400.0f}};
    int now = 0;
    for (const auto& row : cases) {
        // Ticks of 100 ms, so that the rounding of each 2-point step at 5000 (a float step of
        // 0.0005) stays far below the tolerance.
        run(boss, row.fightMs - now, 100);
        now = row.fightMs;
        EXPECT_NEAR(boss.points, row.points, 0.05f) << row.fightMs;
    }
    GameState::getInstance().worldSpeed = 0.5f;
    run(boss, 1000, 100);
    EXPECT_NEAR(boss.points, 4390.0f, 0.05f);
}

TEST_F(BossFixture, DriftsBetween74And274)
{
    Boss boss = make();
    run(boss, kIntroMs);
    float lowest = 174.0f;
    float highest = 174.0f;
    for (int t = 0; t < 60000; t += 10) {
        boss.onTimer(10);
        lowest = std::min(lowest, boss.position.y);
        highest = std::max(highest, boss.position.y);
        ASSERT_EQ(boss.hitBoxes[0].top, boss.position.y - 26.25f);
    }
    EXPECT_GE(lowest, 74.0f);
    EXPECT_LE(highest, 274.0f);
    EXPECT_LT(lowest, 120.0f);  // sixty drifts cover most of the range
    EXPECT_GT(highest, 230.0f);
}

TEST_F(BossFixture, DrawsEvenDetachedInItsEntryColourWithTheDashes)
{
    Boss boss = make();
    run(boss, kIntroMs + 500);
    ASSERT_EQ(boss.position.x, 649.0f);
    boss.label = "---";
    boss.color = Zapfield::palette[1];
    gametest::RasterDrawCallback raster;
    boss.draw(&raster, 10);
    const float y = boss.position.y;
    EXPECT_EQ(raster.pixel(597, int(y)), Zapfield::palette[1]);
    EXPECT_EQ(raster.pixel(595, int(y)), (Zapfield::CColor{0, 0, 0, 0}));
    EXPECT_EQ(raster.pixel(740, int(y - 60)), Zapfield::palette[1]);  // the tail, 712..754
    ASSERT_EQ(raster.texts.size(), 1u);
    EXPECT_EQ(raster.texts[0].text, "---");
    EXPECT_EQ(raster.texts[0].area.left, 649.0f - 16.0f);
}

}  // namespace
