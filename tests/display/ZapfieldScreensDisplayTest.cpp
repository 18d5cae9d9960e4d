// The mini game's screens on a real display as a player reaches them from the editor: the
// title screen, its options menu, the countdown of the first wave and the pause, each captured
// to game-screens/ and checked at a few of its game pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "DisplayTestSupport.h"
#include "ZapfieldScreens.h"
#include "source/game/data/Palette.h"
#include "source/game/host/ZapfieldAssets.h"
#include "support/game/GameTestScopes.h"

namespace {

using Screens = displaytest::ZapfieldScreens;

// A game palette entry's red, green and blue.
std::array<uint8_t, 3> entry(int index)
{
    const Zapfield::CColor c = Zapfield::palette[index];
    return {c.red, c.green, c.blue};
}

// Fills are exact; the scaled view blends a channel or two at the edges of shapes.
constexpr int kTolerance = 12;

bool near(const uint8_t* pixel, const std::array<uint8_t, 3>& rgb)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(pixel[i] - rgb[size_t(i)]) > kTolerance)
            return false;
    return true;
}

bool black(const uint8_t* pixel) { return pixel[0] < 8 && pixel[1] < 8 && pixel[2] < 8; }

std::string text(const uint8_t* pixel)
{
    return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) + " " + std::to_string(pixel[2]);
}

// Game pixels of the rectangle in the entry's colour.
int inkOf(const testsupport::RgbaImage& image, int left, int top, int right, int bottom, int paletteEntry)
{
    return Screens::countGamePixels(image, left, top, right, bottom, entry(paletteEntry).data(), kTolerance);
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

// One opening for every capture; the game's time moves in timer passes and its guards' clock
// only when the test says, so nothing waits on the machine's speed. The captures add no passes.
TEST(ZapfieldDisplay, TheStartOptionsCountdownAndPauseScreensAsAPlayerReachesThem)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    gametest::TestWallClock clock;
    Screens screens;
    std::string error;
    ASSERT_TRUE(screens.open(error)) << error;
    ASSERT_TRUE(screens.loadGamePreset(true));
    const auto pressNote = [&] {
        clock.advance(600);  // past the title screen's note guard
        screens.noteOn(60);
        screens.runGame(5);
    };

    screens.runGame(1000);
    const testsupport::RgbaImage start = screens.capture("start", 0);
    ASSERT_GT(start.width, 0);
    EXPECT_TRUE(near(Screens::gamePixel(start, 100, 100), entry(11))) << text(Screens::gamePixel(start, 100, 100));
    EXPECT_TRUE(near(Screens::gamePixel(start, 400, 56), entry(15))) << text(Screens::gamePixel(start, 400, 56));
    EXPECT_GE(inkOf(start, 330, 235, 730, 257, 1), 200) << "START GAME, selected";
    EXPECT_GE(inkOf(start, 330, 185, 730, 207, 12), 200) << "HIGHSCORES";

    screens.pitchBend(106 << 7);  // OPTIONS
    pressNote();
    const testsupport::RgbaImage options = screens.capture("options", 0);
    ASSERT_GT(options.width, 0);
    // The key-layout picture at (545, 200), its first frame for "US".
    EXPECT_TRUE(near(Screens::gamePixel(options, 634, 221), picturePixel("images/startscreen/ships.png", 89, 21)))
        << text(Screens::gamePixel(options, 634, 221));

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
        EXPECT_TRUE(near(pixel, entry(cell.entry))) << cell.what << ": " << text(pixel);
    }
    EXPECT_GE(inkOf(countdown, 330, 90, 630, 230, 1), 500) << "the 3";

    screens.runGame(2000);
    for (int note = 60; note < 69; ++note)
        screens.noteOn(note);
    screens.runGame(5);
    const testsupport::RgbaImage pause = screens.capture("pause", 0);
    ASSERT_GT(pause.width, 0);
    EXPECT_GE(inkOf(pause, 260, 135, 710, 207, 15), 500) << "PAUSE";
    EXPECT_TRUE(black(Screens::gamePixel(pause, 100, 300))) << text(Screens::gamePixel(pause, 100, 300));
    EXPECT_TRUE(black(Screens::gamePixel(pause, 600, 60))) << text(Screens::gamePixel(pause, 600, 60));
}
