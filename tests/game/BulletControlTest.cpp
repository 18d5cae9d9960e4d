#include "source/game/objects/BulletControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::Bullet;
using Zapfield::BulletControl;
using Zapfield::CPoint;

// Bullets fired at speed 0 stay where the test puts them; the ship sits at (10, 174).
class BulletControlFixture : public ::testing::Test {
protected:
    BulletControlFixture()
    {
        gametest::fillIndexedPalette();
        hero.position = {10.0f, 174.0f};
        control.onBulletRemoved = [this](Bullet* b) {
            EXPECT_EQ(std::count(control.bullets.begin(), control.bullets.end(), b), 0);
            EXPECT_EQ(std::count(control.children.begin(), control.children.end(), b), 0);
            calls.push_back("removed " + nameOf(b));
        };
        control.onHeroHit = [this](Bullet* b) {
            EXPECT_EQ(std::count(control.bullets.begin(), control.bullets.end(), b), 1);
            calls.push_back("hit " + nameOf(b));
        };
    }

    Bullet* fireAt(float x, float y, int speed = 0)
    {
        Bullet* bullet = control.fire(CPoint{x, y}, speed, 20);
        fired.push_back(bullet);
        return bullet;
    }

    std::string nameOf(Bullet* bullet) const
    {
        for (size_t i = 0; i < fired.size(); ++i)
            if (fired[i] == bullet)
                return "b" + std::to_string(i);
        return "?";
    }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    Zapfield::Hero hero;
    std::vector<std::string> calls;
    std::vector<Bullet*> fired;
    BulletControl control{&hero};
};

TEST_F(BulletControlFixture, FiresAWhiteBulletFlyingLeft)
{
    Bullet* bullet = fireAt(500.0f, 100.0f, 400);
    EXPECT_EQ(bullet->color, (Zapfield::CColor{255, 255, 255, 255}));
    EXPECT_EQ(bullet->size, 20);
    EXPECT_EQ(bullet->lifetime, -1);
    EXPECT_TRUE(bullet->followsWorldSpeed);
    EXPECT_EQ(control.bullets, (std::vector<Bullet*>{bullet}));
    ASSERT_EQ(control.children.size(), 1u);
    EXPECT_EQ(control.children[0], bullet);

    control.onTimer(100);
    EXPECT_FLOAT_EQ(bullet->position.x, 460.0f);
    EXPECT_EQ(bullet->position.y, 100.0f);
    Zapfield::GameState::getInstance().worldSpeed = 0.5f;
    control.onTimer(100);
    EXPECT_FLOAT_EQ(bullet->position.x, 440.0f);
}

struct BulletCase {
    const char* name;
    float x;
    float y;
    std::vector<std::string> calls;
};

TEST_F(BulletControlFixture, RetiresPastMinusTenAndHitsTheShipBelowATruncatedForty)
{
    const BulletCase cases[] = {
        {"at -10 exactly", -10.0f, 300.0f, {}},
        {"at -10.5", -10.5f, 300.0f, {"removed b0"}},
        {"39.9 right of the ship", 49.9f, 174.0f, {"hit b0", "removed b0"}},
        {"40 right of the ship", 50.0f, 174.0f, {}},
        {"39.9 left of the ship", -29.9f, 174.0f, {"removed b0"}},  // past the edge first
        {"28.9 right and below", 38.9f, 202.9f, {"hit b0", "removed b0"}},
        {"29.9 right and below", 39.9f, 203.9f, {}},
        {"39.9 above", 10.0f, 134.1f, {"hit b0", "removed b0"}},
    };
    for (const BulletCase& row : cases) {
        control.discardAll();
        fired.clear();
        calls.clear();
        fireAt(row.x, row.y);
        control.onTimer(16);
        EXPECT_EQ(calls, row.calls) << row.name;
        EXPECT_EQ(control.bullets.size(), row.calls.empty() ? 1u : 0u) << row.name;
        EXPECT_EQ(control.children.size(), control.bullets.size()) << row.name;
    }
}

TEST_F(BulletControlFixture, SeveralBulletsLeavingOnOneTickAllGo)
{
    fireAt(-11.0f, 300.0f);
    fireAt(-12.0f, 300.0f);
    fireAt(200.0f, 300.0f);
    fireAt(30.0f, 174.0f);
    fireAt(-10.1f, 300.0f);
    control.onTimer(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"removed b0", "removed b1", "hit b3", "removed b3", "removed b4"}));
    EXPECT_EQ(control.bullets, (std::vector<Bullet*>{fired[2]}));
}

TEST_F(BulletControlFixture, AHitWhoseHandlerClearsTheBulletsEndsTheTickSafely)
{
    fireAt(30.0f, 174.0f);
    fireAt(31.0f, 174.0f);
    fireAt(200.0f, 300.0f);
    int hits = 0;
    control.onHeroHit = [&](Bullet*) {
        ++hits;
        control.clear();  // as the play screen does when the ship goes with the wave's last enemy
    };
    control.onTimer(16);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(control.bullets.empty());
    EXPECT_TRUE(control.children.empty());
    EXPECT_EQ(calls, (std::vector<std::string>{})) << "cleared bullets are not reported";
}

TEST_F(BulletControlFixture, TheTestsUseThePositionOfThePreviousTick)
{
    // At -9 it stays on this tick and moves to -9.4, so it goes on the next.
    fireAt(-9.0f, 300.0f, 25);
    control.onTimer(16);
    EXPECT_TRUE(calls.empty());
    control.onTimer(16);
    EXPECT_EQ(calls, (std::vector<std::string>{}));
    control.onTimer(40);
    control.onTimer(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"removed b0"}));
}

TEST_F(BulletControlFixture, RemoveAllReportsEachRemoveOnlyItsOwnAndDiscardAllNone)
{
    fireAt(100.0f, 300.0f);
    Bullet* second = fireAt(200.0f, 300.0f);
    fireAt(300.0f, 300.0f);
    control.remove(second);
    EXPECT_EQ(calls, (std::vector<std::string>{"removed b1"}));

    Bullet stranger(5, CPoint{1.0f, 1.0f}, Zapfield::CColor{1, 2, 3, 4}, CPoint{-1.0f, 0.0f}, 0.0f, -1);
    control.addChild(&stranger);
    control.remove(&stranger);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(control.children.size(), 2u);
    EXPECT_FALSE(stranger.attached);

    control.removeAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"removed b1", "removed b0", "removed b2"}));
    EXPECT_TRUE(control.bullets.empty());
    EXPECT_TRUE(control.children.empty());

    calls.clear();
    fireAt(100.0f, 300.0f);
    fireAt(10.0f, 174.0f);
    control.clear();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(control.bullets.empty());
    EXPECT_TRUE(control.children.empty());
}

TEST_F(BulletControlFixture, BlinksInEntryEightForHalfItsPeriodThenSeven)
{
    Bullet* bullet = fireAt(500.0f, 300.0f);
    for (int tick = 1; tick <= 70; ++tick) {
        control.onTimer(16);
        const int blink = bullet->blinkTime;
        EXPECT_EQ(blink, (tick * 16) % 500) << "tick " << tick;
        EXPECT_EQ(bullet->color, Zapfield::palette[blink < 250 ? 8 : 7]) << "blink " << blink;
    }
    // Drawn in its colour: a dot of 20 centred on it.
    gametest::RasterDrawCallback raster;
    control.draw(&raster, 16);
    EXPECT_EQ(raster.pixel(500, 300), bullet->color);
    EXPECT_EQ(raster.pixel(509, 300), bullet->color);
    EXPECT_EQ(raster.pixel(511, 300), (Zapfield::CColor{0, 0, 0, 0}));
}

TEST_F(BulletControlFixture, ALongTickSubtractsThePeriodOnce)
{
    const struct {
        int ms;
        int blink;
        int color;
    } cases[] = {{600, 100, 8}, {1100, 600, 7}, {499, 499, 7}, {500, 0, 8}, {249, 249, 8}, {250, 250, 7}};
    for (const auto& row : cases) {
        Bullet bullet(20, CPoint{100.0f, 100.0f}, Zapfield::CColor{255, 255, 255, 255}, CPoint{-1.0f, 0.0f}, 0.0f, -1);
        bullet.onTimer(row.ms);
        EXPECT_EQ(bullet.blinkTime, row.blink) << row.ms;
        EXPECT_EQ(bullet.color, Zapfield::palette[row.color]) << row.ms;
    }
}

TEST(BulletControlLifetimeTest, DestroyingTheControlDeletesItsBulletsWithoutReports)
{
    gametest::GameStateScope state;
    Zapfield::Hero hero;
    int reports = 0;
    {
        BulletControl control(&hero);
        control.onBulletRemoved = [&](Bullet*) { ++reports; };
        control.fire(CPoint{100.0f, 100.0f}, 400, 20);
        control.fire(CPoint{200.0f, 100.0f}, 400, 20);
    }
    EXPECT_EQ(reports, 0);
}

}  // namespace
