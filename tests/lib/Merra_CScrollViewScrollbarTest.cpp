// The scroll bar: scroller length, which clicks it takes, paging with its auto-repeat stepped on
// the GUI timer, dragging, the wheel's speed-dependent step, and its pixels.
#include "lib/Merra_CScrollViewScrollbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "support/TimerStepper.h"

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CScrollViewScrollbar;

namespace {

// Hears every change with the reason the bar gives while it tells.
class ChangeLog : public CControlListener {
public:
    void valueChanged(Merra::CControl* control) override
    {
        values.push_back(control->getValue());
        sources.push_back(static_cast<CScrollViewScrollbar*>(control)->getChangeSource());
    }
    std::vector<float> values;
    std::vector<int32_t> sources;
};

// A vertical bar 12 x 100 over 400 of content: scroller 25 long in an area (2, 2, 10, 98).
struct VerticalBar {
    ChangeLog log;
    CScrollViewScrollbar bar{CRect(0, 0, 12, 100), &log, 1, CScrollViewScrollbar::kVertical, CRect(0, 0, 100, 400)};
};

CPoint at(double x, double y) { return CPoint(x, y); }

}  // namespace

TEST(CScrollViewScrollbar, TheScrollerLengthFollowsTheRatioAndIsNeverShorterThanSevenPixels)
{
    const struct {
        const char* name;
        CRect size;
        int32_t direction;
        CRect scroll;
        double length;
    } rows[] = {
        {"content as long as the bar", CRect(0, 0, 12, 100), CScrollViewScrollbar::kVertical, CRect(0, 0, 50, 100), 0},
        {"content shorter than the bar", CRect(0, 0, 12, 100), CScrollViewScrollbar::kVertical, CRect(0, 0, 50, 60), 0},
        {"no content", CRect(0, 0, 12, 100), CScrollViewScrollbar::kVertical, CRect(), 0},
        {"a quarter", CRect(0, 0, 12, 100), CScrollViewScrollbar::kVertical, CRect(0, 0, 50, 400), 25},
        {"4.5 pixels", CRect(0, 0, 12, 30), CScrollViewScrollbar::kVertical, CRect(0, 0, 50, 200), 7},
        {"horizontal by widths", CRect(0, 0, 100, 12), CScrollViewScrollbar::kHorizontal, CRect(0, 0, 1000, 5), 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CScrollViewScrollbar bar(row.size, nullptr, 0, row.direction, row.scroll);
        // The ratio is taken in single precision.
        EXPECT_NEAR(bar.getScrollerLength(), row.length, 1e-5);
        CPoint middle(row.size.getWidth() / 2, row.size.getHeight() / 2);
        if (row.length == 0) {
            EXPECT_EQ(bar.onMouseDown(middle, Merra::kLButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        }
    }

    // A new scroll size is kept at the origin and the length follows it; a new view size
    // moves the scroller area but leaves the length.
    CScrollViewScrollbar bar(CRect(0, 0, 12, 100), nullptr, 0, CScrollViewScrollbar::kVertical, CRect(0, 0, 50, 100));
    bar.setScrollSize(CRect(30, 40, 80, 240));
    EXPECT_EQ(bar.getScrollSize().left, 0);
    EXPECT_EQ(bar.getScrollSize().bottom, 200);
    EXPECT_DOUBLE_EQ(bar.getScrollerLength(), 50);
    bar.setViewSize(CRect(0, 0, 12, 200));
    EXPECT_DOUBLE_EQ(bar.getScrollerLength(), 50);
    EXPECT_EQ(bar.getScrollerArea().bottom, 198);
    EXPECT_EQ(bar.getMouseableArea().bottom, 200);
}

TEST(CScrollViewScrollbar, OnlyAPlainLeftClickInsideTheRimTakesTheMouse)
{
    const struct {
        const char* name;
        CPoint where;
        Merra::CButtonState buttons;
        Merra::CMouseEventResult result;
        float value;  // afterwards
        bool scrolling;
    } rows[] = {
        {"a right click on the track", at(6, 80), Merra::kRButton, Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents, 0, false},
        {"a shift click on the track", at(6, 80), Merra::kLButton | Merra::kShift,
         Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents, 0, false},
        {"a double click", at(6, 80), Merra::kLButton | Merra::kDoubleClick,
         Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents, 0, false},
        {"the two-pixel rim", at(6, 99), Merra::kLButton, Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents, 0, false},
        {"the scroller, its edge included", at(10, 27), Merra::kLButton, Merra::kMouseEventHandled, 0, true},
        {"the track pages", at(6, 80), Merra::kLButton, Merra::kMouseEventHandled, 25.0f / 96.0f, false},
    };
    testsupport::TimerStepper stepper;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VerticalBar v;
        CPoint where = row.where;
        EXPECT_EQ(v.bar.onMouseDown(where, row.buttons), row.result);
        EXPECT_FLOAT_EQ(v.bar.getValue(), row.value);
        EXPECT_EQ(v.bar.isScrolling(), row.scrolling);
        v.bar.onMouseUp(where, 0);
    }
}

TEST(CScrollViewScrollbar, ATrackClickPagesAndRepeatsOnTheTimerUntilTheScrollerCoversThePoint)
{
    testsupport::TimerStepper stepper;
    VerticalBar v;
    const float page = 25.0f / 96.0f;  // scroller length / area height
    CPoint click(6, 90);
    ASSERT_EQ(v.bar.onMouseDown(click, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(v.log.values, (std::vector<float>{page}));
    EXPECT_EQ(v.log.sources, (std::vector<int32_t>{CScrollViewScrollbar::kChangePageStep}));
    EXPECT_EQ(v.bar.getChangeSource(), 0);
    EXPECT_TRUE(v.bar.isStepping());
    ASSERT_EQ(Merra::getTimerEntries().size(), 1u);
    EXPECT_EQ(Merra::getTimerEntries()[0].interval, 250);

    // 250 ms on a 15 ms tick: the sixteenth pass (240 ms) repeats, then every sixth (90 ms).
    EXPECT_EQ(stepper.passes(15), 15);
    EXPECT_EQ(v.log.values.size(), 1u);
    stepper.pass();
    EXPECT_EQ(v.log.values.size(), 2u);
    EXPECT_FLOAT_EQ(v.bar.getValue(), 2 * page);
    EXPECT_EQ(Merra::getTimerEntries()[0].interval, 100);
    stepper.passes(6);
    EXPECT_FLOAT_EQ(v.bar.getValue(), 3 * page);
    stepper.passes(6);
    EXPECT_FLOAT_EQ(v.bar.getValue(), 1.0f);  // clamped; the scroller now covers y 90
    CRect scroller;
    v.bar.getScrollerRect(scroller);
    EXPECT_LE(scroller.top, 90);
    EXPECT_GE(scroller.bottom, 90);
    stepper.passes(12);
    EXPECT_EQ(v.log.values.size(), 4u);  // no further step, no further call

    v.bar.onMouseUp(click, 0);
    EXPECT_FALSE(v.bar.isStepping());
    EXPECT_TRUE(Merra::getTimerEntries()[0].dead);

    // Upwards from the bottom: a click above the scroller pages up.
    CPoint above(6, 10);
    v.bar.onMouseDown(above, Merra::kLButton);
    EXPECT_FLOAT_EQ(v.bar.getValue(), 1.0f - page);
    v.bar.onMouseUp(above, 0);
}

TEST(CScrollViewScrollbar, DraggingKeepsTheGrabOffsetAndTheValueWithinItsRange)
{
    VerticalBar v;
    CPoint grab(6, 10);  // 8 below the scroller's top at value 0
    ASSERT_EQ(v.bar.onMouseDown(grab, Merra::kLButton), Merra::kMouseEventHandled);
    const struct {
        double y;
        float value;
    } moves[] = {
        {10 + 35.5, 0.5f},  // half of the 71 pixels of travel
        {10 + 71, 1.0f},
        {5000, 1.0f},
        {-5000, 0.0f},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.y);
        CPoint where(6, move.y);
        EXPECT_EQ(v.bar.onMouseMoved(where, Merra::kLButton), Merra::kMouseEventHandled);
        EXPECT_FLOAT_EQ(v.bar.getValue(), move.value);
    }
    // The move past the end leaves the value at 1: no change to tell.
    EXPECT_EQ(v.log.sources, (std::vector<int32_t>(3, CScrollViewScrollbar::kChangeDrag)));
    // Without the button nothing moves.
    CPoint far(6, 60);
    v.bar.onMouseMoved(far, 0);
    EXPECT_FLOAT_EQ(v.bar.getValue(), 0.0f);
    v.bar.onMouseUp(far, 0);
    v.bar.onMouseMoved(far, Merra::kLButton);
    EXPECT_FLOAT_EQ(v.bar.getValue(), 0.0f);
}

TEST(CScrollViewScrollbar, WheelStepsGrowWhenEventsFollowQuickly)
{
    testsupport::TimerStepper stepper;  // the tick source
    ChangeLog log;
    CScrollViewScrollbar bar(CRect(0, 0, 12, 100), &log, 1, CScrollViewScrollbar::kVertical, CRect(0, 0, 1000, 400));
    bar.setValue(0.5f);
    bar.setWheelSpeed(5.0f);  // no lasting effect: every event uses 0.2
    const CPoint where(6, 50);

    ASSERT_TRUE(bar.onWheelAxis(where, 1, 1.0f, 0));  // long after the last: t = 0
    const float slow = 14.0f / 1000.0f * 0.2f;
    EXPECT_FLOAT_EQ(bar.getWheelInc(), slow);
    EXPECT_FLOAT_EQ(bar.getValue(), 0.5f - slow);

    stepper.advance(10);  // t = 0.9
    ASSERT_TRUE(bar.onWheelAxis(where, 1, -1.0f, Merra::kShift));
    const float quick = float(((2.7 / 2.8) * 200 + 14) / 1000 * 0.2);
    EXPECT_NEAR(bar.getWheelInc(), quick, 1e-6);
    EXPECT_NEAR(bar.getValue(), 0.5f - slow + 0.1f * quick, 1e-6);
    EXPECT_EQ(log.sources, (std::vector<int32_t>{CScrollViewScrollbar::kChangeWheel, CScrollViewScrollbar::kChangeWheel}));

    // Far past either end: clamped, and the listener still hears of it.
    bar.onWheelAxis(where, 1, 1000.0f, 0);
    EXPECT_EQ(bar.getValue(), 0.0f);
    bar.onWheelAxis(where, 1, 1000.0f, 0);
    EXPECT_EQ(bar.getValue(), 0.0f);
    EXPECT_EQ(log.values.size(), 4u);
    bar.onWheelAxis(where, 1, -1.0e6f, 0);
    EXPECT_EQ(bar.getValue(), 1.0f);

    // A horizontal bar turns the ordinary wheel round; a disabled mouse takes nothing.
    CScrollViewScrollbar wide(CRect(0, 0, 100, 12), nullptr, 0, CScrollViewScrollbar::kHorizontal, CRect(0, 0, 1000, 400));
    stepper.advance(1000);
    wide.onWheelAxis(where, 1, 1.0f, 0);
    EXPECT_FLOAT_EQ(wide.getValue(), slow);
    wide.setMouseEnabled(false);
    EXPECT_FALSE(wide.onWheelAxis(where, 1, 1.0f, 0));
    EXPECT_FLOAT_EQ(wide.getValue(), slow);
}

TEST(CScrollViewScrollbar, ACopyHasTheLookButNoGestureAndSetValueClamps)
{
    VerticalBar v;
    v.bar.setScrollerColor(CColor(1, 2, 3, 255));
    v.bar.setOverlapFactor(0.4f);
    CPoint click(6, 90);
    v.bar.onMouseDown(click, Merra::kLButton);
    std::unique_ptr<CScrollViewScrollbar> copy(static_cast<CScrollViewScrollbar*>(v.bar.newCopy()));
    v.bar.onMouseUp(click, 0);
    EXPECT_EQ(copy->getDirection(), CScrollViewScrollbar::kVertical);
    EXPECT_DOUBLE_EQ(copy->getScrollerLength(), 25);
    EXPECT_EQ(copy->getScrollerColor().red, 1);
    EXPECT_FLOAT_EQ(copy->getOverlapFactor(), 0.4f);
    EXPECT_FALSE(copy->isStepping());
    EXPECT_TRUE(copy->isTypeOf("CScrollViewScrollbar"));
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    EXPECT_STREQ(copy->getClassName(), "CScrollViewScrollbar");
    copy->setValue(-3.0f);
    EXPECT_EQ(copy->getValue(), 0.0f);
    copy->setValue(7.0f);
    EXPECT_EQ(copy->getValue(), 1.0f);
}

namespace {

struct Surface {
    Surface() : pixels(size_t(kSide) * kSide * 4, 0)
    {
        renderer.attach(pixels.data(), kSide, kSide, int(kSide) * 4);
        context.setRenderer(&renderer);
        context.resetClipRect();
        context.clear(CColor(0, 0, 0, 255));
    }
    CColor at(int x, int y) const
    {
        const uint8_t* p = renderer.pixel(x, y);
        return CColor(p[0], p[1], p[2], p[3]);
    }
    static constexpr uint32_t kSide = 100;
    std::vector<uint8_t> pixels;
    Merra::CAggRenderer renderer;
    Merra::CDrawContext_AGG context{nullptr, nullptr, nullptr};
};

bool isScroller(const CColor& c) { return c.red == 0 && c.green == 0 && c.blue == 255; }
// White at alpha 200 over black.
bool isTrack(const CColor& c) { return c.red == c.green && c.green == c.blue && c.red >= 195 && c.red <= 205; }

// Records what a drawer is asked to draw.
class RecordingDrawer : public Merra::IScrollViewScrollbarDrawer {
public:
    void drawBackground(Merra::CDrawContext*, const CRect& track, int32_t direction, CScrollViewScrollbar*) override
    {
        calls.push_back("track " + std::to_string(int(track.bottom)) + " " + std::to_string(direction));
    }
    void drawScroller(Merra::CDrawContext*, const CRect& scroller, int32_t, CScrollViewScrollbar*) override
    {
        calls.push_back("scroller " + std::to_string(int(scroller.top)));
    }
    std::vector<std::string> calls;
};

}  // namespace

TEST(CScrollViewScrollbar, TrackAndScrollerShowTheirColoursWhereTheValuePutsThem)
{
    const struct {
        float value;
        int scrollerY;      // a row inside the scroller
        int trackRows[2];   // rows of bare track
    } rows[] = {
        {0.0f, 14, {40, 85}},   // scroller 2..27
        {0.5f, 50, {14, 85}},   // 37.5..62.5
        {1.0f, 85, {14, 50}},   // 73..98
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        Surface s;
        VerticalBar v;
        v.bar.setValue(row.value);
        v.bar.draw(&s.context);
        EXPECT_TRUE(isScroller(s.at(6, row.scrollerY)));
        for (int y : row.trackRows) {
            EXPECT_TRUE(isTrack(s.at(6, y))) << y;
            EXPECT_TRUE(isTrack(s.at(1, y))) << "the track's edge strip at " << y;
        }
        EXPECT_EQ(s.at(50, 50).red, 0);  // nothing outside the bar
        EXPECT_FALSE(v.bar.isDirty());
    }

    // Without a scroller only the track; with a drawer, the drawer paints instead.
    Surface s;
    CScrollViewScrollbar fits(CRect(0, 0, 12, 100), nullptr, 0, CScrollViewScrollbar::kVertical, CRect(0, 0, 12, 100));
    fits.draw(&s.context);
    EXPECT_TRUE(isTrack(s.at(6, 14)));
    RecordingDrawer drawer;
    VerticalBar v;
    v.bar.setDrawer(&drawer);
    v.bar.setValue(1.0f);
    Surface blank;
    v.bar.draw(&blank.context);
    EXPECT_EQ(drawer.calls, (std::vector<std::string>{"track 100 2", "scroller 73"}));
    EXPECT_EQ(blank.at(6, 85).blue, 0);
}
