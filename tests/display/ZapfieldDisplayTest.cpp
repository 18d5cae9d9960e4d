// The mini game opened from the editor on a real display: the built preset opens it over the
// editor with its close button, a second load closes it; the captures go to game-screens/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DisplayTestSupport.h"
#include "ZapfieldScreens.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CQuorvelEditor.h"

#include <X11/Xlib.h>

namespace {

bool black(const uint8_t* pixel) { return pixel[0] < 8 && pixel[1] < 8 && pixel[2] < 8; }

// White ink somewhere in the window's rectangle (window pixels, right and bottom exclusive).
bool whiteInk(const testsupport::RgbaImage& image, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (const uint8_t* p = image.at(x, y); p[0] > 220 && p[1] > 220 && p[2] > 220)
                return true;
    return false;
}

}  // namespace

TEST(ZapfieldDisplay, TheGamePresetOpensTheGameAndASecondLoadClosesIt)
{
    displaytest::HostDisplay display;
    QV_REQUIRE_DISPLAY(display);
    displaytest::ZapfieldScreens screens;
    std::string error;
    ASSERT_TRUE(screens.open(error)) << error;
    const testsupport::RgbaImage before = screens.capture("editor");
    ASSERT_GT(before.width, 0);
    // The close button's place, in window pixels: frame (1181, 477) to (1241, 493).
    const int left = int(0.7 * 1181), top = int(0.7 * 477), right = int(0.7 * 1241) + 1, bottom = int(0.7 * 493) + 1;

    ASSERT_TRUE(screens.loadGamePreset(true)) << "the load's toggle reached the GUI thread";
    EXPECT_EQ(gui::activeWindowSystem().offThreadCalls(), 0);
    const testsupport::RgbaImage open = screens.capture("open");
    ASSERT_GT(open.width, 0);
    EXPECT_TRUE(whiteInk(open, left, top, right, bottom)) << "\" [ CLOSE ]\" in white";
    EXPECT_TRUE(black(displaytest::ZapfieldScreens::gamePixel(open, 390, 175)));

    ASSERT_TRUE(screens.loadGamePreset(false)) << "a second load closes it";
    const testsupport::RgbaImage closed = screens.capture("closed");
    ASSERT_GT(closed.width, 0);
    // Where the game was, the editor's picture is back.
    int differing = 0, counted = 0;
    for (int y = 0; y < 394; y += 7)
        for (int x = 0; x < 779; x += 7, ++counted) {
            const uint8_t* was = displaytest::ZapfieldScreens::gamePixel(before, x, y);
            const uint8_t* now = displaytest::ZapfieldScreens::gamePixel(closed, x, y);
            differing += std::abs(was[0] - now[0]) + std::abs(was[1] - now[1]) + std::abs(was[2] - now[2]) > 24;
        }
    EXPECT_LT(differing, counted / 50) << "of " << counted;
}
