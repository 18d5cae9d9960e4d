#include "source/game/objects/EnemyControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/game/data/ChordTables.h"
#include "source/game/data/GameState.h"
#include "source/game/engine/GameRand.h"
#include "source/game/objects/Boss.h"
#include "source/game/objects/Hero.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::Enemy;
using Zapfield::EnemyControl;
using Zapfield::GameState;

GameState& gameState() { return GameState::getInstance(); }

// The control's callbacks, written down in the order they come as "spawned Cmin 3",
// "removed Cmin 1000", "collided Cmin", "fires Cmin", "done".
class EnemyControlFixture : public ::testing::Test {
protected:
    EnemyControlFixture()
    {
        hero.position = {10.0f, 174.0f};
        // The constructor draws the first lane delay.
        gametest::setGameRand({0});
        control = std::make_unique<EnemyControl>(&hero);
        control->onSpawningDone = [this] { calls.push_back("done"); };
        control->onEnemyCollided = [this](Enemy* e) { calls.push_back("collided " + e->label); };
        // The raw pointer: the unique pointer is already null while it deletes the control.
        control->onEnemyRemoved = [this, raw = control.get()](Enemy* e) {
            EXPECT_EQ(std::count(raw->children.begin(), raw->children.end(), e), 0);
            calls.push_back("removed " + e->label + " " + std::to_string(int(e->points)));
        };
        control->onEnemySpawned = [this](Enemy* e) {
            spawnedX.push_back(e->position.x);
            calls.push_back("spawned " + e->label + " " + std::to_string(e->getLane()));
        };
        control->onEnemyFires = [this](Enemy* e) { calls.push_back("fires " + e->label); };
    }

    // A spawn with the wave group's name at index, in the drawn lane; no fire delay is drawn
    // from wave 36.
    Enemy* spawn(int index, int lane)
    {
        gametest::setGameRand({index, lane, 0});
        EXPECT_TRUE(control->spawnEnemy());
        return control->enemies.back();
    }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand rand;
    Zapfield::Hero hero;
    // Before the control, whose destructor still reports.
    std::vector<std::string> calls;
    std::vector<float> spawnedX;
    std::unique_ptr<EnemyControl> control;
};

TEST_F(EnemyControlFixture, TheFirstEnemyComesAtTheNextUpdateAtX849)
{
    control->startSpawning();
    // Name index, lane, fire delay, then the next spawn delay.
    gametest::setGameRand({2, 4, 0, 0});
    control->onTimer(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"spawned E 4"}));
    EXPECT_EQ(spawnedX, (std::vector<float>{849.0f}));
    EXPECT_EQ(gameState().enemiesSpawned, 1);
    EXPECT_EQ(control->spawnDelay, 1000);
    ASSERT_EQ(control->enemies.size(), 1u);
    EXPECT_EQ(control->children.size(), 1u);
    Enemy* enemy = control->enemies[0];
    EXPECT_EQ(enemy->hitPoints, 4.0f);
    EXPECT_EQ(enemy->hero, &hero);
    // Updated in the same tick as a child.
    EXPECT_FLOAT_EQ(enemy->position.x, 849.0f - 2.56f);
}

struct SpawnDelayCase {
    float factor;
    int draw;
    int delay;
};

TEST_F(EnemyControlFixture, TheNextEnemyComesAfterTheDrawnDelayScaledByTheFactor)
{
    const SpawnDelayCase cases[] = {
        {1.0f, 0, 1000}, {1.0f, 2199, 3199}, {1.0f, 2200, 1000}, {0.75f, 0, 750}, {0.75f, 1649, 2399}, {0.75f, 1650, 750},
    };
    for (const SpawnDelayCase& row : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << row.factor << " draw " << row.draw);
        gameState().enemiesSpawned = 0;
        control->stopAndDeleteAll();
        control->setPacing(row.factor);
        control->startSpawning();
        gametest::setGameRand({0, 5, 0, row.draw});
        control->onTimer(1);
        ASSERT_EQ(control->enemies.size(), 1u);
        EXPECT_EQ(control->spawnDelay, row.delay);
        for (int ms = 1; ms < row.delay; ++ms)
            control->onTimer(1);
        EXPECT_EQ(control->enemies.size(), 1u);
        gametest::setGameRand({0, 7, 0, 0});
        control->onTimer(1);
        EXPECT_EQ(control->enemies.size(), 2u);
    }
}

TEST_F(EnemyControlFixture, ALaneDrawnEqualToTheLastMovesOnWrappingTenToZero)
{
    const struct {
        int drawn;
        int lane;
    } cases[] = {{0, 1}, {1, 2}, {1, 1}, {10, 10}, {10, 0}, {0, 1}, {11, 0}, {5, 5}, {16, 6}};
    for (const auto& row : cases) {
        Enemy* enemy = spawn(0, row.drawn);
        EXPECT_EQ(enemy->getLane(), row.lane) << "drawn " << row.drawn;
        EXPECT_EQ(control->lastLane, row.lane);
    }
}

TEST_F(EnemyControlFixture, TheSpeedGrowsWithTheWaveUpTo450)
{
    const struct {
        int wave;
        float velocity;
    } cases[] = {{0, -160.0f}, {1, -164.0f}, {10, -205.0f}, {64, -448.0f}, {65, -450.0f}, {90, -450.0f}};
    for (const auto& row : cases) {
        gameState().wave = row.wave;
        Enemy* enemy = spawn(0, 3);
        EXPECT_EQ(enemy->velocity, row.velocity) << "wave " << row.wave;
    }
}

TEST_F(EnemyControlFixture, TheTwentyFirstAttemptSpawnsNothingAndEndsTheWaveOnce)
{
    control->startSpawning();
    gametest::setGameRand({}, 12345);
    for (int t = 0; t < 80000; t += 100)
        control->onTimer(100);
    const long spawned = std::count_if(calls.begin(), calls.end(),
                                       [](const std::string& call) { return call.rfind("spawned", 0) == 0; });
    EXPECT_EQ(spawned, 20);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "done"), 1);
    EXPECT_EQ(gameState().enemiesSpawned, 21);
    EXPECT_FALSE(control->spawning);
    // Every enemy reached the ship or the left edge and went through both reports.
    EXPECT_FALSE(control->hasEnemies());
    EXPECT_TRUE(control->children.empty());
}

TEST_F(EnemyControlFixture, AFullWaveSpawnsNothing)
{
    gameState().enemiesSpawned = 20;
    control->startSpawning();
    gametest::setGameRand({0});
    control->onTimer(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(control->hasEnemies());
    EXPECT_EQ(gameState().enemiesSpawned, 21);
    control->onTimer(5000);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EnemyControlFixture, NamesAndRootsFollowTheKeyLayout)
{
    // Group 2 holds the twelve notes: "A#" at 10 and "B" at 11, in the EU notation "B" and "H".
    const struct {
        const char* layout;
        int index;
        const char* name;
        int root;
    } cases[] = {{"EU", 10, "B", 10}, {"EU", 11, "H", 11}, {"US", 10, "A#", 10}, {"US", 11, "B", 11},
                 {"EU", 1, "C#", 1},  {"us", 11, "H", 11}};
    gameState().wave = 2;
    for (const auto& row : cases) {
        gameState().keyLayout = row.layout;
        Enemy* enemy = spawn(row.index, 3);
        EXPECT_EQ(enemy->chordName, row.name) << row.layout << " " << row.index;
        EXPECT_EQ(enemy->label, row.name);
        EXPECT_EQ(enemy->root, row.root) << row.layout << " " << row.index;
    }
}

TEST_F(EnemyControlFixture, WavesPastTheTablesUseTheLastGroup)
{
    gameState().wave = 40;
    const int last = int(Zapfield::waveChordsUS.back().size()) - 1;
    Enemy* enemy = spawn(last, 3);
    EXPECT_EQ(enemy->label, Zapfield::waveChordsUS.back().back());
}

struct EnemyLaneChangeCase {
    int wave;
    int lane;
    std::vector<int> draws;  // after the pick
    int newLane;
    int laneDelay;
};

TEST_F(EnemyControlFixture, FromWaveIndexFiveAPickedEnemyChangesLane)
{
    const EnemyLaneChangeCase cases[] = {
        {5, 0, {1000}, 1, 1500},
        {5, 10, {1000}, 9, 1500},
        {5, 4, {2, 0}, 5, 500},
        {5, 4, {3, 0}, 3, 500},
        {20, 6, {1, 1699}, 5, 2199},
        // From wave 63 the divisor is negative: the remainder goes by its absolute value.
        {63, 0, {37}, 1, 517},
        {70, 10, {1000}, 9, 600},
    };
    for (const EnemyLaneChangeCase& row : cases) {
        SCOPED_TRACE(testing::Message() << "wave " << row.wave << " lane " << row.lane);
        control->stopAndDeleteAll();
        gameState().wave = row.wave;
        control->lastLane = -1;
        Enemy* enemy = spawn(0, row.lane);
        ASSERT_EQ(enemy->getLane(), row.lane);
        control->laneTime = 0;
        control->laneDelay = 0;
        // The pick, then the draws of the case.
        std::vector<int> script = {0};
        script.insert(script.end(), row.draws.begin(), row.draws.end());
        gametest::setGameRand(script);
        control->onTimer(1);
        EXPECT_EQ(enemy->getLane(), row.newLane);
        EXPECT_EQ(control->laneDelay, row.laneDelay);
        EXPECT_EQ(control->laneTime, 0);
    }
}

TEST_F(EnemyControlFixture, NoLaneChangeBeforeWaveIndexFiveNorWhileMovingNorWithoutEnemies)
{
    gameState().wave = 4;
    Enemy* enemy = spawn(0, 3);
    control->laneDelay = 0;
    gametest::setGameRand({0, 0, 0});
    control->onTimer(16);
    EXPECT_EQ(enemy->getLane(), 3);
    EXPECT_EQ(Zapfield::gameRand(), 0);  // nothing drawn
    EXPECT_EQ(control->laneTime, 0);

    // An enemy already changing lane keeps its change, but the delay is drawn anew.
    gameState().wave = 5;
    control->laneTime = 0;
    enemy->moveDown();
    gametest::setGameRand({0, 999});
    control->onTimer(1);
    EXPECT_EQ(enemy->getLane(), 4);
    EXPECT_EQ(control->laneDelay, 999 + 500);

    control->stopAndDeleteAll();
    control->laneTime = 0;
    control->laneDelay = 10;
    control->onTimer(30);
    control->onTimer(30);
    EXPECT_EQ(control->laneTime, 60);
}

TEST_F(EnemyControlFixture, RemovingAStrangerDoesNothing)
{
    spawn(0, 3);
    Enemy stranger(Zapfield::Chord{"D", 2, 1}, 400, 2, 0, 4, &hero);
    control->addChild(&stranger);
    calls.clear();
    control->removeEnemy(&stranger);
    control->kill(&stranger);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(control->enemies.size(), 1u);
    EXPECT_EQ(control->children.size(), 2u);
    control->removeChild(&stranger);
}

TEST_F(EnemyControlFixture, RemoveEnemyReportsAndTakesOnlyThatOne)
{
    spawn(0, 3);
    Enemy* second = spawn(1, 5);
    spawn(2, 7);
    calls.clear();
    control->removeEnemy(second);
    EXPECT_EQ(calls, (std::vector<std::string>{"removed D 1000"}));
    ASSERT_EQ(control->enemies.size(), 2u);
    EXPECT_EQ(control->enemies[0]->label, "C");
    EXPECT_EQ(control->enemies[1]->label, "E");
    EXPECT_EQ(control->children.size(), 2u);
}

TEST_F(EnemyControlFixture, RemoveAllReportsFromTheFrontWithOrWithoutPoints)
{
    const struct {
        bool keepPoints;
        std::vector<std::string> calls;
    } cases[] = {
        {false, {"removed C 0", "removed D 0", "removed E 0"}},
        {true, {"removed C 1000", "removed D 1000", "removed E 1000"}},
    };
    for (const auto& row : cases) {
        spawn(0, 3);
        spawn(1, 5);
        spawn(2, 7);
        calls.clear();
        control->removeAll(row.keepPoints);
        EXPECT_EQ(calls, row.calls) << "keepPoints " << row.keepPoints;
        EXPECT_FALSE(control->hasEnemies());
        EXPECT_TRUE(control->children.empty());
    }
}

TEST_F(EnemyControlFixture, StopAndDeleteAllReportsNothing)
{
    control->startSpawning();
    spawn(0, 3);
    spawn(1, 5);
    calls.clear();
    control->removeAll();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(control->hasEnemies());
    EXPECT_TRUE(control->children.empty());
    EXPECT_FALSE(control->spawning);
}

TEST_F(EnemyControlFixture, TheDestructorReportsEachEnemyLeft)
{
    spawn(0, 3);
    spawn(1, 5);
    calls.clear();
    control.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"removed C 1000", "removed D 1000"}));
}

TEST_F(EnemyControlFixture, AnEnemyReachingTheShipIsReportedThenRemoved)
{
    Enemy* enemy = spawn(2, 5);
    enemy->position.x = 70.0f;
    calls.clear();
    control->onTimer(16);  // 2.56 pixels closer: 39 from the nose
    EXPECT_EQ(calls, (std::vector<std::string>{"collided E", "removed E 543"}));  // x 67.44
    EXPECT_FALSE(control->hasEnemies());
}

TEST_F(EnemyControlFixture, AFiringEnemyIsReported)
{
    gameState().wave = 10;
    Enemy* enemy = spawn(3, 3);  // fire delay 0 % 13000 + 1000
    enemy->position.x = 500.0f;
    calls.clear();
    for (int t = 0; t < 1000; t += 10)
        control->onTimer(10);
    EXPECT_EQ(calls, (std::vector<std::string>{"fires " + enemy->label}));
}

TEST_F(EnemyControlFixture, FlashEnemyStartsTheFlash)
{
    Enemy* enemy = spawn(0, 3);
    enemy->flashTime = 300;
    control->markBlocked(enemy);
    EXPECT_TRUE(enemy->flashing);
    EXPECT_EQ(enemy->flashTime, 0);
}

TEST_F(EnemyControlFixture, ABossWaveSpawnsNoEnemiesAndTheBossLeavesTheCount)
{
    gameState().wave = 4;
    gameState().bossWave = true;
    gameState().enemiesSpawned = 7;
    control->startSpawning();
    control->onTimer(5000);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(gameState().enemiesSpawned, 7);

    control->spawnBoss(300);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    EXPECT_EQ(gameState().enemiesSpawned, 7);
    ASSERT_EQ(control->enemies.size(), 1u);
    auto* boss = dynamic_cast<Zapfield::Boss*>(control->enemies[0]);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->hitPoints, 300.0f);
    EXPECT_EQ(boss->homeX, 649.0f);
    EXPECT_EQ(control->children.size(), 1u);
    EXPECT_EQ(control->children[0], boss);

    // Updated as a child; its shots reach the control's report.
    control->onTimer(16);
    EXPECT_EQ(boss->introTime, 16);
    boss->fireDelay = 0;
    boss->introTime = boss->introDuration;
    control->onTimer(16);
    EXPECT_EQ(calls.back(), "fires " + boss->label);

    // Deleted through the enemy type, with its report.
    calls.clear();
    control->removeEnemy(boss);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(control->hasEnemies());
}

}  // namespace
