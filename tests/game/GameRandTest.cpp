/*
 * Checks gameRand against fixed numbers: from its load state, from chosen states, after a scripted
 * list and over a long run. Draws share one hidden state, so each test first sets it through
 * ScriptedGameRand or setGameRand.
 */
#include "source/game/engine/GameRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/game/GameTestScopes.h"

namespace {

std::vector<int> drawGameRand(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(Zapfield::gameRand());
    return values;
}

TEST(GameRandTest, FromTheLoadStateTheClassicSequence)
{
    gametest::ScriptedGameRand loadState;
    EXPECT_EQ(drawGameRand(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(GameRandTest, OtherStatesFollowTheSameStep)
{
    // x = x * 214013 + 2531011 modulo 2^32, value (x >> 16) & 0x7FFF.
    const struct {
        // From state 0 the step gives 2531011, and 2531011 >> 16 is 38. The state 0xFFFFFFFF also
        // exercises the wrap at 2^32.
        uint32_t state;
        int first;
    } rows[] = {{0, 38}, {2, 45}, {0xFFFFFFFFu, 35}, {123456789, 13259}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        gametest::setGameRand({}, row.state);
        EXPECT_EQ(Zapfield::gameRand(), row.first);
    }
    // No scope object restores the generator here, so the test drops its last state itself.
    gametest::setGameRand({});
}

TEST(GameRandTest, AScriptComesFirstThenTheGeneratorFromItsState)
{
    gametest::ScriptedGameRand script({7, 32767, 0});
    EXPECT_EQ(drawGameRand(5), (std::vector<int>{7, 32767, 0, 41, 18467}));
}

TEST(GameRandTest, ValuesStayWithin0To32767)
{
    gametest::ScriptedGameRand loadState;
    // Both start at the opposite end, so only real draws can bring them to 0 and 32767.
    int lowest = 32767, highest = 0;
    for (int value : drawGameRand(100000)) {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
}

}  // namespace
