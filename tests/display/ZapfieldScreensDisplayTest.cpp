// The mini game's screens on a real display as a player reaches them from the editor: the
// title screen, its options menu, the countdown of the first wave and the pause; then a chord
// played through the instrument destroying the first enemy, and the wing ships of MULTIPLY.
// Each capture goes to game-screens/ and is checked at a few of its game pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "ZapfieldPixels.h"
#include "ZapfieldScreens.h"
#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/host/ZapfieldAssets.h"
#include "source/game/objects/ChordDetection.h"
#include "source/game/objects/EnemyControl.h"
#include "source/game/objects/Hero.h"
#include "source/game/objects/PowerUpControl.h"
#include "source/game/objects/ShotControl.h"
#include "source/game/screens/GameScreen.h"
#include "support/game/GameTestScopes.h"

namespace {

using Screens = displaytest::ZapfieldScreens;
using displaytest::blackPixel;
using displaytest::paletteRgb;
using displaytest::pixelText;

// Fills are exact; the scaled view blends a channel or two at the edges of shapes.
constexpr int kTolerance = 12;

bool near(const uint8_t* pixel, const std::array<uint8_t, 3>& rgb)
{
    return displaytest::nearRgb(pixel, rgb, kTolerance);
}

int inkOf(const testsupport::RgbaImage& image, int left, int top, int right, int bottom, int entry)
{
    return displaytest::inkOf(image, left, top, right, bottom, entry, kTolerance);
}

// The picture's own pixel, as the game loads it.
std::array<uint8_t, 3> picturePixel(const char* path, int x, int y)
{
    ZapfieldAssets assets;
    assets.loadFromDataExpansion();
    Zapfield::CBitmap* picture = assets.loadBitmap(path);
    const Zapfield::CColor c = picture->getPixel(x, y);
    ZapfieldAssets::freeBitmap(picture);
    return {c.red, c.green, c.blue};
}

}  // namespace

// The game opened once per test, on its title screen. The game's time moves in timer passes
// and its guards' clock only when the test says, so nothing waits on the machine's speed; the
// captures add no passes.
class ZapfieldScreensDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(display);
        std::string error;
        ASSERT_TRUE(screens.open(error)) << error;
        ASSERT_TRUE(screens.loadGamePreset(true));
    }

    displaytest::HostDisplay display;
    gametest::TestWallClock clock;
    Screens screens;
};

TEST_F(ZapfieldScreensDisplay, TheStartOptionsCountdownAndPauseScreensAsAPlayerReachesThem)
{
    const auto pressNote = [&] {
        clock.advance(600);  // past the title screen's note guard
        screens.noteOn(60);
        screens.runGame(5);
    };

    screens.runGame(1000);
    const testsupport::RgbaImage start = screens.capture("start", 0);
    ASSERT_GT(start.width, 0);
    EXPECT_TRUE(near(Screens::gamePixel(start, 100, 100), paletteRgb(11))) << "the title band";
    EXPECT_TRUE(near(Screens::gamePixel(start, 400, 56), paletteRgb(15))) << "its upper edge";
    EXPECT_GE(inkOf(start, 330, 235, 730, 257, 1), 200) << "START GAME, selected";
    EXPECT_GE(inkOf(start, 330, 185, 730, 207, 12), 200) << "HIGHSCORES";

    screens.pitchBend(106 << 7);  // OPTIONS
    pressNote();
    const testsupport::RgbaImage options = screens.capture("options", 0);
    ASSERT_GT(options.width, 0);
    // The key-layout picture at (545, 200), its first frame for "US".
    EXPECT_TRUE(near(Screens::gamePixel(options, 634, 221), picturePixel("images/startscreen/ships.png", 89, 21)))
        << pixelText(Screens::gamePixel(options, 634, 221));

    screens.pitchBend(0);  // BACK, which leaves START GAME selected
    pressNote();
    pressNote();
    screens.runGame(95);  // 100 ms with the pass that took the note
    const testsupport::RgbaImage countdown = screens.capture("countdown", 0);
    ASSERT_GT(countdown.width, 0);
    struct Cell {
        int x, y, entry;
        const char* what;
    };
    for (const Cell& cell : {Cell{95, 336, 5, "energy"}, Cell{143, 336, 0, "spent energy"}, Cell{287, 336, 14, "life"},
                             Cell{437, 336, 8, "bomb"}, Cell{692, 337, 8, "cold gun"}}) {
        const uint8_t* pixel = Screens::gamePixel(countdown, cell.x, cell.y);
        EXPECT_TRUE(near(pixel, paletteRgb(cell.entry))) << cell.what << ": " << pixelText(pixel);
    }
    EXPECT_GE(inkOf(countdown, 330, 90, 630, 230, 1), 500) << "the 3";

    screens.runGame(2000);
    for (int note = 60; note < 69; ++note)
        screens.noteOn(note);
    screens.runGame(5);
    const testsupport::RgbaImage pause = screens.capture("pause", 0);
    ASSERT_GT(pause.width, 0);
    EXPECT_GE(inkOf(pause, 260, 135, 710, 207, 15), 500) << "PAUSE";
    EXPECT_TRUE(blackPixel(Screens::gamePixel(pause, 100, 300))) << pixelText(Screens::gamePixel(pause, 100, 300));
    EXPECT_TRUE(blackPixel(Screens::gamePixel(pause, 600, 60))) << pixelText(Screens::gamePixel(pause, 600, 60));
}

namespace {

// The notes (from middle C up) that the game's chord detection names so.
std::vector<int> notesNamed(const std::string& name)
{
    for (int count = 1; count <= 4; ++count) {
        std::vector<int> picks(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            picks[size_t(i)] = i;
        for (;;) {
            Zapfield::ChordDetection detection;
            detection.setHoldMode(true);
            for (int pick : picks)
                detection.noteOn(uint8_t(60 + pick));
            if (!detection.results.empty() && detection.results[0]->name == name) {
                for (int& pick : picks)
                    pick += 60;
                return picks;
            }
            // The next combination of count pitch classes out of twelve.
            int i = count - 1;
            while (i >= 0 && picks[size_t(i)] == 12 - count + i)
                --i;
            if (i < 0)
                break;
            ++picks[size_t(i)];
            for (int k = i + 1; k < count; ++k)
                picks[size_t(k)] = picks[size_t(k - 1)] + 1;
        }
    }
    return {};
}

// The wheel position that puts the ship into the lane (0 top, 10 bottom), as the game reads the
// two data bytes: data 1 + 256 x data 2, data 1 at most 127.
int wheelForLane(int lane)
{
    const int value = std::max(0, int(32768.0 * (1.0454545 - (lane + 0.5) / 10.0)));
    const int high = value / 256, low = std::min(value % 256, 127);
    return high << 7 | low;
}

Zapfield::GameScreen* playScreen()
{
    return dynamic_cast<Zapfield::GameScreen*>(core2D::SceneControl::instance().currentScene);
}

}  // namespace

// The game played through the instrument's MIDI in frames of the game's own 5 ms tick, and in
// 10 ms frames while the wave is played to its end.
TEST_F(ZapfieldScreensDisplay, ChordsThroughTheInstrumentKillEnemiesMultiplyBringsWingShipsAndTheWaveEnds)
{
    clock.advance(600);
    screens.noteOn(60);  // START GAME, selected at the start
    screens.runGame(5);
    Zapfield::GameScreen* game = playScreen();
    ASSERT_NE(game, nullptr);
    const Zapfield::GameState& state = Zapfield::GameState::getInstance();

    // The countdown, the ship's flight in, and the first enemy.
    screens.runGame(2000, 5);
    int waited = 0;
    while (game->enemyControl->enemies.empty() && waited < 4000) {
        screens.runGame(20, 5);
        waited += 20;
    }
    ASSERT_FALSE(game->enemyControl->enemies.empty()) << "no enemy in 4 s";
    const Zapfield::Enemy& enemy = *game->enemyControl->enemies.front();
    screens.pitchBend(wheelForLane(enemy.getLane()));
    screens.runGame(500, 5);  // the ship glides into the lane
    const std::vector<int> notes = notesNamed(enemy.label);
    ASSERT_FALSE(notes.empty()) << enemy.label;
    const testsupport::RgbaImage before = screens.capture("first-enemy", 0);
    ASSERT_GT(before.width, 0);
    EXPECT_TRUE(near(Screens::gamePixel(before, 236, 14), paletteRgb(0))) << "20 left: the bar is empty";

    const int32_t score = state.score;
    for (int note : notes)
        screens.noteOn(note);
    for (int note : notes)
        screens.noteOn(note, 0);
    for (int i = 0; i < 600 && state.enemiesLeft == 20; ++i)
        screens.runGame(5, 5);
    ASSERT_EQ(state.enemiesLeft, 19) << enemy.label << " not destroyed";
    EXPECT_GT(state.score, score);
    screens.runGame(200, 5);
    const testsupport::RgbaImage kill = screens.capture("kill", 0);
    ASSERT_GT(kill.width, 0);
    const uint8_t* bar = Screens::gamePixel(kill, 236, 14);
    EXPECT_TRUE(near(bar, paletteRgb(12))) << "19 left: " << pixelText(bar);

    // MULTIPLY released at the ship in the middle lane: the wing ships fly in above and below.
    screens.pitchBend(64 << 7);
    screens.runGame(1000, 5);
    game->powerUpControl->release("MULTIPLY", int(game->hero->position.x), int(game->hero->position.y));
    for (int i = 0; i < 200 && state.powerUpName != "MULTIPLY"; ++i)
        screens.runGame(5, 5);
    ASSERT_EQ(state.powerUpName, "MULTIPLY") << "collected";
    // A collection flashes the field for two paints.
    for (int paint = 0; paint < 2; ++paint) {
        screens.runGame(5, 5);  // each capture a paint of its own
        const testsupport::RgbaImage flash = screens.capture("multiply-flash", 0);
        ASSERT_GT(flash.width, 0);
        EXPECT_GE(inkOf(flash, 100, 60, 700, 300, 12), 600 * 240 / 2) << paint;
    }
    screens.runGame(1000, 5);
    const testsupport::RgbaImage multiply = screens.capture("multiply", 0);
    ASSERT_GT(multiply.width, 0);
    EXPECT_GE(inkOf(multiply, 0, 190, 70, 250, 12), 100) << "the lower wing ship";
    EXPECT_GE(inkOf(multiply, 0, 98, 70, 158, 12), 100) << "the upper wing ship";
    EXPECT_TRUE(near(Screens::gamePixel(multiply, 495, 337), paletteRgb(14))) << "the power bar";

    // Playing on: the enemy nearest the ship is steered to and shot with its chord, until the
    // wave is cleared and the score screen follows.
    const auto& enemies = game->enemyControl->enemies;
    for (int step = 0; step < 6000 && playScreen() == game; ++step) {
        if (!enemies.empty() && game->shotControl->shots.empty() && !state.overheated) {
            const Zapfield::Enemy* target = *std::min_element(enemies.begin(), enemies.end(), [](auto* a, auto* b) {
                return a->position.x < b->position.x;
            });
            const std::vector<int> chord = notesNamed(target->label);
            screens.pitchBend(wheelForLane(target->getLane()));
            screens.runGame(300, 10);
            for (int note : chord)
                screens.noteOn(note);
            for (int note : chord)
                screens.noteOn(note, 0);
        }
        screens.runGame(10, 10);
    }
    EXPECT_EQ(core2D::SceneControl::instance().currentScene, core2D::SceneControl::instance().scenes["SCORE"])
        << state.enemiesLeft << " enemies left";
}
