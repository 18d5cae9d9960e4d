// The shot hit test between threads: the MIDI thread fires shots while the GUI timer walks them
// against the enemies. The walk holds the shot control's lock, so no shot is fired into the
// list under it, and every shot that hits is reported once and removed.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "source/game/data/GameState.h"
#include "source/game/engine/GameRand.h"
#include "source/game/objects/EnemyShotControl.h"
#include "source/game/objects/Hero.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::Enemy;
using Zapfield::Shot;

constexpr int kShotsFired = 2000;

Zapfield::ChordList playedC()
{
    auto chord = std::make_shared<Zapfield::Chord>();
    chord->name = "C";
    chord->noteCount = 1;
    return {chord};
}

// A tough enemy at x 400 in lane 5, so that a shot fired at (400, 174) touches it.
Enemy* addTarget(Zapfield::EnemyControl& enemies, Zapfield::Hero& hero)
{
    auto* enemy = new Enemy(Zapfield::Chord{"C", 0, 1}, 400, 5, 0, 1000000, &hero);
    enemy->onTimer(0);
    enemies.addChild(enemy);
    enemies.enemies.push_back(enemy);
    return enemy;
}

TEST(EnemyShotControlThreadTest, AReportComesWhileTheWalkHoldsTheShotControlsLock)
{
    gametest::setGameRand({}, 1);
    Zapfield::Hero hero;
    hero.position = {10.0f, 289.0f};
    Zapfield::EnemyControl enemies(&hero);
    Zapfield::ShotControl shots;
    Zapfield::EnemyShotControl hits(&enemies, &shots);
    addTarget(enemies, hero);
    shots.fire(400, 174, 0, playedC(), false);
    int reports = 0;
    bool takenElsewhere = true;
    hits.onHit = [&](Shot*, Enemy*, int, bool) {
        ++reports;
        std::thread other([&] {
            takenElsewhere = Core::Threads::try_lock(shots.lock);
            if (takenElsewhere)
                Core::Threads::unlock(shots.lock);
        });
        other.join();
    };
    hits.onTimer(16);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(takenElsewhere);

    // Free again after the walk.
    std::thread after([&] {
        takenElsewhere = Core::Threads::try_lock(shots.lock);
        if (takenElsewhere)
            Core::Threads::unlock(shots.lock);
    });
    after.join();
    EXPECT_TRUE(takenElsewhere);
}

TEST(EnemyShotControlThreadTest, ShotsFiredFromTheMidiThreadAreEachReportedOnce)
{
    gametest::setGameRand({}, 1);
    Zapfield::Hero hero;
    hero.position = {10.0f, 289.0f};
    Zapfield::EnemyControl enemies(&hero);
    Zapfield::ShotControl shots;
    Zapfield::EnemyShotControl hits(&enemies, &shots);
    addTarget(enemies, hero);
    std::atomic<int> gone{0};
    int reports = 0;
    shots.onShotGone = [&](Shot*) { ++gone; };
    hits.onHit = [&](Shot* shot, Enemy*, int, bool matched) {
        EXPECT_TRUE(matched);
        ++reports;
        shots.removeShot(shot);
    };
    std::atomic<bool> walking{false};
    std::atomic<bool> firing{true};
    std::thread midi([&] {
        while (!walking)
            std::this_thread::yield();
        for (int i = 0; i < kShotsFired; ++i) {
            shots.fire(400, 174, 0, playedC(), false);
            std::this_thread::yield();
        }
        firing = false;
    });
    walking = true;
    while (firing)
        hits.onTimer(1);
    midi.join();
    // A walk skips the shot that moves into a removed one's place, so the rest takes a few more.
    for (int i = 0; i < 64 && !shots.shots.empty(); ++i)
        hits.onTimer(1);
    EXPECT_EQ(reports, kShotsFired);
    EXPECT_EQ(gone.load(), kShotsFired);
    EXPECT_TRUE(shots.shots.empty());
}

}  // namespace
