#include "source/game/objects/PowerUpControl.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/PowerUpTables.h"
#include "source/game/objects/Hero.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::Enemy;
using Zapfield::GameState;
using Zapfield::PowerUpControl;

GameState& carrierState() { return GameState::getInstance(); }

std::map<std::string, int> choicesOverDraws(const std::string* names, const int* weights, int count, int draws)
{
    std::map<std::string, int> chosen;
    for (int r = 0; r < draws; ++r) {
        gametest::setGameRand({r});
        ++chosen[PowerUpControl::pickRandomName(names, weights, count)];
    }
    return chosen;
}

TEST(PowerUpControlChoiceTest, TheFirstEntryWinsOneDrawMoreAndTheLastOneFewer)
{
    gametest::ScriptedGameRand rand;
    EXPECT_EQ(choicesOverDraws(Zapfield::powerUpNames, Zapfield::powerUpWeights, Zapfield::kPowerUpCount, 40),
              (std::map<std::string, int>{{"EXTRA LIVE", 2}, {"SHIELD", 3}, {"SLOW DOWN", 4}, {"BOMB", 4},
                                          {"UNI SHOT", 5}, {"ENERGY", 2}, {"DOUBLE POINTS", 2}, {"LAZER BEAM", 6},
                                          {"SMART BOMB", 3}, {"MULTIPLY", 5}, {"SUPER POWER", 1}, {"COOLER", 3}}));
    EXPECT_EQ(
        choicesOverDraws(Zapfield::bossPowerUpNames, Zapfield::bossPowerUpWeights, Zapfield::kBossPowerUpCount, 24),
        (std::map<std::string, int>{{"BOMB", 5}, {"UNI SHOT", 5}, {"ENERGY", 2}, {"LAZER BEAM", 5},
                                    {"SMART BOMB", 3}, {"MULTIPLY", 4}}));
}

// Enemies from wave 36 on draw no fire delay, so the script holds only the control's draws.
class PowerUpControlFixture : public ::testing::Test {
protected:
    PowerUpControlFixture()
    {
        carrierState().wave = 36;
        ghostBelow.position = {10.0f, 300.0f};
        ghostAbove.position = {10.0f, 100.0f};
        hero.position = {10.0f, 200.0f};
        gametest::setGameRand({0});
        control = std::make_unique<PowerUpControl>(std::vector<core2D::Object2D*>{&ghostBelow, &ghostAbove, &hero});
        control->onCollect = [this](std::string name) { collected.push_back(name); };
    }

    Enemy* newEnemy()
    {
        enemies.push_back(std::make_unique<Enemy>(Zapfield::Chord{"C", 0, 1}, 700, 3, 100, 4, &hero));
        return enemies.back().get();
    }

    // The names the next count enemies carry ("" for none).
    std::vector<std::string> assign(int count)
    {
        std::vector<std::string> carried;
        for (int i = 0; i < count; ++i) {
            Enemy* enemy = newEnemy();
            control->consider(enemy);
            carried.push_back(enemy->powerUp);
        }
        return carried;
    }

    gametest::GameStateScope state;
    gametest::ScriptedGameRand rand;
    Zapfield::Hero hero;
    core2D::Object2D ghostBelow;
    core2D::Object2D ghostAbove;
    std::vector<std::unique_ptr<Enemy>> enemies;
    std::vector<std::string> collected;
    std::unique_ptr<PowerUpControl> control;
};

TEST_F(PowerUpControlFixture, AFreshControlsFirstCarrierComesAfterFiveToNineEnemies)
{
    for (const int draw : {0, 4, 32767, 9}) {
        SCOPED_TRACE(draw);
        gametest::setGameRand({draw});
        control = std::make_unique<PowerUpControl>(std::vector<core2D::Object2D*>{&hero});
        const int interval = draw % 5 + 5;
        EXPECT_EQ(control->carrierInterval, interval);
        // The carrier's name, then the next interval.
        gametest::setGameRand({3, 32767});
        std::vector<std::string> expected(size_t(interval - 1), "");
        expected.push_back("SHIELD");
        EXPECT_EQ(assign(interval), expected);
        EXPECT_EQ(control->carrierCount, 0);
        EXPECT_EQ(control->carrierInterval, 11);
    }
}

TEST_F(PowerUpControlFixture, TheNextIntervalFollowsTheSquareRootOfADraw)
{
    struct Row {
        int draw;
        int interval;
    };
    // sqrt(draw / 32767) x 10, truncated; 0 counts as 1; then one more.
    for (const Row row : {Row{0, 2}, Row{327, 2}, Row{1311, 3}, Row{8192, 6}, Row{32766, 10}, Row{32767, 11}}) {
        SCOPED_TRACE(row.draw);
        control->carrierCount = control->carrierInterval - 1;
        control->lastName.clear();
        gametest::setGameRand({3, row.draw});
        assign(1);
        EXPECT_EQ(control->carrierInterval, row.interval);
    }
}

TEST_F(PowerUpControlFixture, TwoCarriersInARowNeverShareAName)
{
    control->carrierInterval = 1;
    // SHIELD, interval 2; then SHIELD again (refused), SLOW DOWN, interval 2.
    gametest::setGameRand({3, 0, 3, 5, 0});
    EXPECT_EQ(assign(3), (std::vector<std::string>{"SHIELD", "", "SLOW DOWN"}));
    EXPECT_EQ(control->lastName, "SLOW DOWN");
}

TEST_F(PowerUpControlFixture, DoublePointsIsCarriedOncePerGameUntilReset)
{
    control->carrierInterval = 1;
    // DOUBLE POINTS; then DOUBLE POINTS twice (refused) and EXTRA LIVE.
    gametest::setGameRand({20, 0, 20, 21, 0, 0, 20, 0});
    EXPECT_EQ(assign(4), (std::vector<std::string>{"DOUBLE POINTS", "", "EXTRA LIVE", ""}));
    EXPECT_EQ(control->doublePointsGiven, 1);
    control->reset();
    EXPECT_EQ(control->doublePointsGiven, 0);
    EXPECT_EQ(control->lastName, "");
    EXPECT_EQ(assign(2), (std::vector<std::string>{"DOUBLE POINTS", ""}));

    // A released one counts as given too.
    control->reset();
    control->release("DOUBLE POINTS", 300, 200);
    EXPECT_EQ(control->doublePointsGiven, 1);
}

TEST_F(PowerUpControlFixture, NoSmartBombWhileThePlayerHoldsThree)
{
    control->carrierInterval = 1;
    carrierState().bombs = 3;
    gametest::setGameRand({29, 0, 0});
    EXPECT_EQ(assign(1), (std::vector<std::string>{"EXTRA LIVE"}));
    carrierState().bombs = 2;
    control->carrierCount = 1;
    gametest::setGameRand({29, 0});
    EXPECT_EQ(assign(1), (std::vector<std::string>{"SMART BOMB"}));
}

TEST_F(PowerUpControlFixture, ReleasesTheKindOfTheTableNameAndNothingForOthers)
{
    for (int i = 0; i < Zapfield::kPowerUpCount; ++i)
        control->spawnPowerUp(Zapfield::powerUpNames[i], 300, 150);
    ASSERT_EQ(control->powerUps.size(), 12u);
    EXPECT_EQ(control->children.size(), 12u);
    std::vector<std::string> labels;
    for (const Zapfield::PowerUp* powerUp : control->powerUps)
        labels.push_back(powerUp->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"1+", "S", "T", "B", "U", "E+", "x2", "L", "B+", "M", "X", "C"}));
    EXPECT_EQ(control->powerUps[0]->position.x, 300.0f);
    EXPECT_EQ(control->powerUps[10]->position.x, 799.0f) << "a super power enters at the right edge";

    for (const char* unknown : {"", "shield", "SHIELD ", "EXTRA LIFE"})
        control->spawnPowerUp(unknown, 300, 150);
    EXPECT_EQ(control->powerUps.size(), 12u);
    control->clear();
    EXPECT_TRUE(control->powerUps.empty());
    EXPECT_TRUE(control->children.empty());
    control->removeAll();
    EXPECT_TRUE(control->children.empty());
}

TEST_F(PowerUpControlFixture, CollectsLeftOfFortyWithinFortyFivePixelsByVisibleShips)
{
    struct Row {
        const char* name;
        int x;
        float heroY;
        bool heroVisible;
        bool collected;
    };
    // The power-up sits at y 200; the ghosts are 100 pixels away.
    const Row rows[] = {
        {"at x 40", 40, 200.0f, true, false},      {"at x 39", 39, 200.0f, true, true},
        {"far left", -9, 200.0f, true, true},      {"exactly 45 above", 30, 155.0f, true, false},
        {"44.5 above", 30, 155.5f, true, true},    {"exactly 45 below", 30, 245.0f, true, false},
        {"44.5 below", 30, 244.5f, true, true},    {"invisible ship", 30, 200.0f, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        control->removeAll();
        collected.clear();
        hero.position.y = row.heroY;
        hero.visible = row.heroVisible;
        control->release("SHIELD", row.x, 200);
        control->onTimer(0);
        EXPECT_EQ(collected, row.collected ? std::vector<std::string>{"SHIELD"} : std::vector<std::string>{});
        EXPECT_EQ(control->powerUps.size(), row.collected ? 0u : 1u);
        EXPECT_EQ(control->children.size(), control->powerUps.size());
    }
}

TEST_F(PowerUpControlFixture, OnlyTheOlderOfTwoGoesOnATickAndNothingMoves)
{
    control->release("BOMB", 30, 200);
    control->release("ENERGY", 30, 190);
    control->release("COOLER", 500, 100);
    control->onTimer(16);
    EXPECT_EQ(collected, (std::vector<std::string>{"BOMB"}));
    ASSERT_EQ(control->powerUps.size(), 2u);
    EXPECT_EQ(control->powerUps[1]->position.x, 500.0f);
    EXPECT_EQ(control->powerUps[1]->blinkTime, 0);
    control->onTimer(16);
    EXPECT_EQ(collected, (std::vector<std::string>{"BOMB", "ENERGY"}));
    control->onTimer(16);
    EXPECT_FLOAT_EQ(control->powerUps[0]->position.x, 495.2f);
}

TEST_F(PowerUpControlFixture, OnePastMinusTenGoesWithoutAReport)
{
    hero.position.y = 50.0f;
    control->release("BOMB", -10, 200);
    control->onTimer(0);
    EXPECT_EQ(control->powerUps.size(), 1u);
    control->onTimer(4);
    EXPECT_EQ(control->powerUps.size(), 1u) << "moved to -11.2 on this tick";
    control->onTimer(0);
    EXPECT_TRUE(control->powerUps.empty());
    EXPECT_TRUE(control->children.empty());
    EXPECT_TRUE(collected.empty());
}

TEST_F(PowerUpControlFixture, ABossWaveReleasesEveryTwentyFiveSecondsKeepingTheRemainder)
{
    // A still game, so that each power-up stays where it was released.
    carrierState().gameSpeed = 0.0f;
    control->onTimer(60000);
    EXPECT_EQ(control->spawnTimer, 0) << "only while a boss is on the field";

    carrierState().bossWave = true;
    // BOMB at y 268, then LAZER BEAM at y 80.
    gametest::setGameRand({0, 188, 15, 189});
    control->onTimer(60000);
    ASSERT_EQ(control->powerUps.size(), 1u);
    EXPECT_EQ(control->powerUps[0]->name, "BOMB");
    EXPECT_EQ(control->powerUps[0]->position.x, 799.0f);
    EXPECT_EQ(control->powerUps[0]->position.y, 268.0f);
    EXPECT_EQ(control->spawnTimer, 35000);
    control->onTimer(0);
    ASSERT_EQ(control->powerUps.size(), 2u);
    EXPECT_EQ(control->powerUps[1]->name, "LAZER BEAM");
    EXPECT_EQ(control->powerUps[1]->position.y, 80.0f);
    EXPECT_EQ(control->spawnTimer, 10000);

    carrierState().bossWave = false;
    control->reset();
    control->onTimer(20000);
    EXPECT_EQ(control->spawnTimer, 10000) << "kept across waves and games";
}

}  // namespace
