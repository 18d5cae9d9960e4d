// The scroll view and its scroll container: layouts by style, bar changes into offsets, size
// changes that keep the visible part, bringing rectangles into view, where content calls go,
// wheel routing, copies, and the scrolled content and its smooth scroll on the pixels.
#include "lib/Merra_CScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "support/TimerStepper.h"
#include "support/ViewTreeFixtures.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CScrollContainer;
using Merra::CScrollView;
using Merra::CScrollViewScrollbar;

namespace {

std::string text(const CRect& r)
{
    char line[96];
    std::snprintf(line, sizeof(line), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
    return line;
}

std::unique_ptr<CScrollView> makeView(const CRect& size, const CRect& content, int32_t style, double barWidth = 8)
{
    return std::make_unique<CScrollView>(size, content, nullptr, style, barWidth);
}

// A view that takes the wheel and writes it down.
class WheelTaker : public Merra::CView {
public:
    explicit WheelTaker(const CRect& size) : CView(size) {}
    bool onWheelAxis(const CPoint&, int32_t, float, const Merra::CButtonState&) override
    {
        ++wheels;
        return true;
    }
    int wheels = 0;
};

}  // namespace

TEST(CScrollView, TheFirstLayoutFollowsTheStyleAndLaterLayoutsHaveNoBorder)
{
    const struct {
        const char* name;
        int32_t style;
        const char* container;
        const char* horizontal;  // "" when absent
        const char* vertical;
        const char* recalculated;  // after recalculateSubViews with the style's bars
    } rows[] = {
        {"vertical, bordered", 4, "(1, 1, 91, 198)", "", "(92, 0, 100, 200)", "(0, 0, 91, 199)"},
        {"horizontal, no border", 10, "(0, 0, 99, 192)", "(0, 192, 100, 200)", "", "(0, 0, 99, 192)"},
        {"vertical on the left, no border", 28, "(9, 0, 99, 199)", "", "(0, 0, 8, 200)", "(9, 0, 99, 199)"},
        {"both, bordered", 6, "(1, 1, 91, 192)", "(0, 192, 93, 200)", "(92, 0, 100, 193)", "(0, 0, 91, 192)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto view = makeView(CRect(0, 0, 100, 200), CRect(0, 0, 100, 1000), row.style);
        EXPECT_EQ(view->getStyle(), row.style | 8);
        CRect inner;
        view->getScrollContainerSize(inner);
        EXPECT_EQ(text(inner), row.container);
        CScrollViewScrollbar* h = view->getHorizontalScrollbar();
        CScrollViewScrollbar* v = view->getVerticalScrollbar();
        EXPECT_EQ(h ? text(h->getViewSize()) : "", row.horizontal);
        EXPECT_EQ(v ? text(v->getViewSize()) : "", row.vertical);
        if (h) {
            EXPECT_EQ(h->getTag(), 0);
            EXPECT_EQ(h->getListener(), view.get());
        }
        if (v) {
            EXPECT_EQ(v->getTag(), 1);
            EXPECT_EQ(v->getDirection(), CScrollViewScrollbar::kVertical);
        }
        EXPECT_TRUE(view->getScrollContainer()->getTransparency());
        view->recalculateSubViews(row.style);
        view->getScrollContainerSize(inner);
        EXPECT_EQ(text(inner), row.recalculated);
        EXPECT_EQ(text(view->getScrollContainer()->getMouseableArea()), row.recalculated);
        CRect visible;
        view->getVisibleArea(visible);
        EXPECT_EQ(visible.left, 0);
        EXPECT_EQ(visible.getWidth(), inner.getWidth());
    }

    // Hiding a bar gives its room to the content; the stored style stays.
    auto both = makeView(CRect(0, 0, 100, 200), CRect(0, 0, 100, 1000), 6);
    both->recalculateSubViews(4);
    CRect inner;
    both->getScrollContainerSize(inner);
    EXPECT_EQ(text(inner), "(0, 0, 91, 199)");
    EXPECT_FALSE(both->getHorizontalScrollbar()->isVisible());
    EXPECT_EQ(both->getStyle(), 14);
}

TEST(CScrollView, BarChangesBecomeOffsetsSmoothlyUnlessImmediate)
{
    // 91 x 200 of view over 100 x 1000 of content (style 12: vertical bar, no border).
    auto view = makeView(CRect(0, 0, 100, 201), CRect(0, 0, 100, 1000), 12);
    CScrollViewScrollbar* bar = view->getVerticalScrollbar();
    CScrollContainer* sc = view->getScrollContainer();

    bar->setValue(0.5f);
    view->valueChanged(bar);
    EXPECT_EQ(sc->targetOffset.y, 400);  // 0.5 x (1000 - 200)
    EXPECT_EQ(sc->currentOffset.y, 0);
    view->validateScrollOffset();
    EXPECT_EQ(view->getScrollOffset().y, 400);
    EXPECT_EQ(sc->getAppliedOffset().y, 400);

    view->immediateScrolling = true;
    bar->setValue(0.25f);
    view->valueChanged(bar);
    EXPECT_EQ(sc->currentOffset.y, 200);
    view->immediateScrolling = false;

    auto immediate = makeView(CRect(0, 0, 100, 201), CRect(0, 0, 100, 1000), 12 | 0x40);
    immediate->getVerticalScrollbar()->setValue(1.0f);
    immediate->valueChanged(immediate->getVerticalScrollbar());
    EXPECT_EQ(immediate->getScrollOffset().y, 800);

    // Content that fits vertically: y goes to 0 at once.
    auto fits = makeView(CRect(0, 0, 100, 201), CRect(0, 0, 100, 150), 12);
    fits->setScrollOffset(CPoint(0, 40));
    EXPECT_EQ(fits->getScrollOffset().y, 40);
    fits->getVerticalScrollbar()->setValue(0.7f);
    fits->valueChanged(fits->getVerticalScrollbar());
    EXPECT_EQ(fits->getScrollOffset().y, 0);
    EXPECT_EQ(fits->getScrollContainer()->targetOffset.y, 0);

    // Horizontally the offset runs negative; content that fits leaves an x of -10 alone.
    auto wide = makeView(CRect(0, 0, 100, 100), CRect(0, 0, 1000, 50), 10);
    wide->getHorizontalScrollbar()->setValue(0.5f);
    wide->valueChanged(wide->getHorizontalScrollbar());
    EXPECT_EQ(wide->getScrollContainer()->targetOffset.x, -450);  // trunc(-0.5 x 901)
    auto narrow = makeView(CRect(0, 0, 100, 100), CRect(0, 0, 50, 50), 10);
    narrow->setScrollOffset(CPoint(-10, 0));
    narrow->getHorizontalScrollbar()->setValue(0.5f);
    narrow->valueChanged(narrow->getHorizontalScrollbar());
    EXPECT_EQ(narrow->getScrollOffset().x, -10);
    EXPECT_EQ(narrow->getScrollContainer()->targetOffset.x, -10);

    // setScrollOffset clamps from above only.
    view->setScrollOffset(CPoint(5000, 5000));
    EXPECT_EQ(view->getScrollOffset().x, 100);
    EXPECT_EQ(view->getScrollOffset().y, 1000);
}

TEST(CScrollView, ANewContainerSizeKeepsTheVisiblePartWhenAsked)
{
    auto view = makeView(CRect(0, 0, 100, 201), CRect(0, 0, 100, 1000), 12);
    CScrollViewScrollbar* bar = view->getVerticalScrollbar();
    bar->setValue(0.5f);
    view->setContainerSize(CRect(0, 0, 100, 2000), true);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.5f * 800 / 1800);
    EXPECT_EQ(bar->getScrollSize().bottom, 2000);
    EXPECT_DOUBLE_EQ(bar->getScrollerLength(), 201.0 * (201.0f / 2000.0f));
    EXPECT_EQ(view->getContainerSize().bottom, 2000);
    EXPECT_EQ(view->getScrollContainer()->getContainerSize().bottom, 2000);
    EXPECT_EQ(view->getScrollContainer()->targetOffset.y, 400);  // trunc(0.2222 x 1800)

    // Without keeping, the value stays; content shorter than the view puts it at 0.
    bar->setValue(0.5f);
    view->setContainerSize(CRect(0, 0, 100, 3000), false);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.5f);
    view->setContainerSize(CRect(0, 0, 100, 150), true);
    EXPECT_EQ(bar->getValue(), 0.0f);
    EXPECT_EQ(view->getScrollOffset().y, 0);
}

TEST(CScrollView, MakeRectVisibleScrollsTheNearestEdgeIntoView)
{
    auto view = makeView(CRect(0, 0, 100, 201), CRect(0, 0, 100, 1000), 12);
    auto* item = new viewtree::SolidView(CRect(0, 250, 50, 300), CColor(255, 0, 0, 255));
    view->addView(item);

    view->makeRectVisible(item->getViewSize());
    view->validateScrollOffset();
    EXPECT_EQ(item->getViewSize().bottom, 200);  // its bottom meets the view's bottom
    EXPECT_EQ(view->getScrollOffset().y, 100);
    EXPECT_FLOAT_EQ(view->getVerticalScrollbar()->getValue(), 100.0f / 800.0f);

    // Above the view: its top meets the view's top.
    view->setScrollOffset(CPoint(0, 600));
    view->makeRectVisible(item->getViewSize());
    view->validateScrollOffset();
    EXPECT_EQ(item->getViewSize().top, 0);

    // Already visible: nothing moves.
    const CPoint before = view->getScrollOffset();
    view->makeRectVisible(CRect(0, 10, 20, 20));
    EXPECT_EQ(view->getScrollContainer()->targetOffset.y, before.y);
}

TEST(CScrollView, ContentCallsReachTheScrollContainerAndRemoveAllAlwaysForgets)
{
    auto view = makeView(CRect(0, 0, 100, 201), CRect(0, 0, 100, 1000), 12);
    view->setScrollOffset(CPoint(0, 100));
    auto* kept = new Merra::CView(CRect(0, 300, 50, 320));
    kept->remember();
    EXPECT_TRUE(view->addView(kept));
    // Added while scrolled: it shows where its content position is.
    EXPECT_EQ(text(kept->getViewSize()), "(0, 200, 50, 220)");
    EXPECT_EQ(text(kept->getMouseableArea()), "(0, 200, 50, 220)");
    auto* placed = new Merra::CView(CRect(0, 0, 10, 10));
    EXPECT_TRUE(view->addViewWithArea(placed, CRect(0, 0, 5, 5)));
    EXPECT_EQ(text(placed->getViewSize()), "(0, 0, 10, 10)");
    EXPECT_EQ(view->getNbViews(), 2);
    EXPECT_EQ(view->getView(0), kept);
    EXPECT_TRUE(view->isChild(kept));
    EXPECT_TRUE(view->getScrollContainer()->isChild(kept));
    EXPECT_FALSE(view->isChild(view->getVerticalScrollbar()));

    // Scrolling moves both the rectangle and the area that takes the mouse.
    view->setScrollOffset(CPoint(0, 150));
    EXPECT_EQ(text(kept->getViewSize()), "(0, 150, 50, 170)");
    EXPECT_EQ(text(kept->getMouseableArea()), "(0, 150, 50, 170)");

    EXPECT_TRUE(view->removeView(placed, true));
    EXPECT_EQ(kept->getReferenceCount(), 2);
    view->removeAll(false);
    EXPECT_EQ(view->getNbViews(), 0);
    EXPECT_EQ(kept->getReferenceCount(), 1);
    kept->forget();
}

TEST(CScrollView, TheWheelGoesToTheContentFirstThenToTheBar)
{
    testsupport::TimerStepper stepper;  // the wheel's clock
    Merra::CFrame frame(CRect(0, 0, 300, 300));
    auto* view = new CScrollView(CRect(10, 10, 110, 211), CRect(0, 0, 100, 1000), nullptr, 12, 8);
    frame.addView(view);
    auto* taker = new WheelTaker(CRect(0, 0, 50, 20));
    view->addView(taker);

    EXPECT_TRUE(frame.onWheelAxis(CPoint(20, 20), 1, -1.0f, 0));
    EXPECT_EQ(taker->wheels, 1);
    EXPECT_EQ(view->getVerticalScrollbar()->getValue(), 0.0f);

    // The frame keeps sending wheels to the view that took the last one (and answers false).
    frame.onWheelAxis(CPoint(50, 100), 1, -1.0f, 0);
    const float step = 14.0f / 1000.0f * 0.2f;
    EXPECT_FLOAT_EQ(view->getVerticalScrollbar()->getValue(), step);
    EXPECT_EQ(view->getScrollContainer()->targetOffset.y, std::trunc(step * 800));

    // Outside its rectangle the view takes nothing.
    CPoint outside(200, 250);
    EXPECT_FALSE(view->onWheelAxis(outside, 1, -1.0f, 0));
}

TEST(CScrollView, ACopyHasItsOwnBarsListeningToItAndItsContent)
{
    auto view = makeView(CRect(0, 0, 100, 201), CRect(0, 0, 100, 1000), 12);
    view->addView(new Merra::CView(CRect(0, 300, 50, 320)));
    view->setScrollOffset(CPoint(0, 100));
    view->immediateScrolling = true;
    std::unique_ptr<CScrollView> copy(static_cast<CScrollView*>(view->newCopy()));
    ASSERT_NE(copy->getVerticalScrollbar(), nullptr);
    EXPECT_NE(copy->getVerticalScrollbar(), view->getVerticalScrollbar());
    EXPECT_EQ(copy->getVerticalScrollbar()->getListener(), copy.get());
    EXPECT_EQ(copy->getHorizontalScrollbar(), nullptr);
    EXPECT_TRUE(copy->immediateScrolling);
    EXPECT_EQ(copy->getStyle(), view->getStyle());
    ASSERT_NE(copy->getScrollContainer(), nullptr);
    EXPECT_NE(copy->getScrollContainer(), view->getScrollContainer());
    ASSERT_EQ(copy->getNbViews(), 1);
    // The copied content stands where the original shows it and stays there.
    EXPECT_EQ(copy->getView(0)->getViewSize().top, 200);
    copy->validateScrollOffset();
    EXPECT_EQ(copy->getView(0)->getViewSize().top, 200);
    EXPECT_EQ(copy->getScrollOffset().y, 100);
    EXPECT_STREQ(copy->getClassName(), "CScrollView");
    EXPECT_TRUE(copy->isTypeOf("CViewContainer"));
    EXPECT_TRUE(copy->getScrollContainer()->isTypeOf("CScrollContainer"));
}

namespace {

struct ScrollSurface {
    ScrollSurface() : pixels(size_t(kSide) * kSide * 4, 0)
    {
        renderer.attach(pixels.data(), kSide, kSide, int(kSide) * 4);
        context.setRenderer(&renderer);
        context.resetClipRect();
        context.clear(CColor(64, 64, 64, 255));
    }
    bool red(int x, int y) const
    {
        const uint8_t* p = renderer.pixel(x, y);
        return p[0] == 255 && p[1] == 0 && p[2] == 0;
    }
    // The first red row in a column; -1 when none.
    int firstRedRow(int x) const
    {
        for (int y = 0; y < int(kSide); ++y)
            if (red(x, y))
                return y;
        return -1;
    }
    static constexpr uint32_t kSide = 100;
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    Merra::CDrawContext_AGG context{nullptr, nullptr, nullptr};
};

}  // namespace

TEST(CScrollViewPixels, AChildShowsAtItsScrolledPlaceAndAPageStepGlidesThirtyPercentPerPaint)
{
    testsupport::TimerStepper stepper;
    ScrollSurface s;
    Merra::CFrame frame(CRect(0, 0, 100, 100));
    // 91 x 99 of view over 1000 of content.
    auto* view = new CScrollView(CRect(0, 0, 100, 100), CRect(0, 0, 91, 1000), nullptr, 12, 8);
    frame.addView(view);
    view->addView(new viewtree::SolidView(CRect(0, 120, 50, 220), CColor(255, 0, 0, 255)));

    view->setScrollOffset(CPoint(0, 70));
    frame.setDirty(true);
    frame.draw(&s.context);
    EXPECT_EQ(s.firstRedRow(25), 50);
    EXPECT_TRUE(s.red(25, 98));
    EXPECT_FALSE(s.red(25, 99)) << "the visible area ends above the last row";
    EXPECT_FALSE(s.red(60, 75));  // beside the child
    EXPECT_FALSE(s.red(95, 75));  // the bar
    EXPECT_FALSE(view->getScrollContainer()->isDirty());

    // Back to the top, then a page step down by a click below the scroller.
    view->setScrollOffset(CPoint(0, 0));
    view->getVerticalScrollbar()->setValue(0.0f);
    frame.setDirty(true);
    frame.draw(&s.context);
    EXPECT_EQ(s.firstRedRow(25), -1);
    CPoint below(96, 90);
    ASSERT_EQ(frame.onMouseDown(below, Merra::kLButton), Merra::kMouseEventHandled);
    frame.onMouseUp(below, 0);
    const double target = view->getScrollContainer()->targetOffset.y;
    // One page: scroller length / area height = 10 / 96 of the 901 pixels of travel.
    EXPECT_EQ(target, std::trunc(10.0f / 96.0f * 901));

    double current = 0;
    int paints = 0;
    while (current != target && paints < 40) {
        const double remaining = std::fabs(target - current);
        current = remaining < 1 ? target : current + (target - current) * 0.3;
        frame.draw(&s.context);  // what the moving container collected, not a forced repaint
        ++paints;
        SCOPED_TRACE(paints);
        const int expected = 120 - int(std::floor(current));
        EXPECT_EQ(s.firstRedRow(25), expected < 100 ? std::max(expected, 0) : -1);
    }
    EXPECT_EQ(view->getScrollOffset().y, target);
    EXPECT_GT(paints, 5);
    frame.draw(&s.context);  // the last step marks it clean
    EXPECT_FALSE(view->getScrollContainer()->isDirty());
    EXPECT_EQ(s.firstRedRow(25), 120 - int(target));

    // A removal asked for during drawing happens at the end of the container's pass.
    Merra::CView* item = view->getView(0);
    view->getScrollContainer()->removeViewDeferred(item, true);
    EXPECT_EQ(view->getNbViews(), 1);
    frame.setDirty(true);
    frame.draw(&s.context);
    EXPECT_EQ(view->getNbViews(), 0);
    frame.setDirty(true);
    frame.draw(&s.context);
    EXPECT_EQ(s.firstRedRow(25), -1);
}
