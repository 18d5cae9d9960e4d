// The congratulation: its blink, the line naming the beaten table, the change to the name entry
// after 2.5 s that notes cannot hasten, and its fanfare.
#include "source/game/screens/CongratsScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/SceneBench.h"

namespace congratsscreentest {

using Zapfield::CongratsScreen;
using Zapfield::GameState;

class CongratsScreenTest : public testing::Test {
protected:
    CongratsScreenTest()
    {
        gametest::fillIndexedPalette();
        bench.host.addSound("audio/sounds/Fanfare.wav");
        screen = bench.add(new CongratsScreen(), "CONGRATS", {"ENTRY NAME"});
    }

    std::vector<std::string> drawnTexts()
    {
        gametest::RecordingDrawCallback recorded;
        screen->draw(&recorded, 16);
        return gametest::styledTexts(recorded.calls);
    }

    gametest::SceneBench bench;
    CongratsScreen* screen = nullptr;
};

TEST_F(CongratsScreenTest, TheTextIsBrightForTheFirst400MsOfEvery800)
{
    bench.enter("CONGRATS");
    struct Row {
        int elapsed;
        int colour;
    };
    const Row rows[] = {{1, 15},   {399, 15},  {400, 1},    {799, 1},   {800, 1},
                        {801, 15}, {1199, 15}, {1200, 1},   {2399, 1},  {2401, 15}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.elapsed);
        bench.update(1, row.elapsed - screen->elapsed);
        ASSERT_EQ(screen->elapsed, row.elapsed);
        const std::vector<std::string> texts = drawnTexts();
        ASSERT_EQ(texts.size(), 2u);
        for (const std::string& text : texts)
            EXPECT_NE(text.find(" colour " + std::to_string(row.colour)), std::string::npos) << text;
    }
}

TEST_F(CongratsScreenTest, TheSecondLineNamesTheBeatenTable)
{
    struct Row {
        int result;
        const char* line;
    };
    for (const Row& row : {Row{1, "YOU BEAT THE ALLTIME HIGHSCORE"}, Row{2, "YOU BEAT THE WEEKLY HIGHSCORE"},
                           Row{0, ""}, Row{7, ""}}) {
        SCOPED_TRACE(row.result);
        GameState::getInstance().scoreCheckResult = row.result;
        bench.enter("CONGRATS");
        EXPECT_EQ(drawnTexts(), (std::vector<std::string>{
                                    "\"CONGRATIOLATIONS\" 0 90 779 154 1 size 64 colour 15",
                                    "\"" + std::string(row.line) + "\" 0 210 779 234 1 size 24 colour 15"}));
    }
}

TEST_F(CongratsScreenTest, TheNameEntryFollowsAtTheFirstUpdateFrom2500MsAndNotesChangeNothing)
{
    struct Row {
        int step;
        int updates;  // the last of them reaches 2500 ms or more
    };
    for (const Row& row : {Row{16, 157}, Row{100, 25}, Row{2500, 1}}) {
        SCOPED_TRACE(row.step);
        bench.enter("CONGRATS");
        for (int i = 1; i < row.updates; ++i) {
            bench.note();
            bench.send(0xB0, 1, 127);
            bench.update(row.step);
        }
        EXPECT_EQ(bench.current(), "CONGRATS") << "at " << screen->elapsed;
        bench.update(row.step);
        EXPECT_EQ(bench.current(), "ENTRY NAME");
    }
}

TEST_F(CongratsScreenTest, TheFanfareLoadsOnceAndPlaysOnEveryVisit)
{
    GameState::getInstance().musicVolume = 0.5f;
    bench.enter("CONGRATS");
    bench.enter("ENTRY NAME");
    bench.enter("CONGRATS");
    EXPECT_EQ(bench.countOf("loadSound audio/sounds/Fanfare.wav"), 1);
    EXPECT_EQ(bench.countOf("playSound audio/sounds/Fanfare.wav 0.5"), 2);
    bench.scenes.clear();
    EXPECT_EQ(bench.countOf("freeSound audio/sounds/Fanfare.wav"), 1);
}

}  // namespace congratsscreentest
