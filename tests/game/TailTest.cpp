#include "source/game/objects/Tail.h"

#include <gtest/gtest.h>

#include <vector>

#include "source/game/data/GameState.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::CColor;
using Zapfield::Star;
using Zapfield::Tail;

constexpr CColor kTailRed{200, 10, 10, 255};
constexpr CColor kTailBlue{10, 10, 200, 255};
// A unit draw of 16383 is 0.49998: a direction this close to 0 moves a spark by less than 1e-3
// pixel in the ticks below.
constexpr int kTailStill = 16383;

Star tailSource(float x, float y, int size, CColor color)
{
    return Star(size, {x, y}, color, {1.0f, 0.0f}, 0.0f, -1, false);
}

// Four draws per spark: across the source, direction x and y, then the lifetime draw.
std::vector<int> tailSparkDraws(int count, int across, int life)
{
    std::vector<int> draws;
    for (int i = 0; i < count; ++i)
        draws.insert(draws.end(), {across, kTailStill, kTailStill, life});
    return draws;
}

class TailFixture : public ::testing::Test {
protected:
    gametest::GameStateScope state;
    gametest::ScriptedGameRand rand;
    Star red = tailSource(100.0f, 50.0f, 4, kTailRed);
    Star blue = tailSource(300.0f, 250.0f, 6, kTailBlue);
    Tail tail;
};

TEST_F(TailFixture, EachSourceLeavesOneSparkPerTwoMilliseconds)
{
    tail.addSource(&red);
    tail.addSource(&blue);
    tail.onTimer(10);
    ASSERT_EQ(tail.particles.size(), 10u);
    EXPECT_EQ(tail.children.size(), 10u);
    EXPECT_EQ(tail.scaledTime, 10);
    EXPECT_EQ(tail.emittedTime, 10);
    for (size_t i = 0; i < tail.particles.size(); ++i) {
        const Star* spark = tail.particles[i];
        const Star& source = i % 2 == 0 ? red : blue;
        EXPECT_EQ(tail.children[i], spark);
        EXPECT_EQ(spark->color, source.color) << i;
        EXPECT_EQ(spark->size, 2);
        EXPECT_EQ(spark->speed, 60.0f);
        EXPECT_FALSE(spark->followsWorldSpeed);
        EXPECT_GE(spark->lifetime, 30);
        EXPECT_LE(spark->lifetime, 109);
        // A direction of at most 0.5 at 60 px/s over 10 ms.
        EXPECT_NEAR(spark->position.x, source.position.x, 0.31) << i;
        EXPECT_EQ(spark->age, 10);
    }
}

TEST_F(TailFixture, TheSpeedFactorsScaleTheTimeAndAStepMayRunAhead)
{
    Zapfield::GameState& gs = Zapfield::GameState::getInstance();
    gs.gameSpeed = 0.5f;
    gs.worldSpeed = 0.6f;
    tail.addSource(&red);
    tail.addSource(&blue);
    tail.onTimer(10);
    EXPECT_EQ(tail.scaledTime, 3);
    EXPECT_EQ(tail.emittedTime, 4);
    EXPECT_EQ(tail.particles.size(), 4u);
    tail.onTimer(10);
    EXPECT_EQ(tail.scaledTime, 6);
    EXPECT_EQ(tail.emittedTime, 6);
    EXPECT_EQ(tail.particles.size(), 6u);
}

TEST_F(TailFixture, WithoutSourcesOnlyTheTimeAdvances)
{
    tail.onTimer(7);
    EXPECT_EQ(tail.emittedTime, 8);
    EXPECT_TRUE(tail.children.empty());
}

TEST_F(TailFixture, PausesAboveAThousandSparksAndMakesUpTheStepsLater)
{
    // One source listed 1001 times makes 1001 sparks in one step, each living 30 ms.
    for (int i = 0; i < 1001; ++i)
        tail.addSource(&red);
    gametest::setGameRand(tailSparkDraws(1001, kTailStill, 0));
    tail.onTimer(2);
    ASSERT_EQ(tail.particles.size(), 1001u);
    EXPECT_EQ(tail.emittedTime, 2);

    tail.onTimer(2);
    EXPECT_EQ(tail.particles.size(), 1001u);
    EXPECT_EQ(tail.scaledTime, 4);
    EXPECT_EQ(tail.emittedTime, 2);

    tail.sources.resize(1);
    tail.onTimer(26);
    EXPECT_LT(tail.particles.size(), 1001u) << "sparks of age 30 expire";
    EXPECT_EQ(tail.emittedTime, 2) << "nothing is emitted while more than 1000 live";
    const size_t left = tail.particles.size();

    // The 15 steps from 2 to 32 all come on the next tick.
    tail.onTimer(2);
    EXPECT_EQ(tail.emittedTime, 32);
    EXPECT_EQ(tail.particles.size(), left + 15);
}

TEST_F(TailFixture, ASourceAddedTwiceStillTrailsAfterOneRemoval)
{
    tail.addSource(&red);
    tail.addSource(&red);
    tail.removeSource(&red);
    tail.removeSource(&blue);
    EXPECT_EQ(tail.sources, (std::vector<Star*>{&red}));
    tail.onTimer(2);
    EXPECT_EQ(tail.particles.size(), 1u);
    tail.removeSource(&red);
    tail.onTimer(2);
    EXPECT_EQ(tail.particles.size(), 1u);
}

TEST_F(TailFixture, ASizeTwentySourceScattersFromElevenAboveToNineBelow)
{
    Star big = tailSource(300.0f, 150.0f, 20, kTailRed);
    tail.addSource(&big);
    std::vector<int> draws = tailSparkDraws(1, 0, 0);
    const std::vector<int> lowest = tailSparkDraws(1, 32767, 79);
    draws.insert(draws.end(), lowest.begin(), lowest.end());
    gametest::setGameRand(draws);
    tail.onTimer(4);
    ASSERT_EQ(tail.particles.size(), 2u);
    EXPECT_NEAR(tail.particles[0]->position.y, 139.0f, 1e-3);
    EXPECT_NEAR(tail.particles[1]->position.y, 159.0f, 1e-3);
    EXPECT_NEAR(tail.particles[1]->position.x, 300.0f, 1e-3);
    EXPECT_EQ(tail.particles[0]->lifetime, 30);
    EXPECT_EQ(tail.particles[1]->lifetime, 109);
}

TEST_F(TailFixture, ResetDeletesTheSparksAndForgetsTheSources)
{
    tail.addSource(&red);
    tail.onTimer(20);
    ASSERT_FALSE(tail.particles.empty());
    tail.clear();
    EXPECT_TRUE(tail.particles.empty());
    EXPECT_TRUE(tail.children.empty());
    EXPECT_TRUE(tail.sources.empty());
    tail.onTimer(20);
    EXPECT_TRUE(tail.children.empty());
}

TEST_F(TailFixture, SparksLeaveWhenTheirLifetimeEnds)
{
    tail.addSource(&red);
    gametest::setGameRand(tailSparkDraws(1, kTailStill, 5));
    tail.onTimer(2);
    ASSERT_EQ(tail.particles.size(), 1u);
    ASSERT_EQ(tail.particles[0]->lifetime, 35);
    tail.detach(&red);
    tail.onTimer(32);
    EXPECT_EQ(tail.particles.size(), 1u);
    tail.onTimer(1);
    EXPECT_TRUE(tail.particles.empty());
    EXPECT_TRUE(tail.children.empty());
}

}  // namespace
