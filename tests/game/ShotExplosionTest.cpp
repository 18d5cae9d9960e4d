#include "source/game/objects/ShotExplosion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "source/game/data/GameState.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::CColor;
using Zapfield::ShotExplosion;
using Zapfield::Star;

constexpr CColor kBurstGreen{20, 220, 20, 255};
constexpr CColor kBurstPink{240, 90, 190, 255};

std::unique_ptr<Star> burstSource(float x, float y, int size, CColor color)
{
    return std::make_unique<Star>(size, Zapfield::CPoint{x, y}, color, Zapfield::CPoint{1.0f, 0.0f}, 800.0f, -1,
                                  false);
}

class ShotExplosionFixture : public ::testing::Test {
protected:
    gametest::GameStateScope state;
    gametest::ScriptedGameRand rand;
    ShotExplosion explosion;
};

TEST_F(ShotExplosionFixture, TwoBurstsInOneTickSprayAHundredSparksToTheRight)
{
    auto green = burstSource(100.0f, 50.0f, 10, kBurstGreen);
    auto pink = burstSource(400.0f, 200.0f, 6, kBurstPink);
    explosion.add(green.get());
    explosion.addSource(pink.get());
    // The shot is gone before the burst is made.
    green.reset();
    pink.reset();
    ASSERT_EQ(explosion.bursts.size(), 2u);
    EXPECT_TRUE(explosion.particles.empty());

    explosion.onTimer(16);
    ASSERT_EQ(explosion.particles.size(), 100u);
    EXPECT_EQ(explosion.children.size(), 100u);
    EXPECT_TRUE(explosion.bursts.empty());
    for (size_t i = 0; i < explosion.particles.size(); ++i) {
        const Star* spark = explosion.particles[i];
        const bool first = i < 50;
        EXPECT_EQ(spark->color, first ? kBurstGreen : kBurstPink) << i;
        EXPECT_EQ(spark->size, 2);
        EXPECT_EQ(spark->speed, 500.0f);
        EXPECT_FALSE(spark->followsWorldSpeed);
        EXPECT_GE(spark->direction.x, 0.5f) << i;
        EXPECT_LE(spark->direction.x, 1.0f) << i;
        EXPECT_LE(std::abs(spark->direction.y), 0.5f) << i;
        EXPECT_GE(spark->lifetime, 100);
        EXPECT_LE(spark->lifetime, 399);
        // 16 ms at 500 px/s along the direction, from the shot's x.
        EXPECT_NEAR(spark->position.x, (first ? 100.0f : 400.0f) + 8.0f * spark->direction.x, 1e-3) << i;
    }

    explosion.onTimer(16);
    EXPECT_EQ(explosion.particles.size(), 100u) << "a tick without a burst makes nothing";
}

TEST_F(ShotExplosionFixture, TheDrawsSetPlaceDirectionAndLifetimeInTurn)
{
    auto source = burstSource(200.0f, 100.0f, 10, kBurstGreen);
    explosion.addSource(source.get());
    std::vector<int> draws = {0, 0, 0, 0, 32767, 32767, 32767, 299};
    draws.resize(200, 0);
    gametest::setGameRand(draws);
    explosion.onTimer(0);
    ASSERT_EQ(explosion.particles.size(), 50u);
    const Star& first = *explosion.particles[0];
    EXPECT_EQ(first.position.y, 94.0f);
    EXPECT_EQ(first.direction.x, 0.5f);
    EXPECT_EQ(first.direction.y, -0.5f);
    EXPECT_EQ(first.lifetime, 100);
    const Star& second = *explosion.particles[1];
    EXPECT_EQ(second.position.y, 104.0f);
    EXPECT_EQ(second.direction.x, 1.0f);
    EXPECT_EQ(second.direction.y, 0.5f);
    EXPECT_EQ(second.lifetime, 399);
}

TEST_F(ShotExplosionFixture, ASparkExpiringOutOfOrderIsTheOneErased)
{
    auto source = burstSource(200.0f, 100.0f, 10, kBurstGreen);
    explosion.addSource(source.get());
    std::vector<int> draws;
    for (int i = 0; i < 50; ++i)
        draws.insert(draws.end(), {16383, 16383, 16383, i == 10 ? 0 : 299});
    gametest::setGameRand(draws);
    explosion.onTimer(16);
    const std::vector<Star*> made = explosion.particles;
    ASSERT_EQ(made.size(), 50u);
    explosion.onTimer(84);
    std::vector<Star*> expected = made;
    expected.erase(expected.begin() + 10);
    EXPECT_EQ(explosion.particles, expected);
    EXPECT_EQ(explosion.children, std::vector<core2D::Object2D*>(expected.begin(), expected.end()));
}

TEST_F(ShotExplosionFixture, ResetDropsSparksAndQueuedBursts)
{
    auto source = burstSource(200.0f, 100.0f, 10, kBurstGreen);
    explosion.addSource(source.get());
    explosion.onTimer(16);
    explosion.addSource(source.get());
    explosion.clear();
    EXPECT_TRUE(explosion.particles.empty());
    EXPECT_TRUE(explosion.children.empty());
    EXPECT_TRUE(explosion.bursts.empty());
    explosion.onTimer(16);
    EXPECT_TRUE(explosion.children.empty());
}

}  // namespace
