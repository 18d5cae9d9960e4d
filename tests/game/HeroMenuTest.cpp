#include "source/game/objects/HeroMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/game/data/Palette.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::HeroMenu;

TEST(HeroMenuTest, SelectPicksEvenlySpacedStopsTheHighWheelOnTop)
{
    struct Row {
        float position;
        int count;
        float target;
    };
    const Row rows[] = {{1.0f, 5, 0.0f},  {0.0f, 5, 1.0f},  {0.5f, 5, 0.5f},  {0.5f, 3, 0.5f},
                        {0.8f, 5, 0.25f}, {0.3f, 5, 0.75f}, {0.99f, 3, 0.0f}, {0.01f, 3, 1.0f}};
    for (const Row& row : rows) {
        HeroMenu menu;
        menu.select(row.position, row.count);
        EXPECT_EQ(menu.target, row.target) << row.position << " of " << row.count;
    }
    HeroMenu menu;
    menu.select(0.0f, 1);
    EXPECT_EQ(menu.target, 0.5f) << "a single stop leaves the target";
}

TEST(HeroMenuTest, GlidesSixPercentPerTickAndReachesTheTopStopAfter64)
{
    HeroMenu menu;
    menu.position = {300.0f, 196.0f};
    menu.setBand(0, 100);
    menu.select(1.0f, 5);
    menu.onTimer(16);
    EXPECT_FLOAT_EQ(menu.current, 0.47f);
    EXPECT_EQ(menu.drawY, 243.0f);
    int ticks = 1;
    while (menu.drawY != 196.0f && ticks < 200) {
        // The elapsed time plays no part.
        menu.onTimer(ticks % 2 == 0 ? 1 : 500);
        ++ticks;
    }
    EXPECT_EQ(ticks, 64);
    EXPECT_GT(menu.current, 0.0f);
}

TEST(HeroMenuTest, TheRangeOffsetsTheStops)
{
    HeroMenu menu;
    menu.position = {300.0f, 221.0f};
    menu.setRange(10, 50);
    menu.onTimer(0);
    EXPECT_EQ(menu.drawY, 256.0f);
}

TEST(HeroMenuTest, DrawsAShipPointingRightInPaletteFifteenUnlessHidden)
{
    gametest::PaletteScope paletteScope;
    gametest::fillIndexedPalette();
    HeroMenu menu;
    menu.position = {300.0f, 196.0f};
    menu.setRange(0, 100);
    menu.onTimer(0);
    ASSERT_EQ(menu.drawY, 246.0f);
    core2D::Object2D child;
    menu.addChild(&child);
    gametest::RecordingDrawCallback recorder;
    menu.draw(&recorder, 16);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"setFillColor 15 100 200 255", "drawRect 300 236 305 256 0",
                                                         "drawRect 300 241 315 251 0", "drawRect 300 245 320 247 0"}));
    menu.shown = false;
    recorder.calls.clear();
    menu.draw(&recorder, 16);
    EXPECT_TRUE(recorder.calls.empty());
    menu.removeChild(&child);
}

}  // namespace
