#include "source/game/objects/EnemyShotControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/objects/Boss.h"
#include "source/game/objects/Hero.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::Enemy;
using Zapfield::EnemyShotControl;
using Zapfield::HitBox;
using Zapfield::Shot;

struct ShotTouchCase {
    const char* name;
    float x;
    float y;
    float h;
    bool touches;
};

TEST(EnemyShotTouchTest, ABoxIsTouchedWhenTheShotsSquareMeetsItEdgesIncluded)
{
    const HitBox box{100.0f, 50.0f, 20.0f, 10.0f};  // 100..120 x 50..60
    const ShotTouchCase cases[] = {
        {"point inside", 110.0f, 55.0f, 0.0f, true},
        {"point on the top left corner", 100.0f, 50.0f, 0.0f, true},
        {"point on the bottom right corner", 120.0f, 60.0f, 0.0f, true},
        {"point just right", 120.01f, 55.0f, 0.0f, false},
        {"point just above", 110.0f, 49.99f, 0.0f, false},
        {"point just left", 99.99f, 55.0f, 0.0f, false},
        {"point just below", 110.0f, 60.01f, 0.0f, false},
        {"square touching the left edge", 96.0f, 55.0f, 4.0f, true},
        {"square short of the left edge", 95.9f, 55.0f, 4.0f, false},
        {"square touching the right edge", 124.0f, 55.0f, 4.0f, true},
        {"square touching the bottom", 110.0f, 64.0f, 4.0f, true},
        {"square short of the bottom", 110.0f, 64.1f, 4.0f, false},
        {"square on a corner", 124.0f, 46.0f, 4.0f, true},
    };
    for (const ShotTouchCase& row : cases)
        EXPECT_EQ(Zapfield::touches(box, row.x, row.y, row.h), row.touches) << row.name;
}

Zapfield::ChordList shotChordList(std::vector<std::string> names)
{
    Zapfield::ChordList list;
    for (const std::string& name : names) {
        auto chord = std::make_shared<Zapfield::Chord>();
        chord->name = name;
        chord->noteCount = 1;
        list.push_back(chord);
    }
    return list;
}

// What the handler does with a report.
enum class HitReportAction { nothing, removeShot, removeEnemy, removeEnemyWhenMatched };

// Enemies at x 400 in lanes 5 and 6 (y 174 and 197), and shots of size 8 (half extent 4).
class EnemyShotControlFixture : public ::testing::Test {
protected:
    EnemyShotControlFixture()
    {
        hero.position = {10.0f, 289.0f};
        hits.onHit = [this](Shot* shot, Enemy* enemy, int damage, bool matched) {
            calls.push_back(nameOf(shot) + " " + enemy->label + " " + std::to_string(damage) + " " +
                            (matched ? "matched" : "not"));
            if (onReport == HitReportAction::removeShot)
                shots.removeShot(shot);
            if (onReport == HitReportAction::removeEnemy || (onReport == HitReportAction::removeEnemyWhenMatched && matched))
                enemies.removeEnemy(enemy);
        };
    }

    Enemy* addEnemy(const std::string& label, float x, int lane)
    {
        auto* enemy = new Enemy(Zapfield::Chord{label, 0, 1}, int(x), lane, 0, 4, &hero);
        enemy->position.x = x;
        enemy->onTimer(0);  // places the boxes
        enemies.addChild(enemy);
        enemies.enemies.push_back(enemy);
        return enemy;
    }

    Shot* addShot(float x, float y, std::vector<std::string> names)
    {
        Shot* shot = shots.fire(0, 0, 0, shotChordList(std::move(names)), false);
        shot->position = {x, y};
        shotNames.push_back(shot);
        return shot;
    }

    std::string nameOf(Shot* shot) const
    {
        if (!shot)
            return "bomb";
        for (size_t i = 0; i < shotNames.size(); ++i)
            if (shotNames[i] == shot)
                return "s" + std::to_string(i);
        return "?";
    }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand rand;
    Zapfield::Hero hero;
    std::vector<std::string> calls;
    Zapfield::EnemyControl enemies{&hero};
    Zapfield::ShotControl shots;
    EnemyShotControl hits{&enemies, &shots};
    std::vector<Shot*> shotNames;
    HitReportAction onReport = HitReportAction::nothing;
};

TEST_F(EnemyShotControlFixture, AShotOnSeveralBoxesOfOneEnemyIsReportedOnce)
{
    addEnemy("Cmin", 400.0f, 5);
    // On the body, the fin's right edge and the tail.
    addShot(421.0f, 174.0f, {"Cmin"});
    hits.onTimer(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"s0 Cmin 10 matched"}));
}

struct ShotMatchCase {
    const char* name;
    std::vector<std::string> shotChords;
    const char* label;
    bool hitsAny;
    const char* report;
};

TEST_F(EnemyShotControlFixture, AContactIsMatchedByAnEqualNameOrByHitsAny)
{
    const ShotMatchCase cases[] = {
        {"equal name", {"Cmin"}, "Cmin", false, "s0 Cmin 10 matched"},
        {"other name", {"Cmaj"}, "Cmin", false, "s0 Cmin 0 not"},
        {"case counts", {"cmin"}, "Cmin", false, "s0 Cmin 0 not"},
        {"a prefix is not equal", {"C"}, "C+E", false, "s0 C+E 0 not"},
        {"the second chord matches", {"E", "C+E"}, "C+E", false, "s0 C+E 10 matched"},
        {"hitsAny matches another name", {"Cmaj"}, "Cmin", true, "s0 Cmin 10 matched"},
        {"an entering boss's dashes", {"C"}, "---", false, "s0 --- 0 not"},
        {"an entering boss with hitsAny", {"C"}, "---", true, "s0 --- 10 matched"},
    };
    for (const ShotMatchCase& row : cases) {
        enemies.stopAndDeleteAll();
        shots.clearShots();
        shotNames.clear();
        calls.clear();
        addEnemy(row.label, 400.0f, 5);
        addShot(380.0f, 170.0f, row.shotChords);
        hits.hitsAny = row.hitsAny;
        hits.onTimer(16);
        EXPECT_EQ(calls, (std::vector<std::string>{row.report})) << row.name;
    }
    hits.prepare();
    EXPECT_FALSE(hits.uniShot);
}

TEST_F(EnemyShotControlFixture, ABossEnteringMatchesOnlyWithHitsAny)
{
    auto* boss = new Zapfield::Boss(Zapfield::Chord{"C", 0, 1}, 649, 174, -10, 300, &hero);
    enemies.addChild(boss);
    enemies.enemies.push_back(boss);
    ASSERT_EQ(boss->label, "---");
    addShot(879.0f, 174.0f, {boss->chordName});
    hits.onTimer(16);
    hits.uniShot = true;
    hits.onTimer(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"s0 --- 0 not", "s0 --- 10 matched"}));
}

struct HitWalkCase {
    const char* name;
    HitReportAction onReport;
    std::vector<std::string> reports;
};

TEST_F(EnemyShotControlFixture, EachEnemyIsTestedAgainstTheShotsLeftAfterEachReport)
{
    // A and B overlap: s0 and s1 touch both, s2 touches only B; C is in the next lane with s3.
    const HitWalkCase cases[] = {
        {"nothing removed", HitReportAction::nothing,
         {"s0 A 10 matched", "s1 A 0 not", "s0 B 0 not", "s1 B 0 not", "s2 B 0 not", "s3 C 0 not"}},
        // s1 moves into s0's place when s0 goes, and the walk goes on behind it.
        {"the shot removed", HitReportAction::removeShot, {"s0 A 10 matched", "s1 B 0 not", "s3 C 0 not"}},
        // B moves into A's place when A goes, and the walk goes on with C.
        {"the enemy removed", HitReportAction::removeEnemy, {"s0 A 10 matched", "s3 C 0 not"}},
        {"a matched enemy removed", HitReportAction::removeEnemyWhenMatched,
         {"s0 A 10 matched", "s3 C 0 not"}},
    };
    for (const HitWalkCase& row : cases) {
        enemies.stopAndDeleteAll();
        shots.clearShots();
        shotNames.clear();
        calls.clear();
        addEnemy("A", 400.0f, 5);
        addEnemy("B", 420.0f, 5);
        addEnemy("C", 400.0f, 6);
        addShot(400.0f, 174.0f, {"A"});
        addShot(430.0f, 165.0f, {"X"});
        addShot(455.0f, 174.0f, {"X"});
        addShot(400.0f, 197.0f, {"X"});
        onReport = row.onReport;
        hits.onTimer(16);
        EXPECT_EQ(calls, row.reports) << row.name;
    }
}

TEST_F(EnemyShotControlFixture, NoEnemiesOrNoShotsReportNothing)
{
    addShot(400.0f, 174.0f, {"A"});
    hits.onTimer(16);
    shots.clearShots();
    addEnemy("A", 400.0f, 5);
    hits.onTimer(16);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EnemyShotControlFixture, DestroyAllHitsTheFirstEnemyOnceForEveryEnemyThereWas)
{
    hits.destroyAll(45);
    EXPECT_TRUE(calls.empty());

    addEnemy("A", 400.0f, 5);
    addEnemy("B", 400.0f, 7);
    hits.damageAll(45);
    EXPECT_EQ(calls, (std::vector<std::string>{"bomb A 45 matched", "bomb A 45 matched"}));

    calls.clear();
    addEnemy("C", 400.0f, 9);
    onReport = HitReportAction::removeEnemy;
    hits.destroyAll(45);
    EXPECT_EQ(calls, (std::vector<std::string>{"bomb A 45 matched", "bomb B 45 matched", "bomb C 45 matched"}));
    EXPECT_FALSE(enemies.hasEnemies());
}

TEST_F(EnemyShotControlFixture, DestroyAllStopsWhenTheListRunsEmpty)
{
    addEnemy("A", 400.0f, 5);
    addEnemy("B", 400.0f, 7);
    // The first report takes every enemy.
    hits.onHit = [this](Shot*, Enemy* enemy, int, bool) {
        calls.push_back(enemy->label);
        enemies.removeAll(true);
    };
    hits.destroyAll(45);
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
}

}  // namespace
