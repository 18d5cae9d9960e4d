// The zoom scroll view in a root frame, wheel input through the fake window system and pixels on
// a CPU canvas: steps of 0.9 between zoom 1 and the minimum, the content point under the mouse
// kept, a content child that takes the wheel, and the content kept off the outermost columns.
#include "source/editor/widgets/CZoomScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"

namespace zoomscrollviewtest {

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

const CRect kZoomViewRect(10, 10, 310, 110);  // 300 wide; the horizontal bar along the bottom
const CColor kContentColour(220, 30, 30, 255);
const CColor kZoomBackdrop(0, 0, 0, 255);

// Fills itself; takes the wheel when asked to.
class ContentFill : public Merra::CView {
public:
    ContentFill(const CRect& r, bool takesWheel) : CView(r), takesWheel_(takesWheel) {}
    void draw(Merra::CDrawContext* context) override
    {
        context->setFillColor(kContentColour);
        context->drawRect(getViewSize(), Merra::kDrawFilled);
    }
    bool onWheel(const CPoint& /*where*/, float /*distance*/, const Merra::CButtonState& /*buttons*/) override
    {
        wheels += takesWheel_ ? 1 : 0;
        return takesWheel_;
    }
    int wheels = 0;

private:
    bool takesWheel_;
};

class ZoomScrollView : public testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 400, 200), &hostWindow, &editor);
        view = new Merra::CZoomScrollView(kZoomViewRect, CRect(0, 0, 300, 84), frame.get(),
                                          Merra::CScrollView::kHorizontalScrollbar | Merra::CScrollView::kDontDrawFrame |
                                              Merra::CScrollView::kImmediateScrolling);
        frame->addView(view);
        ASSERT_TRUE(input.attach(*frame));
    }
    void TearDown() override
    {
        frame.reset();
        input.pump();
    }
    // One notch at the frame point: away from the user zooms in.
    void wheel(int x, bool in) { input.send(gui::RawInput::kButtonPress, x, 50, in ? 4 : 5, 0); }
    double width() const { return view->getContainerSize().getWidth(); }
    double scroll() const { return -view->getScrollOffset().x; }
    // Where the frame column x lies in the stretched content, as a share of its width.
    double shareUnder(int x) const { return (x - kZoomViewRect.left + scroll()) / width(); }

    editortest::RecordingEditor editor{nullptr, 400, 200};
    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    std::unique_ptr<Merra::CFrame> frame;
    Merra::CZoomScrollView* view = nullptr;
};

TEST_F(ZoomScrollView, WheelStepsOfNineTenthsStopAtOneAndAtTheMinimum)
{
    EXPECT_FLOAT_EQ(view->getMinimumZoom(), 0.01f);
    view->setMaxZoom(7);
    EXPECT_FLOAT_EQ(view->getMinimumZoom(), 1.0f / 7.0f);
    wheel(160, true);
    EXPECT_FLOAT_EQ(view->getZoom(), 0.9f);
    EXPECT_NEAR(width(), 300 / 0.9, 1e-3);
    wheel(160, true);
    EXPECT_FLOAT_EQ(view->getZoom(), float(double(0.9f) * 0.9));
    for (int i = 0; i < 30; ++i)
        wheel(160, true);
    EXPECT_FLOAT_EQ(view->getZoom(), 1.0f / 7.0f);
    EXPECT_NEAR(width(), 2100, 1e-2);

    for (int i = 0; i < 40; ++i)
        wheel(160, false);
    EXPECT_FLOAT_EQ(view->getZoom(), 1.0f);
    EXPECT_NEAR(width(), 300, 1e-3);
    EXPECT_EQ(view->getScrollOffset().x, 0);
    ASSERT_NE(view->getHorizontalScrollbar(), nullptr);
    EXPECT_EQ(view->getHorizontalScrollbar()->getValue(), 0.0f);

    // Below 1 counts as 1: no zoom in at all.
    view->setMaxZoom(0.5f);
    wheel(160, true);
    EXPECT_FLOAT_EQ(view->getZoom(), 1.0f);
}

TEST_F(ZoomScrollView, TheContentPointUnderTheMouseStaysUnlessTheClampMovesIt)
{
    for (int x : {240, 240, 60, 60, 200, 280}) {
        const double before = shareUnder(x);
        wheel(x, true);
        EXPECT_NEAR(shareUnder(x), before, 1e-3) << x;
        const double most = width() - 300;
        EXPECT_GE(scroll(), -1e-6);
        EXPECT_LE(scroll(), most + 1e-6);
        if (most > 0) {
            EXPECT_NEAR(view->getHorizontalScrollbar()->getValue(), scroll() / most, 1e-4);
        }
    }
    // Zooming out at the right edge: the point would need a scroll past the end; the clamp wins.
    const double before = shareUnder(300);
    wheel(300, false);
    const double most = width() - 300;
    EXPECT_LE(scroll(), most + 1e-6);
    if (std::fabs(shareUnder(300) - before) > 1e-3) {
        EXPECT_TRUE(scroll() < 1e-6 || std::fabs(scroll() - most) < 1e-6) << "moved only by the clamp";
    }
}

TEST_F(ZoomScrollView, AContentChildThatTakesTheWheelPreventsZooming)
{
    auto* taker = new ContentFill(CRect(100, 0, 200, 84), true);
    view->addView(taker);
    EXPECT_EQ(taker->getParentView(), view->getContentContainer());
    wheel(160, true);
    EXPECT_EQ(taker->wheels, 1);
    EXPECT_FLOAT_EQ(view->getZoom(), 1.0f);
    wheel(60, true);  // beside the child
    EXPECT_FLOAT_EQ(view->getZoom(), 0.9f);
}

TEST_F(ZoomScrollView, NoContentPixelLandsInTheOutermostColumnAtEitherSide)
{
    view->addView(new ContentFill(CRect(0, 0, 3000, 84), false));  // wider than any stretch
    for (int zoomSteps : {0, 3}) {
        SCOPED_TRACE(zoomSteps);
        for (int i = 0; i < zoomSteps; ++i)
            wheel(160, true);
        frame->setBackgroundColor(kZoomBackdrop);
        // The OpenGL context's scissor is exact; the software clip box also lets its right column
        // through, for every view alike.
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 400, 200);
        canvas->context()->setClipRect(CRect(0, 0, 400, 200));
        frame->draw(canvas->context());
        canvas->finish();
        for (int y = 12; y < 80; y += 7) {
            EXPECT_NE(canvas->at(10, y).red, kContentColour.red) << y;
            EXPECT_NE(canvas->at(309, y).red, kContentColour.red) << y;
            EXPECT_EQ(canvas->at(11, y).red, kContentColour.red) << y;
            EXPECT_EQ(canvas->at(308, y).red, kContentColour.red) << y;
        }
    }
}

}  // namespace

}  // namespace zoomscrollviewtest
