// The look and feel on the pixels of both draw contexts: menu entries (highlights, dot, arrows),
// push buttons (pressed offset, the OpenGL text copies), message text in its band, the clip left
// as found; then the menu-entry size rule.
#include "Controls/Merra_CLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "source/editor/CondensedFont.h"
#include "support/DisplayCanvas.h"

using displaytest::Backend;
using Merra::CColor;
using Merra::CLookAndFeel;
using Merra::CMenuItem;
using Merra::CRect;

namespace {

const CColor kGrey(128, 128, 128, 255);

std::string text(const CColor& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ", " +
           std::to_string(c.alpha) + ")";
}

bool near(const CColor& c, int r, int g, int b, int tolerance = 4)
{
    return std::abs(c.red - r) <= tolerance && std::abs(c.green - g) <= tolerance && std::abs(c.blue - b) <= tolerance;
}

struct ItemHolder {
    explicit ItemHolder(CMenuItem* made) : item(made) {}
    ~ItemHolder() { item->forget(); }
    CMenuItem* item;
};

CMenuItem* withSubMenu(const char* title, int32_t flags)
{
    auto* sub = new Merra::COptionMenu(CRect(), nullptr, nullptr, 0);
    sub->addEntry("inner");
    auto* item = new CMenuItem(title, sub);
    sub->forget();
    item->setEnabled(!(flags & CMenuItem::kDisabled));
    item->setIsTitle((flags & CMenuItem::kTitle) != 0);
    return item;
}

class LookAndFeelPixels : public testing::TestWithParam<Backend> {
protected:
    std::unique_ptr<displaytest::Canvas> drawItem(CMenuItem* item, int32_t state)
    {
        auto canvas = displaytest::makeCanvas(GetParam(), 140, 30);
        canvas->paint(kGrey);
        CLookAndFeel::getDefault()->drawMenuItem(canvas->context(), kEntry, item, state);
        canvas->finish();
        return canvas;
    }
    const CRect kEntry{0, 0, 126, 23};
};

TEST_P(LookAndFeelPixels, ACheckedHoveredEntryHasTheGreenHighlightAndTheDotNotTheWhiteOne)
{
    ItemHolder checked(new CMenuItem("Checked", CMenuItem::kChecked));
    auto canvas = drawItem(checked.item, CLookAndFeel::kMenuHovered);
    // Green at 60 over grey: 60 + 128 * 195 / 255 in green, 128 * 195 / 255 elsewhere.
    EXPECT_TRUE(near(canvas->at(115, 12), 98, 158, 98)) << text(canvas->at(115, 12));
    EXPECT_TRUE(near(canvas->at(11, 12), 0, 0, 0, 8)) << "dot " << text(canvas->at(11, 12));

    ItemHolder hovered(new CMenuItem("Hovered", 0));
    canvas = drawItem(hovered.item, CLookAndFeel::kMenuHovered);
    EXPECT_TRUE(near(canvas->at(115, 12), 158, 158, 158)) << text(canvas->at(115, 12));
    EXPECT_TRUE(near(canvas->at(11, 12), 158, 158, 158)) << "no dot " << text(canvas->at(11, 12));

    canvas = drawItem(hovered.item, 0);
    EXPECT_TRUE(near(canvas->at(115, 12), 128, 128, 128, 0)) << text(canvas->at(115, 12));
}

TEST_P(LookAndFeelPixels, SubMenuArrowsByStateAndKind)
{
    // Points near the top-left and top-right corners of the arrow box (116, 4, 124, 17).
    struct Row {
        const char* name;
        int32_t flags;
        int32_t state;
        int leftValue;   // at (117, 6)
        int rightValue;  // at (123, 6)
    };
    const Row rows[] = {
        {"enabled, right", 0, 0, 0, 128},
        {"enabled, left", 0, CLookAndFeel::kMenuOpensLeft, 128, 0},
        // Black at 40 over grey: 128 * 215 / 255.
        {"disabled, right", CMenuItem::kDisabled, 0, 108, 128},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ItemHolder item(withSubMenu("Sub", row.flags));
        auto canvas = drawItem(item.item, row.state);
        EXPECT_TRUE(near(canvas->at(117, 6), row.leftValue, row.leftValue, row.leftValue, 12))
            << text(canvas->at(117, 6));
        EXPECT_TRUE(near(canvas->at(123, 6), row.rightValue, row.rightValue, row.rightValue, 12))
            << text(canvas->at(123, 6));
    }

    // A title draws no arrow: with and without a sub-menu its pixels are the same there.
    ItemHolder title(withSubMenu("Title", CMenuItem::kTitle));
    ItemHolder plainTitle(new CMenuItem("Title", CMenuItem::kTitle));
    auto withArrow = drawItem(title.item, 0);
    auto without = drawItem(plainTitle.item, 0);
    for (int y = 4; y < 17; ++y)
        for (int x = 116; x < 124; ++x)
            ASSERT_EQ(text(withArrow->at(x, y)), text(without->at(x, y))) << x << ", " << y;
}

TEST_P(LookAndFeelPixels, PanelAndWindowBackgroundLeaveTheClipAsFound)
{
    auto canvas = displaytest::makeCanvas(GetParam(), 200, 140);
    Merra::CDrawContext* context = canvas->context();
    context->setClipRect(CRect(10, 10, 150, 100));
    const CRect before = context->getClipRectLocal();
    CLookAndFeel::getDefault()->drawPanel(context, CRect(20, 20, 70, 60));
    CRect after = context->getClipRectLocal();
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_EQ(before.right, after.right);
    EXPECT_EQ(before.bottom, after.bottom);
    CLookAndFeel::getDefault()->drawWindowBackground(context, CRect(80, 20, 140, 90));
    after = context->getClipRectLocal();
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_EQ(before.right, after.right);
    EXPECT_EQ(before.bottom, after.bottom);
    canvas->finish();
    // The panel's fill, inside its outline.
    EXPECT_TRUE(near(canvas->at(45, 40), 48, 48, 52, 6)) << text(canvas->at(45, 40));
}

// Ten lines do not fit the band: as many as fit are drawn from its top, none outside.
TEST_P(LookAndFeelPixels, MessageTextStaysInsideItsBand)
{
    auto canvas = displaytest::makeCanvas(GetParam(), 200, 160);
    canvas->paint(kGrey);
    CLookAndFeel::getDefault()->drawMessageText(canvas->context(), CRect(0, 10, 200, 150),
                                                "One\nTwo\nThree\nFour\nFive\nSix\nSeven\nEight\nNine\nTen", 0);
    canvas->finish();
    int inkInside = 0;
    for (int y = 0; y < canvas->height; ++y)
        for (int x = 0; x < canvas->width; ++x) {
            const bool ink = !near(canvas->at(x, y), 128, 128, 128, 0);
            if (y < 40 || y >= 130) {
                ASSERT_FALSE(ink) << x << ", " << y;
            }
            inkInside += ink ? 1 : 0;
        }
    EXPECT_GT(inkInside, 50);
}

INSTANTIATE_TEST_SUITE_P(BothContexts, LookAndFeelPixels, testing::Values(Backend::kSoftware, Backend::kOpenGL),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::kSoftware ? "Software" : "OpenGL";
                         });

struct Ink {
    double x = 0, y = 0;
    int count = 0, top = 1 << 30, left = 1 << 30, right = -1;
    void add(int px, int py)
    {
        x += px, y += py, ++count;
        top = std::min(top, py), left = std::min(left, px), right = std::max(right, px);
    }
};

// Text ink of a software button: the black copy, away from the outline. The copy shows only
// at the right and lower edges of the white one, at fractional coverage.
Ink blackInk(const displaytest::Canvas& canvas, const CRect& rect)
{
    Ink ink;
    for (int y = int(rect.top) + 3; y < int(rect.bottom) - 3; ++y)
        for (int x = int(rect.left) + 3; x < int(rect.right) - 3; ++x)
            if (near(canvas.at(x, y), 0, 0, 0, 70))
                ink.add(x, y);
    return ink;
}

TEST(CLookAndFeel, APressedSoftwareButtonMovesItsTextOnePixelRightAndDown)
{
    const CRect rect(10, 10, 110, 40);
    Ink ink[2];
    for (int pressed = 0; pressed < 2; ++pressed) {
        displaytest::AggCanvas canvas(120, 50);
        canvas.paint(kGrey);
        CLookAndFeel::getDefault()->drawButton(canvas.context(), "HHH", rect, pressed ? CLookAndFeel::kButtonPressed : 0);
        ink[pressed] = blackInk(canvas, rect);
        ASSERT_GT(ink[pressed].count, 8);
        // Unpressed light at the top, pressed dark at the top.
        const int topValue = canvas.at(60, 12).red;
        const int bottomValue = canvas.at(60, 37).red;
        if (pressed)
            EXPECT_LT(topValue, bottomValue);
        else
            EXPECT_GT(topValue, bottomValue);
    }
    EXPECT_EQ(ink[0].count, ink[1].count);
    EXPECT_NEAR(ink[1].x / ink[1].count - ink[0].x / ink[0].count, 1.0, 1e-9);
    EXPECT_NEAR(ink[1].y / ink[1].count - ink[0].y / ink[0].count, 1.0, 1e-9);
}

TEST(CLookAndFeel, TheOpenGLButtonsDarkTextLiesOnePixelAboveTheLightOneCentred)
{
    const CRect rect(10, 10, 130, 50);
    displaytest::GlCanvas canvas(140, 60);
    canvas.paint(kGrey);
    // Selecting the condensed description makes its face known to nanovg.
    canvas.context()->setFont(&Merra::condensedFont, 12.0, 0, 0);
    // Dashes: flat bars whose copies only overlap in part.
    CLookAndFeel::getDefault()->drawButton(canvas.context(), "-----", rect, 0);
    canvas.finish();
    Merra::condensedFont.setSize(12.0);

    Ink dark, light;
    for (int y = 14; y < 46; ++y)
        for (int x = 14; x < 126; ++x) {
            const int v = canvas.at(x, y).red;
            if (v < 32)
                dark.add(x, y);
            else if (v > 120)
                light.add(x, y);
        }
    ASSERT_GT(light.count, 10);
    ASSERT_GT(dark.count, 3);
    EXPECT_EQ(dark.top, light.top - 1);
    EXPECT_LT(dark.y / dark.count, light.y / light.count);
    // Centred by the measured width: as much room left as right of the light copy.
    EXPECT_NEAR((light.left - rect.left) - (rect.right - 1 - light.right), 0.0, 2.0);
    // The button's own body, below the text: dark grey, not the canvas.
    EXPECT_LT(canvas.at(20, 44).red, 60);
}

TEST(CLookAndFeel, BeforeTheCondensedFaceIsKnownTheOpenGLButtonStillShowsItsText)
{
    displaytest::GlCanvas canvas(140, 60);  // a fresh nanovg context knows only the standard font
    canvas.paint(kGrey);
    CLookAndFeel::getDefault()->drawButton(canvas.context(), "-----", CRect(10, 10, 130, 50), 0);
    canvas.finish();
    int light = 0;
    for (int y = 14; y < 46; ++y)
        for (int x = 14; x < 126; ++x)
            light += canvas.at(x, y).red > 120 ? 1 : 0;
    EXPECT_GT(light, 10);
}

TEST(CLookAndFeel, MenuEntrySizes)
{
    struct Row {
        const char* name;
        const char* title;
        int32_t flags;
        int32_t width;
        int32_t height;
    };
    const Row rows[] = {
        {"separator", "", CMenuItem::kSeparator, 10, 5},
        {"empty", "", 0, 126, 23},
        {"11 bytes", "abcdefghijk", 0, 126, 23},
        {"12 bytes", "abcdefghijkl", 0, 133, 23},
        {"20 bytes", "abcdefghijklmnopqrst", 0, 207, 23},
        {"title, 12 bytes", "abcdefghijkl", CMenuItem::kTitle, 133, 23},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ItemHolder item(new CMenuItem(row.title, row.flags));
        int32_t width = -1, height = -1;
        CLookAndFeel::getDefault()->getMenuItemSize(item.item, &width, &height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }
    ItemHolder item(new CMenuItem("x", 0));
    int32_t height = -1;
    CLookAndFeel::getDefault()->getMenuItemSize(item.item, nullptr, &height);  // a null result is left alone
    EXPECT_EQ(height, 23);
    EXPECT_EQ(CLookAndFeel::getDefault(), CLookAndFeel::getDefault());
    EXPECT_EQ(CLookAndFeel::getDefault()->getReferenceCount(), 1);
}

}  // namespace
