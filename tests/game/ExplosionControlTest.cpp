#include "source/game/objects/ExplosionControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "source/game/data/GameState.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::CColor;
using Zapfield::CPoint;
using Zapfield::ExplosionControl;
using Zapfield::Star;

constexpr CColor kBlastOrange{250, 140, 20, 255};
constexpr CPoint kBlastCentre{400.0f, 200.0f};

class ExplosionControlFixture : public ::testing::Test {
protected:
    gametest::GameStateScope state;
    gametest::ScriptedGameRand rand;
    ExplosionControl explosions;
};

TEST_F(ExplosionControlFixture, ASparkPerCountExistsWhenTheCallReturns)
{
    explosions.add(kBlastCentre, kBlastOrange, 30, 400, 300);
    ASSERT_EQ(explosions.particles.size(), 30u);
    EXPECT_EQ(explosions.children.size(), 30u);
    EXPECT_TRUE(explosions.requests.empty());
    for (const Star* spark : explosions.particles) {
        EXPECT_EQ(spark->position.x, kBlastCentre.x);
        EXPECT_EQ(spark->position.y, kBlastCentre.y);
        EXPECT_EQ(spark->color, kBlastOrange);
        EXPECT_EQ(spark->speed, 300.0f);
        EXPECT_TRUE(spark->followsWorldSpeed);
        EXPECT_GE(spark->size, 2);
        EXPECT_LE(spark->size, 5);
        EXPECT_LE(std::hypot(spark->direction.x, spark->direction.y), 1.0f + 1e-6f);
    }
}

TEST_F(ExplosionControlFixture, CountZeroMakesNothing)
{
    explosions.addExplosion(kBlastCentre, kBlastOrange, 0, 500, 100);
    EXPECT_TRUE(explosions.particles.empty());
    EXPECT_TRUE(explosions.children.empty());
    EXPECT_TRUE(explosions.requests.empty());
}

TEST_F(ExplosionControlFixture, LifetimesRunFromSixTenthsToJustUnderOnePointSixTimesTheRequest)
{
    // Angle, magnitude, size, lifetime per spark; then the generator for the rest.
    gametest::setGameRand({0, 32767, 3, 0, 8192, 16384, 0, 499, 0, 0, 0, 500});
    explosions.addExplosion(kBlastCentre, kBlastOrange, 200, 500, 100);
    ASSERT_EQ(explosions.particles.size(), 200u);
    const Star& first = *explosions.particles[0];
    EXPECT_EQ(first.lifetime, 300);
    EXPECT_EQ(first.size, 5);
    // Angle 0 points down the view, at full magnitude.
    EXPECT_NEAR(first.direction.x, 0.0f, 1e-6);
    EXPECT_NEAR(first.direction.y, 1.0f, 1e-6);
    const Star& second = *explosions.particles[1];
    EXPECT_EQ(second.lifetime, 799);
    EXPECT_EQ(second.size, 2);
    // A quarter turn at half magnitude points right.
    EXPECT_NEAR(second.direction.x, 0.5f, 1e-4);
    EXPECT_NEAR(second.direction.y, 0.0f, 1e-4);
    EXPECT_EQ(explosions.particles[2]->lifetime, 300) << "a draw of 500 wraps to 0";
    for (const Star* spark : explosions.particles) {
        EXPECT_GE(spark->lifetime, 300);
        EXPECT_LE(spark->lifetime, 799);
    }
}

TEST_F(ExplosionControlFixture, SparksSlowDownAndAgeWithTheWorldSpeed)
{
    gametest::setGameRand({0, 32767, 0, 0});
    explosions.addExplosion(kBlastCentre, kBlastOrange, 1, 100, 100);
    Zapfield::GameState::getInstance().worldSpeed = 0.5f;
    explosions.onTimer(100);
    ASSERT_EQ(explosions.particles.size(), 1u);
    EXPECT_NEAR(explosions.particles[0]->position.y, 205.0f, 1e-4);
    EXPECT_EQ(explosions.particles[0]->age, 50);
    explosions.onTimer(18);
    EXPECT_EQ(explosions.particles.size(), 1u) << "age 59 of lifetime 60";
    explosions.onTimer(2);
    EXPECT_TRUE(explosions.particles.empty());
    EXPECT_TRUE(explosions.children.empty());
}

TEST_F(ExplosionControlFixture, ResetDeletesEverySpark)
{
    explosions.addExplosion(kBlastCentre, kBlastOrange, 50, 500, 30);
    explosions.addExplosion({10.0f, 10.0f}, kBlastOrange, 30, 500, 300);
    ASSERT_EQ(explosions.particles.size(), 80u);
    explosions.clear();
    EXPECT_TRUE(explosions.particles.empty());
    EXPECT_TRUE(explosions.children.empty());
}

}  // namespace
