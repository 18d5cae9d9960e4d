/*
 * Checks what the text objects hand to a draw callback and how their timer step changes colour and
 * position, without a running game. The fixture fills the palette first, so a drawn colour can be
 * compared with a palette entry by its index. Random numbers come from a scripted list, which
 * gives each flicker step a known result.
 */
#include "source/game/objects/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/game/data/Palette.h"
#include "source/game/objects/Star.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::FontHandle;
using Zapfield::Text;
using Zapfield::TextMove;

// A made-up opaque value: the tests compare it, and nothing may dereference it as a font.
FontHandle labelFont() { return reinterpret_cast<FontHandle>(0x1000); }

class TextFixture : public ::testing::Test {
protected:
    TextFixture() { gametest::fillIndexedPalette(); }

    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand rand;
};

TEST_F(TextFixture, DrawsLeftAlignedInItsBox)
{
    Text label(labelFont());
    EXPECT_EQ(label.color, Zapfield::palette[1]);
    label.text = "HELLO";
    label.position = {40.0f, 60.0f};
    label.fontSize = 20;
    label.width = 150;
    gametest::RasterDrawCallback raster;
    label.draw(&raster, 16);
    ASSERT_EQ(raster.texts.size(), 1u);
    const gametest::DrawnText& drawn = raster.texts[0];
    EXPECT_EQ(drawn.text, "HELLO");
    EXPECT_EQ(drawn.font, labelFont());
    EXPECT_EQ(drawn.size, 20);
    EXPECT_EQ(drawn.align, 0);
    EXPECT_EQ(drawn.color, Zapfield::palette[1]);
    EXPECT_EQ(drawn.area.left, 40.0f);
    EXPECT_EQ(drawn.area.top, 60.0f);
    // The right edge is position plus width, 40 + 150 = 190, and the bottom is position plus font
    // size, 60 + 20 = 80.
    EXPECT_EQ(drawn.area.right, 190.0f);
    EXPECT_EQ(drawn.area.bottom, 80.0f);
}

TEST_F(TextFixture, AnEmptyTextStillSetsColourAndFont)
{
    Text label(labelFont());
    const Zapfield::CColor red{200, 0, 0, 255};
    label.setColor(&red);
    gametest::RecordingDrawCallback recorder;
    label.draw(&recorder, 16);
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[0], "setFontColor 200 0 0 255");
    EXPECT_EQ(recorder.calls[1].rfind("setFont ", 0), 0u);
    EXPECT_EQ(recorder.calls[1].substr(recorder.calls[1].size() - 5), " 12 0");
    // Width 100, size 12 and alignment 0 are what a label has when its fields are left alone; the
    // empty string still reaches the callback.
    EXPECT_EQ(recorder.calls[2], "drawString \"\" 0 0 100 12 0");
}

TEST_F(TextFixture, ANullColourFlickersAmongTheFirstSixteenForGood)
{
    Text label(labelFont());
    const Zapfield::CColor red{200, 0, 0, 255};
    label.onTimer(16);
    EXPECT_EQ(label.color, Zapfield::palette[1]) << "no flicker before";
    label.setColor(nullptr);
    EXPECT_TRUE(label.flicker);
    gametest::setGameRand({3, 31, 16});
    // A pick wraps at 16: 31 gives entry 15 and 16 gives entry 0.
    for (int expected : {3, 15, 0}) {
        label.onTimer(16);
        EXPECT_EQ(label.color, Zapfield::palette[expected]);
    }
    // Flicker stays on after a real colour is set, so the next tick replaces red with entry 9.
    label.setColor(&red);
    EXPECT_TRUE(label.flicker);
    gametest::setGameRand({9});
    label.onTimer(16);
    EXPECT_EQ(label.color, Zapfield::palette[9]);
}

TEST_F(TextFixture, TextMoveRestartsAtTheRightEdgeOnceMoreThanItsWidthPastTheLeft)
{
    struct Row {
        float from;
        float to;
    };
    // 10 ms at 0.1 pixel per ms: one pixel.
    for (const Row row : {Row{100.0f, 99.0f}, Row{-1598.0f, -1599.0f}, Row{-1599.0f, -1600.0f},
                          Row{-1600.0f, 779.0f}, Row{-1650.0f, 779.0f}}) {
        TextMove hint(labelFont(), 0.1f);
        hint.width = 1600;
        hint.position = {row.from, 327.0f};
        // The restart needs x below minus the width: -1599 moves to -1600 and stays there, while
        // -1600 would reach -1601 and goes to 779.
        hint.onTimer(10);
        EXPECT_FLOAT_EQ(hint.position.x, row.to) << row.from;
        EXPECT_EQ(hint.position.y, 327.0f);
    }
}

TEST_F(TextFixture, TextMoveFlickersAndUpdatesItsChildrenToo)
{
    TextMove hint(labelFont(), 0.1f);
    Zapfield::Star child(2, {10.0f, 10.0f}, {1, 1, 1, 255}, {1.0f, 0.0f}, 100.0f, -1, false);
    hint.addChild(&child);
    hint.setColor(nullptr);
    gametest::setGameRand({6});
    hint.onTimer(100);
    EXPECT_EQ(hint.color, Zapfield::palette[6]);
    EXPECT_NEAR(child.position.x, 20.0f, 1e-4);
    // The child is declared after its parent and so destroyed first; taking it out keeps the
    // parent from holding a dangling pointer.
    hint.removeChild(&child);
}

}  // namespace
