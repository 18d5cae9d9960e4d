// The wave score screen: the bonus count's timing and order, its points and sounds, the note
// that starts the next wave, the headline's two forms and the layout of texts and unit bars.
#include "source/game/screens/ScoreScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/SceneBench.h"

namespace scorescreentest {

using Zapfield::GameState;
using Zapfield::ScoreScreen;

class ScoreScreenTest : public testing::Test {
protected:
    ScoreScreenTest()
    {
        gametest::fillIndexedPalette();
        bench.host.addSound("audio/sounds/NewGame.wav");
        bench.host.addSound("audio/sounds/CollectEat.wav");
        screen = bench.add(new ScoreScreen(), "SCORE", {"GAME"});
    }

    // The game state as the play screen leaves it, then "SCORE" entered.
    void enterWith(int energy, int lives, int bombs, int wave = 0, int score = 1000)
    {
        GameState& state = GameState::getInstance();
        state.energy = energy, state.lives = lives, state.bombs = bombs, state.wave = wave, state.score = score;
        bench.enter("SCORE");
    }

    gametest::SceneBench bench;
    ScoreScreen* screen = nullptr;
};

TEST_F(ScoreScreenTest, TheCountTakesOneUnitPerStepFromTheRightEndOfEachRow)
{
    struct Row {
        const char* name;
        int energy, lives, bombs;
        // The rising texts' x in the order the units go: energy, then lives, then bombs.
        std::vector<float> textX;
        // The elapsed time of the 16 ms update that finishes the count: 1300 ms of waiting,
        // then one step per 200 ms counted from the update that passed 1300 (1312).
        int finishedAt;
    };
    const Row rows[] = {
        {"8/2/3", 8, 2, 3, {161, 149, 137, 125, 113, 101, 89, 77, 284, 272, 452, 440, 428}, 4096},
        {"0/0/0", 0, 0, 0, {}, 1504},
        {"1/0/1", 1, 0, 1, {77, 428}, 1904},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        enterWith(row.energy, row.lives, row.bombs);
        bench.host.log.clear();
        std::vector<float> textX;
        int finishedAt = -1;
        while (screen->elapsed < 6000 && finishedAt < 0) {
            const int units = screen->energy + screen->lives + screen->bombs;
            bench.update(16);
            const int taken = units - (screen->energy + screen->lives + screen->bombs);
            ASSERT_TRUE(taken == 0 || taken == 1) << taken << " at " << screen->elapsed;
            // The newest text is the last; it moves only upwards.
            if (taken == 1)
                textX.push_back(screen->points.texts.back()->position.x);
            if (screen->countFinished)
                finishedAt = screen->elapsed;
        }
        EXPECT_EQ(textX, row.textX);
        EXPECT_EQ(finishedAt, row.finishedAt);
        EXPECT_EQ(GameState::getInstance().score, 1000 + 250 * int(row.textX.size()));
        EXPECT_EQ(bench.countOf("playSound audio/sounds/CollectEat.wav 1"), int(row.textX.size()));
        EXPECT_EQ(GameState::getInstance().energy, row.energy) << "the state keeps its own units";
        bench.enter("GAME");
    }
}

TEST_F(ScoreScreenTest, TheCountWaits1300MsAndALongUpdateTakesOneUnit)
{
    enterWith(3, 0, 0);
    bench.update(1299);
    bench.update(1);
    EXPECT_EQ(screen->energy, 3) << "the steps are counted from 1300 ms on";
    bench.update(199);
    EXPECT_EQ(screen->energy, 2);
    ASSERT_EQ(screen->points.texts.size(), 1u);
    EXPECT_EQ(screen->points.texts[0]->text, "250");
    EXPECT_EQ(screen->points.texts[0]->position.x, 101.0f);
    // It rose 0.03 pixels per ms in the same update.
    EXPECT_NEAR(screen->points.texts[0]->position.y, 315.0f - 0.03f * 199, 0.001f);
    bench.update(1000);
    EXPECT_EQ(screen->energy, 1);
}

TEST_F(ScoreScreenTest, OnlyANoteOnAfterTheCountStartsTheNextWave)
{
    enterWith(1, 0, 0);
    bench.note();
    bench.update(1500);
    EXPECT_FALSE(screen->countFinished);
    bench.note();
    EXPECT_EQ(bench.current(), "SCORE") << "a note during the count";
    bench.update(200);
    ASSERT_TRUE(screen->countFinished);
    for (const uint8_t status : {0x80, 0xB0, 0xE0, 0xA0}) {
        bench.send(status, 60, 0);
        EXPECT_EQ(bench.current(), "SCORE") << int(status);
    }
    bench.host.log.clear();
    bench.note();
    EXPECT_EQ(bench.current(), "GAME");
    EXPECT_EQ(bench.standIns[0]->starts, 1);
    EXPECT_EQ(bench.countOf("playMusic (null) 0"), 1) << "stop ends the music";
}

TEST_F(ScoreScreenTest, EachStartCountsTheWaveAndPlaysTheNewGameSound)
{
    GameState::getInstance().musicVolume = 0.5f;
    enterWith(2, 1, 1, 3);
    bench.enter("GAME");
    enterWith(2, 1, 1, 8);
    EXPECT_EQ(bench.countOf("loadSound audio/sounds/NewGame.wav"), 1);
    EXPECT_EQ(bench.countOf("loadSound audio/sounds/CollectEat.wav"), 1);
    EXPECT_EQ(bench.countOf("playSound audio/sounds/NewGame.wav 0.5"), 2);
    EXPECT_EQ(GameState::getInstance().wave, 9);
    EXPECT_FALSE(screen->countFinished);
    bench.scenes.clear();
    EXPECT_EQ(bench.countOf("freeSound audio/sounds/NewGame.wav"), 1);
    EXPECT_EQ(bench.countOf("freeSound audio/sounds/CollectEat.wav"), 1);
}

TEST_F(ScoreScreenTest, TheHeadlineNamesTheBossAfterEveryFifthWave)
{
    struct Row {
        int waveBefore;
        std::vector<std::string> texts;
    };
    const Row rows[] = {
        {4,
         {"\"BOSS 1 DEFEATED!\" 180 90 680 138 0 size 48 colour 15",
          "\"PRESS A KEY TO START WITH WAVE 6\" 180 170 630 190 0 size 20 colour 1"}},
        {5,
         {"\"WAVE 6 COMPLETE!\" 180 90 680 138 0 size 48 colour 15",
          "\"PRESS A KEY TO START WITH WAVE 7\" 180 170 630 190 0 size 20 colour 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.waveBefore);
        enterWith(0, 0, 0, row.waveBefore, 4250);
        gametest::RecordingDrawCallback recorded;
        screen->draw(&recorded, 16);
        std::vector<std::string> expected = row.texts;
        for (const char* fixed : {"\"SCORE: 4250\" 180 210 680 230 0 size 20 colour 1",
                                  "\"ENERGY\" 5 326 95 346 0 size 20 colour 1",
                                  "\"LIFES\" 210 326 300 346 0 size 20 colour 1",
                                  "\"BOMBS\" 360 326 450 346 0 size 20 colour 1"})
            expected.push_back(fixed);
        EXPECT_EQ(gametest::styledTexts(recorded.calls), expected);
        bench.enter("GAME");
    }
}

TEST_F(ScoreScreenTest, EachRemainingUnitIsABarInItsRowsColour)
{
    enterWith(5, 2, 1);
    std::vector<std::string> expected;
    const auto bars = [&](int count, int left, int entry) {
        for (int i = 0; i < count; ++i)
            expected.push_back(std::to_string(left + 12 * i) + " 328 " + std::to_string(left + 12 * i + 10) +
                               " 345 colour " + std::to_string(entry));
    };
    bars(5, 90, 5);
    bars(2, 282, 14);
    bars(1, 432, 8);
    gametest::RecordingDrawCallback recorded;
    screen->draw(&recorded, 16);
    EXPECT_EQ(gametest::filledRects(recorded.calls), expected);

    // The fifth energy unit is the first to go, and the drawing follows the copies.
    bench.update(1299);
    bench.update(201);
    expected.erase(expected.begin() + 4);
    gametest::RecordingDrawCallback after;
    screen->draw(&after, 16);
    EXPECT_EQ(gametest::filledRects(after.calls), expected);
}

}  // namespace scorescreentest
