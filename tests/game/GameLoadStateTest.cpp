// What the game holds right after the module is loaded, before any of it has run. The checks
// run in a fresh process of this test executable, which the outer test starts: in the shared
// process other tests have drawn random numbers and filled the palette already.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/GameRand.h"
#include "support/FreshProcess.h"
#include "support/game/GameColorPrinter.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kFreshGameProcessVariable = "QUORVEL_GAME_FRESH_PROCESS";

class GameStateAtLoad : public ::testing::Test {
public:
    void TestBody() override
    {
        const Zapfield::CColor transparentBlack{0, 0, 0, 0};
        for (int i = 0; i < Zapfield::kPaletteSize; ++i)
            EXPECT_EQ(Zapfield::palette[i], transparentBlack) << "palette entry " << i;
        EXPECT_EQ(Zapfield::gameFont, nullptr);
        EXPECT_EQ(Zapfield::highscoreHost, "");
        EXPECT_EQ(Zapfield::highscorePathPrefix, "/");

        for (int expected : {41, 18467, 6334, 26500, 19169})
            EXPECT_EQ(Zapfield::gameRand(), expected);

        const Zapfield::GameState& state = Zapfield::GameState::getInstance();
        EXPECT_EQ(state.wave, 0);
        EXPECT_EQ(state.enemiesSpawned, 0);
        EXPECT_EQ(state.gameSpeed, 1.0f);
        EXPECT_EQ(state.worldSpeed, 1.0f);
        EXPECT_EQ(state.score, 0);
        EXPECT_EQ(state.lives, 3);
        EXPECT_EQ(state.energy, 8);
        EXPECT_EQ(state.enemiesLeft, 0);
        EXPECT_EQ(state.bombs, 0);
        EXPECT_EQ(state.powerUpName, "");
        EXPECT_EQ(state.powerUpTimeLeft, 0.0f);
        EXPECT_FALSE(state.powerUpActive);
        EXPECT_EQ(state.heat, 0.0f);
        EXPECT_FALSE(state.overheated);
        EXPECT_FALSE(state.showHighscores);
        EXPECT_EQ(state.musicVolume, 1.0f);
        EXPECT_EQ(state.soundVolume, 1.0f);
        EXPECT_EQ(state.pointsMultiplier, 1.0f);
        EXPECT_FALSE(state.bossWave);
        EXPECT_EQ(state.bossMaxEnergy, 0);
        EXPECT_EQ(state.bossEnergy, 0);
        EXPECT_EQ(state.bossPoints, 0);
        EXPECT_EQ(state.scoreCheckResult, 0);
        EXPECT_FALSE(state.bossArrived);
        EXPECT_EQ(state.playerName, "");
        EXPECT_EQ(state.keyLayout, "US");
    }
};

// Registered only in the fresh process, so that the shared one never runs it.
[[maybe_unused]] const bool gameStateAtLoadRegistered =
    std::getenv(kFreshGameProcessVariable) &&
    (::testing::RegisterTest("GameStateAtLoad", "NothingOfTheGameHasRunYet", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> ::testing::Test* { return new GameStateAtLoad; }),
     true);

TEST(GameLoadStateTest, AFreshProcessHoldsTheLoadValues)
{
    EXPECT_TRUE(
        testsupport::passesInAFreshProcess(kFreshGameProcessVariable, "GameStateAtLoad.NothingOfTheGameHasRunYet"));
}

}  // namespace
