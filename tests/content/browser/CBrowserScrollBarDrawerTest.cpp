// The browsers' scroll-bar look on the software canvas: a hairline track through the truncated
// centre of the bar and a rounded scroller, both in the skin's scroll-bar colour; a bar whose
// content fits draws the track alone. Every list that asks for the shared drawer gets it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/Merra_CScrollViewScrollbar.h"
#include "skin/BuiltFactorySkin.h"
#include "source/content/browser/CBrowserScrollBarDrawer.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "support/DisplayCanvas.h"

using Merra::CColor;
using Merra::CRect;
using Merra::CScrollViewScrollbar;

namespace {

const CColor kDrawerTestGround(0, 0, 0, 255);

bool drawerInkAt(const displaytest::Canvas& canvas, int x, int y)
{
    const CColor c = canvas.at(x, y);
    return c.red + c.green + c.blue > 30;
}

// The bar drawn alone on a black canvas; scrollExtent the length of what it scrolls over.
void drawBar(displaytest::Canvas& canvas, const CRect& rect, int32_t direction, double scrollExtent, float value)
{
    const CRect scrollSize = direction == CScrollViewScrollbar::kVertical ? CRect(0, 0, 10, scrollExtent)
                                                                          : CRect(0, 0, scrollExtent, 10);
    auto* bar = new CScrollViewScrollbar(rect, nullptr, 0, direction, scrollSize);
    bar->setDrawer(Merra::getBrowserScrollBarDrawer());
    bar->setValue(value);
    canvas.paint(kDrawerTestGround);
    bar->draw(canvas.context());
    canvas.finish();
    bar->forget();
}

}  // namespace

class BrowserScrollBarDrawer : public testing::Test {
protected:
    builtskin::FactorySkinModel skin;
};

TEST_F(BrowserScrollBarDrawer, IsTheOneDrawerTheListsAreGiven)
{
    EXPECT_EQ(Merra::getBrowserScrollBarDrawer(), &CBrowserScrollBarDrawer::shared());
    EXPECT_EQ(Merra::getBrowserScrollBarDrawer(), Merra::getBrowserScrollBarDrawer());
}

TEST_F(BrowserScrollBarDrawer, AVerticalTrackIsOneLineAtTheTruncatedCentreFromTopToBottom)
{
    displaytest::AggCanvas canvas(140, 120);
    // 9 wide at x = 100: the centre 104.5 is cut to 104. The content fits: no scroller.
    drawBar(canvas, CRect(100, 10, 109, 110), CScrollViewScrollbar::kVertical, 50, 0.0f);
    for (int y : {12, 40, 60, 90, 107}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(drawerInkAt(canvas, 104, y));
        EXPECT_FALSE(drawerInkAt(canvas, 102, y));
        EXPECT_FALSE(drawerInkAt(canvas, 106, y));
    }
    EXPECT_FALSE(drawerInkAt(canvas, 104, 5)) << "nothing above the bar";
    EXPECT_FALSE(drawerInkAt(canvas, 104, 115)) << "nothing below it";
    EXPECT_FALSE(drawerInkAt(canvas, 101, 60)) << "the track is not filled";
}

TEST_F(BrowserScrollBarDrawer, AHorizontalTrackIsOneLineAtTheTruncatedCentreFromLeftToRight)
{
    displaytest::AggCanvas canvas(140, 40);
    // 7 high at y = 20: the centre 23.5 is cut to 23.
    drawBar(canvas, CRect(10, 20, 130, 27), CScrollViewScrollbar::kHorizontal, 60, 0.0f);
    for (int x : {12, 50, 90, 127}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(drawerInkAt(canvas, x, 23));
        EXPECT_FALSE(drawerInkAt(canvas, x, 21));
        EXPECT_FALSE(drawerInkAt(canvas, x, 25));
    }
    EXPECT_FALSE(drawerInkAt(canvas, 5, 23));
    EXPECT_FALSE(drawerInkAt(canvas, 135, 23));
}

TEST_F(BrowserScrollBarDrawer, TheScrollerIsFilledWithRoundedCornersInTheSkinsColour)
{
    displaytest::AggCanvas canvas(140, 240);
    // Half the content shows: a scroller of half the bar's length at the top.
    drawBar(canvas, CRect(100, 10, 112, 210), CScrollViewScrollbar::kVertical, 400, 0.0f);
    const CColor expected = skin.model.kScrollBarColor;
    const CColor centre = canvas.at(106, 60);
    EXPECT_NEAR(centre.red, expected.red, 2);
    EXPECT_NEAR(centre.green, expected.green, 2);
    EXPECT_NEAR(centre.blue, expected.blue, 2);
    EXPECT_TRUE(drawerInkAt(canvas, 102, 60)) << "filled, not only the track";
    EXPECT_FALSE(drawerInkAt(canvas, 100, 10)) << "the corner pixel stays clear";
    EXPECT_FALSE(drawerInkAt(canvas, 111, 10));
    EXPECT_FALSE(drawerInkAt(canvas, 101, 160)) << "below the scroller only the track";
    EXPECT_TRUE(drawerInkAt(canvas, 106, 160));
}
