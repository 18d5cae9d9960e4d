// The title screen: its first start's loads and every start's resets, the note guard, the wheel's
// selection in both menus, the menu actions (windows, options, key layout, back, start game,
// exit), the high-score window opened on return, and its drawing as recorded calls.
#include "source/game/screens/StartScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/objects/HeroMenu.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace startscreentest {

using Zapfield::GameState;
using Zapfield::StartScreen;

constexpr const char* kSounds[] = {"audio/music/intro.wav", "audio/sounds/Menu Select.wav",
                                   "audio/sounds/Menu Item1.wav", "audio/sounds/Menu Item1-2.wav"};

// The play screen's stand-in: it only counts its starts.
class PlayScene : public core2D::IScene2D {
public:
    void start() override { ++starts; }
    void stop() override {}
    void midiMessage(const uint8_t*) override {}
    int starts = 0;
};

class StartScreenTest : public testing::Test {
protected:
    StartScreenTest()
    {
        gametest::fillIndexedPalette();
        for (const char* sound : kSounds)
            host.addSound(sound);
        host.addBitmap("images/pitchbend.png", 70, 140);
        host.addBitmap("images/startscreen/ships.png", 178, 84);
        scenes.clear();
        screen = new StartScreen();
        play = new PlayScene();
        scenes.setHost(&host);  // the current scene takes it
        scenes.addScene(screen, "START");
        scenes.addScene(play, "GAME");
        scenes.changeScene("START");
    }
    ~StartScreenTest() override
    {
        scenes.clear();
        scenes.setHost(nullptr);
    }

    void note() { send(0x90, 60, 100); }
    void bend(uint8_t low, uint8_t high) { send(0xE0, low, high); }
    void send(uint8_t status, uint8_t low, uint8_t high)
    {
        const uint8_t message[4] = {status, low, high, 0};
        screen->midiMessage(message);
    }
    // A note that the guard lets through.
    void pressNote()
    {
        clock.advance(600);
        note();
    }
    int countOf(const std::string& entry) const { return int(std::count(host.log.begin(), host.log.end(), entry)); }

    gametest::PaletteScope palette;
    gametest::GameStateScope state;
    gametest::ScriptedGameRand rand;
    gametest::TestWallClock clock;
    gametest::FakeZapfieldHost host;
    core2D::SceneControl& scenes = core2D::SceneControl::instance();
    StartScreen* screen = nullptr;
    PlayScene* play = nullptr;
};

TEST_F(StartScreenTest, TheFirstStartLoadsEveryStartResets)
{
    for (const char* sound : kSounds)
        EXPECT_EQ(countOf(std::string("loadSound ") + sound), 1) << sound;
    EXPECT_EQ(countOf("loadBitmap images/pitchbend.png"), 1);
    EXPECT_EQ(countOf("loadBitmap images/startscreen/ships.png"), 1);
    EXPECT_EQ(countOf("playMusic audio/music/intro.wav 0.75"), 1);
    EXPECT_EQ(screen->selectedItem, 2);
    EXPECT_FALSE(screen->resourcesPending);

    GameState& game = GameState::getInstance();
    game.wave = 7, game.score = 900, game.lives = 1, game.energy = 8, game.bombs = 3, game.bossWave = true;
    game.scoreCheckResult = 2;
    scenes.changeScene("GAME");
    EXPECT_EQ(countOf("playMusic (null) 1"), 1) << "stop ends the intro music";
    host.log.clear();
    scenes.changeScene("START");
    EXPECT_EQ(countOf("loadSound audio/music/intro.wav"), 0) << "loaded once";
    EXPECT_EQ(countOf("playMusic audio/music/intro.wav 0.75"), 1);
    EXPECT_EQ(std::vector<int>({game.wave, game.score, game.lives, game.energy, game.bombs, game.scoreCheckResult}),
              std::vector<int>({0, 0, 3, 4, 1, 0}));
    EXPECT_FALSE(game.bossWave);
}

TEST_F(StartScreenTest, NotesCloserThan600MsCountOnce)
{
    struct Row {
        int64_t apart;
        int windows;  // high-score windows opened by the two notes
    };
    for (const Row& row : {Row{599, 1}, Row{600, 2}}) {
        SCOPED_TRACE(row.apart);
        scenes.changeScene("GAME");
        scenes.changeScene("START");
        bend(0, 127);  // HIGHSCORES
        host.requests.clear();
        clock.advance(600);
        note();
        ASSERT_TRUE(screen->highscoreWindow.isOpen());
        clock.advance(row.apart);
        note();
        EXPECT_EQ(screen->highscoreWindow.isOpen(), row.windows == 1) << "the second note closes it";
    }
}

TEST_F(StartScreenTest, TheWheelSelectsFromTheTopAndMovesSoundOnlyOnAChange)
{
    struct Row {
        bool options;
        uint8_t low, high;
        int item;
    };
    const Row rows[] = {{false, 0, 0, 4}, {false, 127, 127, 0}, {false, 0, 64, 2},
                        {true, 0, 0, 2},  {true, 127, 127, 0},  {true, 0, 64, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.options ? "options " : "main ") << int(row.low) << "/" << int(row.high));
        screen->mainMenu = !row.options;
        bend(row.low, row.high);
        EXPECT_EQ(screen->selectedItem, row.item);
    }
    host.log.clear();
    screen->mainMenu = true;
    bend(0, 0);
    bend(1, 0);
    bend(0, 127);
    EXPECT_EQ(countOf("playSound audio/sounds/Menu Item1.wav 1"), 2) << "4, 4 again, then 0";
}

TEST_F(StartScreenTest, MenuActions)
{
    GameState& game = GameState::getInstance();
    // OPTIONS: the options menu with INSTRUCTIONS selected until the wheel moves.
    bend(0, 106);  // (1.1 - 0.83) * 4 = 1
    ASSERT_EQ(screen->selectedItem, 1);
    pressNote();
    EXPECT_FALSE(screen->mainMenu);
    EXPECT_EQ(screen->menuShip->position.y, 221);
    EXPECT_EQ(countOf("playSound audio/sounds/Menu Select.wav 1"), 1);
    pressNote();
    EXPECT_TRUE(screen->instructionWindow.isOpen()) << "item 1 of the options";
    pressNote();
    EXPECT_FALSE(screen->instructionWindow.isOpen());
    EXPECT_EQ(countOf("playSound audio/sounds/Menu Item1-2.wav 1"), 1) << "closed by a note with its sound";

    // KEY LAYOUT: "" and anything else become "US", "US" becomes "EU".
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"", "US"}, {"US", "EU"}, {"EU", "US"}}) {
        game.keyLayout = from;
        bend(0, 127);
        pressNote();
        EXPECT_EQ(game.keyLayout, to) << '"' << from << '"';
    }
    // BACK: the main menu, START GAME selected, the ship on the main band.
    bend(0, 0);
    pressNote();
    EXPECT_TRUE(screen->mainMenu);
    EXPECT_EQ(screen->menuShip->position.y, 196);

    // CREDITS opens its window; EXIT GAME asks the host once.
    bend(0, 16);  // (1.1 - 0.125) * 4 = 3.9
    pressNote();
    EXPECT_TRUE(screen->creditsWindow.isOpen());
    pressNote();
    bend(0, 0);
    pressNote();
    EXPECT_EQ(host.exitGameCalls, 1);

    // START GAME stops the intro music and switches to "GAME".
    host.log.clear();
    bend(0, 64);
    pressNote();
    EXPECT_EQ(scenes.currentScene, play);
    EXPECT_EQ(play->starts, 1);
    EXPECT_EQ(countOf("playMusic (null) 1"), 1);
}

TEST_F(StartScreenTest, ReturningWithShowHighscoresOpensTheWindowOnceAndAStartSelectsStartGame)
{
    scenes.changeScene("GAME");
    GameState::getInstance().showHighscores = true;
    screen->mainMenu = false;
    scenes.changeScene("START");
    EXPECT_TRUE(screen->highscoreWindow.isOpen());
    EXPECT_FALSE(screen->mainMenu) << "the shown menu stays";
    EXPECT_FALSE(GameState::getInstance().showHighscores);
    EXPECT_EQ(screen->selectedItem, 2);
    EXPECT_EQ(screen->menuShip->target, 0.5f);
}

// Finds the recorded calls that begin with the text.
std::vector<std::string> callsStarting(const std::vector<std::string>& calls, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.rfind(start, 0) == 0)
            found.push_back(call);
    return found;
}

std::string colour(int entry)
{
    const Zapfield::CColor c = Zapfield::palette[entry];
    char text[64];
    std::snprintf(text, sizeof(text), "%d %d %d %d", c.red, c.green, c.blue, c.alpha);
    return text;
}

TEST_F(StartScreenTest, TheDrawingLaysOutBandsTitleMenuAndKeyLayoutFrame)
{
    screen->onTimer(1);
    gametest::RecordingDrawCallback recorded;
    screen->draw(&recorded, 1);
    const std::vector<std::string>& calls = recorded.calls;
    const auto at = [&](const std::string& call) {
        return int(std::find(calls.begin(), calls.end(), call) - calls.begin());
    };
    // Each band's fill colour comes right before it.
    for (const auto& [rect, entry] : {std::pair<std::string, int>{"drawRect 0 54 779 58 0", 15},
                                      {"drawRect 0 154 779 158 0", 15}, {"drawRect 0 58 779 154 0", 11}}) {
        const int index = at(rect);
        ASSERT_LT(index, int(calls.size())) << rect;
        EXPECT_EQ(calls[size_t(index - 1)], "setFillColor " + colour(entry)) << rect;
    }
    // After one update of 1 ms the copies are shifted by 10 sin(1.6) and 10 sin(2.1).
    const std::vector<std::string> titles = callsStarting(calls, "drawString \"ZAPFIELD\"");
    ASSERT_EQ(titles.size(), 2u);
    float left = 0;
    ASSERT_EQ(std::sscanf(titles[0].c_str(), "drawString \"ZAPFIELD\" %f", &left), 1);
    EXPECT_NEAR(left, 190.9957f, 0.001f);
    ASSERT_EQ(std::sscanf(titles[1].c_str(), "drawString \"ZAPFIELD\" %f", &left), 1);
    EXPECT_NEAR(left, 189.632f, 0.001f);
    EXPECT_EQ(calls[size_t(at(titles[0]) - 1)], "setFontColor " + colour(1));
    EXPECT_EQ(calls[size_t(at(titles[1]) - 1)], "setFontColor " + colour(14));

    const char* items[] = {"HIGHSCORES", "OPTIONS", "START GAME", "CREDITS", "EXIT GAME"};
    for (int i = 0; i < 5; ++i) {
        char expected[96];
        std::snprintf(expected, sizeof(expected), "drawString \"%s\" 330 %d 730 %d 0", items[i], 185 + 25 * i,
                      207 + 25 * i);
        const int index = at(expected);
        ASSERT_LT(index, int(calls.size())) << expected;
        EXPECT_EQ(calls[size_t(index - 1)], "setFontColor " + colour(i == 2 ? 1 : 12)) << items[i];
    }
    EXPECT_TRUE(callsStarting(calls, "drawBitmap").size() == 1) << "the wheel's picture only";

    // The options menu shows the key layout's frame: source y 0 for "US", 42 otherwise.
    screen->mainMenu = false;
    for (const auto& [layout, sourceY] : {std::pair<std::string, int>{"US", 0}, {"EU", 42}}) {
        GameState::getInstance().keyLayout = layout;
        gametest::RecordingDrawCallback options;
        screen->draw(&options, 1);
        const std::vector<std::string> pictures = callsStarting(options.calls, "drawBitmap");
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_NE(pictures[1].find("545 200 723 242 from 0 " + std::to_string(sourceY) + " alpha 255"),
                  std::string::npos)
            << pictures[1];
    }
}

}  // namespace startscreentest
