// The dynamic tab view's pixels through the software context: only the selected tab's page and
// extra views are drawn, a hidden tab gives way, and a page's bitmap is drawn from its offset.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TabViewFixtures.h"
#include "lib/Merra_CBitmap.h"
#include "source/editor/CTabContainer.h"
#include "support/DisplayCanvas.h"
#include "support/PngEncoder.h"

using Merra::CColor;
using Merra::CRect;
using tabviewtest::TabWorld;

namespace {

const CColor kTabViewBackdrop(30, 33, 38, 255);
const CColor kPageColours[3] = {CColor(200, 40, 40, 255), CColor(40, 200, 40, 255), CColor(40, 40, 200, 255)};

// An opaque panel of one colour.
Merra::CViewContainer* colouredPanel(const CRect& size, const CColor& colour)
{
    auto* panel = new Merra::CViewContainer(size);
    panel->setTransparency(false);
    panel->setBackgroundColor(colour);
    return panel;
}

// Three tabs, each page filled by a panel of its colour, each with an extra view of its colour
// in a strip right of the bar (x 300..400, y 0..20, one third each).
struct ThreePages {
    explicit ThreePages(TabWorld& world) : view(world.makeView(-1, 0, 300))
    {
        for (int i = 0; i < 3; ++i) {
            const int32_t index = view->addTab("PAGE", 0);
            view->addViewToTab(index, colouredPanel(CRect(0, 0, 400, 280), kPageColours[i]));
            auto* extra = colouredPanel(CRect(300 + 33 * i, 0, 333 + 33 * i, 20), kPageColours[i]);
            view->addView(extra);
            view->addTabPageView(index, extra);
        }
        view->updateTabBar();
    }
    std::unique_ptr<displaytest::Canvas> paint()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 400, 300);
        canvas->paint(kTabViewBackdrop);
        canvas->context()->setClipRect(CRect(0, 0, 400, 300));
        view->draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    CDynamicTabView* view;
};

bool sameTabColour(const CColor& a, const CColor& b)
{
    return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 && std::abs(a.blue - b.blue) <= 2;
}

// The page's middle and the middle of each extra view's strip cell.
void expectShown(const displaytest::Canvas& canvas, int shown)
{
    EXPECT_TRUE(sameTabColour(canvas.at(200, 160), kPageColours[shown])) << "page " << shown;
    for (int i = 0; i < 3; ++i) {
        const CColor expected = i == shown ? kPageColours[i] : kTabViewBackdrop;
        EXPECT_TRUE(sameTabColour(canvas.at(316 + 33 * i, 10), expected)) << "extra view " << i;
    }
}

TEST(CDynamicTabViewDraw, OnlyTheSelectedPageAndItsExtraViewShow)
{
    TabWorld world;
    ThreePages pages(world);
    for (int selected : {0, 2, 1}) {
        SCOPED_TRACE(selected);
        pages.view->selectTab(selected);
        expectShown(*pages.paint(), selected);
    }
    // Right of the three tabs the bar's strip holds no page: the backdrop shows through the
    // transparent view.
    EXPECT_TRUE(sameTabColour(pages.paint()->at(250, 10), kTabViewBackdrop));
}

TEST(CDynamicTabViewDraw, HidingTheSelectedTabShowsTheFirstListedPage)
{
    TabWorld world;
    ThreePages pages(world);
    pages.view->selectTab(0);
    pages.view->setTabVisible(0, false);
    expectShown(*pages.paint(), 1);

    // The last tab hidden while selected gives way to the one before it.
    pages.view->setTabVisible(0, true);
    pages.view->selectTab(2);
    pages.view->setTabVisible(2, false);
    expectShown(*pages.paint(), 1);
}

TEST(CDynamicTabViewDraw, APageBitmapIsDrawnFromItsOffset)
{
    TabWorld world;
    CDynamicTabView* view = world.makeView(-1);
    const int32_t index = view->addTab("PICTURE", 0);
    view->updateTabBar();

    // 500 x 300: red left of x 100, blue from there on.
    testsupport::PngLayout layout;
    layout.width = 500;
    layout.height = 300;
    layout.colourType = 2;
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) {
            const bool red = x < 100;
            layout.samples.insert(layout.samples.end(), {uint16_t(red ? 220 : 20), 20, uint16_t(red ? 20 : 220)});
        }
    const std::string png = testsupport::encodePng(layout);
    auto* bitmap = new Merra::CBitmap(static_cast<const void*>(png.data()), png.size());
    view->setTabBitmap(index, bitmap, Merra::CPoint(90, 0));
    bitmap->forget();

    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 400, 300);
    canvas->paint(kTabViewBackdrop);
    canvas->context()->setClipRect(CRect(0, 0, 400, 300));
    view->draw(canvas->context());
    canvas->finish();
    // The page starts at y 20; its x 0..9 show the bitmap's x 90..99.
    const CColor red(220, 20, 20, 255), blue(20, 20, 220, 255);
    EXPECT_TRUE(sameTabColour(canvas->at(5, 100), red));
    EXPECT_TRUE(sameTabColour(canvas->at(15, 100), blue));
    EXPECT_TRUE(sameTabColour(canvas->at(390, 290), blue));
    EXPECT_TRUE(sameTabColour(canvas->at(200, 10), kTabViewBackdrop)) << "above the page, right of the tab";
}

}  // namespace
