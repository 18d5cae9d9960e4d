// The product look on the CPU canvas: the window's shadow outside its rectangle and its
// gradient body, the title band, the two button gradients, the pressed caption's offset and the
// hover outline in the skin's text colour.
#include "source/editor/widgets/CQuorvelLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "skin/SkinModelTestSupport.h"
#include "support/DisplayCanvas.h"

using Merra::CColor;
using Merra::CLookAndFeel;
using Merra::CRect;

namespace {

const CColor kGrey(128, 128, 128, 255);

std::string text(const CColor& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

bool near(const CColor& c, int r, int g, int b, int tolerance)
{
    return std::abs(c.red - r) <= tolerance && std::abs(c.green - g) <= tolerance && std::abs(c.blue - b) <= tolerance;
}

bool bright(const CColor& c) { return c.red > 200 && c.green > 200 && c.blue > 200; }

// The first row from the top holding caption ink inside the button, clear of its inner line.
int firstCaptionRow(const displaytest::Canvas& canvas, const CRect& button)
{
    for (int y = int(button.top) + 4; y < int(button.bottom) - 3; ++y)
        for (int x = int(button.left) + 5; x < int(button.right) - 5; ++x)
            if (bright(canvas.at(x, y)))
                return y;
    return -1;
}

}  // namespace

TEST(CQuorvelLookAndFeel, TheWindowCastsItsShadowOutsideItsRectangleWhateverTheClip)
{
    displaytest::AggCanvas canvas(300, 200);
    canvas.paint(kGrey);
    const CRect window(40, 40, 240, 140);
    canvas.context()->setClipRect(window);
    gQuorvelLookAndFeel->drawWindowBackground(canvas.context(), window);
    canvas.finish();
    // Black at 100/255 over the grey: 128 * 155 / 255.
    const int shade = 128 * 155 / 255;
    EXPECT_TRUE(near(canvas.at(245, 100), shade, shade, shade, 3)) << text(canvas.at(245, 100));
    EXPECT_TRUE(near(canvas.at(150, 146), shade, shade, shade, 3)) << text(canvas.at(150, 146));
    EXPECT_TRUE(near(canvas.at(248, 45), 128, 128, 128, 0)) << "above the shadow's top edge";
    EXPECT_TRUE(near(canvas.at(45, 146), 128, 128, 128, 0)) << "left of the shadow";
    // The body runs from (74, 74, 64) at the top to (32, 32, 32) at the bottom.
    EXPECT_TRUE(near(canvas.at(140, 42), 74, 74, 64, 3)) << text(canvas.at(140, 42));
    EXPECT_TRUE(near(canvas.at(140, 137), 32, 32, 32, 3)) << text(canvas.at(140, 137));
}

TEST(CQuorvelLookAndFeel, TheTitleBandIsGreyAcrossTheWindowTop)
{
    displaytest::AggCanvas canvas(300, 200);
    canvas.paint(kGrey);
    const CRect window(40, 40, 240, 140);
    gQuorvelLookAndFeel->drawWindowBackground(canvas.context(), window);
    gQuorvelLookAndFeel->drawWindowTitle(canvas.context(), "Question", window);
    canvas.finish();
    for (const int x : {45, 60, 230})
        for (const int y : {43, 52, 61}) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            EXPECT_TRUE(near(canvas.at(x, y), 76, 76, 76, 1)) << text(canvas.at(x, y));
        }
    EXPECT_FALSE(near(canvas.at(140, 66), 76, 76, 76, 2)) << "below the band the body shows";
    int whiteInk = 0;
    for (int x = 100; x < 180; ++x)
        for (int y = 42; y < 63; ++y)
            whiteInk += bright(canvas.at(x, y)) ? 1 : 0;
    EXPECT_GT(whiteInk, 20) << "the title in white in the band's middle";
}

TEST(CQuorvelLookAndFeel, ButtonsShowTheirGradientPressedCaptionAndHoverOutline)
{
    skinmodeltest::InstalledModel model("");
    model.load({{"editor/skin.txt", "kDisplayTextColor=(250,20,20,255)\n"}});
    struct Row {
        const char* name;
        int32_t state;
        int top, bottom;  // grey at the gradient's two ends
    };
    const Row rows[] = {
        {"normal", 0, 84, 42},
        {"hovered", CLookAndFeel::kButtonHovered, 84, 42},
        {"pressed", CLookAndFeel::kButtonHovered | CLookAndFeel::kButtonPressed, 54, 32},
    };
    const CRect button(30, 30, 180, 70);
    int normalCaption = -1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        displaytest::AggCanvas canvas(220, 100);
        canvas.paint(kGrey);
        gQuorvelLookAndFeel->drawButton(canvas.context(), "HHH", button, row.state);
        canvas.finish();
        // The gradient's ends, one row inside the inner light line; 40 rows of gradient move
        // the grey about one step per row.
        EXPECT_TRUE(near(canvas.at(40, 33), row.top, row.top, row.top, 5)) << text(canvas.at(40, 33));
        EXPECT_TRUE(near(canvas.at(40, 66), row.bottom, row.bottom, row.bottom, 5)) << text(canvas.at(40, 66));
        // The 1-px black outline straddles the edge: half of it on each of the two columns.
        EXPECT_LT(canvas.at(29, 50).red, 100) << "the black outline " << text(canvas.at(29, 50));
        EXPECT_LT(canvas.at(30, 50).red, 100) << "the black outline " << text(canvas.at(30, 50));
        const CColor outline = canvas.at(28, 50);
        if (row.state & CLookAndFeel::kButtonHovered)
            // Half a pixel wide: a pixel wide at a quarter of the colour, as both contexts draw it.
            EXPECT_TRUE(outline.red > 135 && outline.red > outline.green + 20)
                << "2 px outside, in the skin's colour " << text(outline);
        else
            EXPECT_TRUE(near(outline, 128, 128, 128, 0)) << text(outline);
        const int caption = firstCaptionRow(canvas, button);
        ASSERT_GT(caption, 0);
        if (row.state == 0)
            normalCaption = caption;
        else if (row.state & CLookAndFeel::kButtonPressed)
            EXPECT_EQ(caption, normalCaption + 1);
        else
            EXPECT_EQ(caption, normalCaption);
    }
}
