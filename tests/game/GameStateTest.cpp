#include "source/game/data/GameState.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::GameState;

static_assert(!std::is_default_constructible_v<GameState>, "only getInstance makes the state");

TEST(GameStateTest, EveryCallReachesTheSameState)
{
    gametest::GameStateScope restore;
    GameState& first = GameState::getInstance();
    first.wave = 9;
    first.playerName = "ABC";
    EXPECT_EQ(&GameState::getInstance(), &first);
    EXPECT_EQ(GameState::getInstance().wave, 9);
    EXPECT_EQ(GameState::getInstance().playerName, "ABC");
}

}  // namespace
