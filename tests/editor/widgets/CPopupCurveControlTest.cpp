// The pop-up curve control in a root frame, input through the fake window system and pixels on
// CPU canvases: the button alone takes the mouse, the pop-up stays inside the frame, the drag
// snaps to a straight line and bends the curve as the bent-curve drawing does, the release
// closes it, the label look without a bitmap, and the pop-up over a dial drawn after it.
#include "source/editor/widgets/CPopupCurveControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "PopupCurveFixtures.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_DrawingHelpers.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/widgets/CMakroDial.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"
#include "support/ScratchConfig.h"

namespace popupcurvecontroltest {

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using popupcurvetest::kLineColour;
using popupcurvetest::kPopupColour;

const CColor kFrameBackdrop(10, 10, 10, 255);

bool closeTo(const CColor& a, const CColor& b, int tolerance = 3)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

std::unique_ptr<displaytest::Canvas> paintCurveFrame(Merra::CFrame& frame, displaytest::Backend backend)
{
    frame.setBackgroundColor(kFrameBackdrop);
    auto canvas = displaytest::makeCanvas(backend, 400, 200);
    canvas->context()->setClipRect(CRect(0, 0, 400, 200));
    frame.draw(canvas->context());
    canvas->finish();
    return canvas;
}

// Pixels of the line colour in a rectangle.
int lineInk(const displaytest::Canvas& canvas, const CRect& r)
{
    int n = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            n += closeTo(canvas.at(x, y), kLineColour, 60) ? 1 : 0;
    return n;
}

class PopupCurveInput : public testing::Test {
protected:
    PopupCurveInput() { skin.load(popupcurvetest::curveSkinFiles()); }
    void SetUp() override
    {
        frame = std::make_unique<CFrameHack>(CRect(0, 0, 400, 200), &hostWindow, &editor);
        control = new Merra::CPopupCurveControl("test.curve", frame.get());
        control->setCurveValue(&bend);
        control->setTitle("VELOCITY CURVE");
        frame->addView(control);
        ASSERT_TRUE(input.attach(*frame));
    }
    void TearDown() override
    {
        frame.reset();
        input.pump();
    }
    void press(int x, int y) { input.send(gui::RawInput::kButtonPress, x, y, 1, 0); }
    void move(int x, int y) { input.send(gui::RawInput::kMotion, x, y, 0, testsupport::FakeWindowInput::kLeftHeld); }
    void release(int x, int y)
    {
        input.send(gui::RawInput::kButtonRelease, x, y, 1, testsupport::FakeWindowInput::kLeftHeld);
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    editortest::RecordingEditor editor{nullptr, 400, 200};
    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    std::unique_ptr<CFrameHack> frame;
    Merra::CPopupCurveControl* control = nullptr;
    float bend = 0.0f;
};

TEST_F(PopupCurveInput, OnlyTheButtonTakesThePressThoughTheViewCoversThePopup)
{
    // Centred above the button, its bottom on the button's bottom.
    EXPECT_EQ(editortest::text(control->getViewSize()), editortest::text(CRect(150, 56, 270, 136)));
    EXPECT_EQ(editortest::text(control->getButtonRect()), editortest::text(CRect(200, 120, 220, 136)));
    EXPECT_FALSE(control->hitTest(CPoint(160, 70), 0));
    EXPECT_TRUE(control->hitTest(CPoint(205, 125), 0));

    press(160, 70);
    move(160, 20);
    release(160, 20);
    EXPECT_FALSE(control->isOpen());
    EXPECT_EQ(bend, 0.0f) << "the drag was not the control's";
}

TEST_F(PopupCurveInput, HoveringTheButtonShowsTheTitleAsTheHint)
{
    ASSERT_NE(frame->getReadout(), nullptr);
    input.send(gui::RawInput::kMotion, 210, 128, 0, 0);
    EXPECT_STREQ(frame->getReadout()->getText(), "VELOCITY CURVE");
    EXPECT_FALSE(control->isOpen());
    // A longer title is cut at 63 characters.
    control->setTitle(std::string(100, 'x').c_str());
    EXPECT_EQ(std::string(control->getTitle()), std::string(63, 'x'));
}

TEST_F(PopupCurveInput, NearTheRightEdgeThePopupIsMovedInsideTheFrame)
{
    auto* edge = new Merra::CPopupCurveControl("test.edge", frame.get());
    frame->addView(edge);
    // Centred it would reach x 440; moved in, its right edge is the frame's.
    EXPECT_EQ(editortest::text(edge->getViewSize()), editortest::text(CRect(280, 86, 400, 166)));
    press(380, 158);
    ASSERT_TRUE(edge->isOpen());
    EXPECT_EQ(edge->getViewSize().right, 400);
    auto canvas = paintCurveFrame(*frame, displaytest::Backend::kSoftware);
    EXPECT_TRUE(closeTo(canvas->at(396, 90), kPopupColour)) << "the pop-up's right corner is shown";
    EXPECT_TRUE(closeTo(canvas->at(283, 90), kPopupColour));
    release(380, 158);
}

// A page narrower than the pop-up's place (the granular page's velocity curve sits near its
// right edge) would cut it: the pop-up is moved onto the page.
TEST_F(PopupCurveInput, NearAPagesRightEdgeThePopupIsMovedOntoThePage)
{
    auto* page = new Merra::CViewContainer(CRect(0, 0, 250, 200));
    page->setBackgroundColor(kFrameBackdrop);
    frame->addView(page);
    auto* onPage = new Merra::CPopupCurveControl("test.curve", frame.get());
    page->addView(onPage);
    press(210, 128);
    ASSERT_TRUE(onPage->isOpen());
    // Centred it would reach x 270; moved in, its right edge is the page's.
    EXPECT_EQ(editortest::text(onPage->getViewSize()), editortest::text(CRect(130, 56, 250, 136)));
    auto canvas = paintCurveFrame(*frame, displaytest::Backend::kSoftware);
    EXPECT_TRUE(closeTo(canvas->at(246, 60), kPopupColour)) << "the pop-up's right corner is shown";
    EXPECT_TRUE(closeTo(canvas->at(133, 60), kPopupColour));
    release(210, 128);
}

TEST_F(PopupCurveInput, ADragNearTheMiddleSnapsToAStraightLineAndFurtherUpBendsItAsTheBentCurve)
{
    const CRect curve(160, 66, 260, 126);
    press(210, 128);
    move(210, 125);  // 3 pixels: 0.015 of the range, inside the catch width
    ASSERT_TRUE(control->isOpen());
    EXPECT_EQ(bend, 0.0f);
    {
        auto canvas = paintCurveFrame(*frame, displaytest::Backend::kSoftware);
        // The diagonal from the bottom left to the top right of the curve area.
        for (const CPoint& p : {CPoint(185, 111), CPoint(210, 96), CPoint(235, 81)})
            EXPECT_GT(lineInk(*canvas, CRect(p.x - 1, p.y - 1, p.x + 2, p.y + 2)), 0) << p.x;
        EXPECT_EQ(lineInk(*canvas, CRect(205, 70, 215, 85)), 0) << "above the diagonal";
        EXPECT_EQ(lineInk(*canvas, CRect(205, 107, 215, 122)), 0) << "below the diagonal";
        EXPECT_TRUE(closeTo(canvas->at(152, 60), kPopupColour));
    }

    move(210, 68);
    EXPECT_NE(bend, 0.0f);
    EXPECT_GT(std::fabs(bend), 0.4f) << "57 pixels of a 200-pixel range, less the catch zone";
    auto canvas = paintCurveFrame(*frame, displaytest::Backend::kSoftware);
    // The same curve drawn directly at five times the bend.
    auto reference = displaytest::makeCanvas(displaytest::Backend::kSoftware, 400, 200);
    reference->paint(kFrameBackdrop);
    reference->context()->setFillColor(kPopupColour);
    reference->context()->drawRect(CRect(150, 56, 270, 96), Merra::kDrawFilled);
    reference->context()->setClipRect(curve);
    reference->context()->setFrameColor(kLineColour);
    reference->context()->setLineWidth(2);
    Merra::drawBentCurve(reference->context(), CPoint(curve.left, curve.bottom), CPoint(curve.right, curve.top),
                         5.0 * double(bend));
    reference->finish();
    int differing = 0;
    for (int y = int(curve.top); y < int(curve.bottom); ++y)
        for (int x = int(curve.left); x < int(curve.right); ++x)
            if (!control->hitTest(CPoint(x, y), 0))  // the button shows through the clear half
                differing += closeTo(canvas->at(x, y), reference->at(x, y), 4) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lineInk(*reference, curve), 100);
    EXPECT_EQ(lineInk(*canvas, CRect(208, 93, 213, 99)), 0) << "no longer on the diagonal";

    release(210, 68);
    EXPECT_FALSE(control->isOpen());
    auto closed = paintCurveFrame(*frame, displaytest::Backend::kSoftware);
    EXPECT_TRUE(closeTo(closed->at(152, 60), kFrameBackdrop)) << "the release closes the pop-up";
    EXPECT_EQ(lineInk(*closed, curve), 0);
}

TEST_F(PopupCurveInput, WithoutABitmapCornerBracketsAndTheLabelInTheDefaultLabelColour)
{
    auto canvas = paintCurveFrame(*frame, displaytest::Backend::kSoftware);
    using popupcurvetest::kLabelColour;
    EXPECT_TRUE(closeTo(canvas->at(200, 120), kLabelColour, 40));
    EXPECT_TRUE(closeTo(canvas->at(202, 120), kLabelColour, 40));
    EXPECT_TRUE(closeTo(canvas->at(219, 135), kLabelColour, 40));
    EXPECT_TRUE(closeTo(canvas->at(210, 120), kFrameBackdrop)) << "between the brackets";
    int label = 0;
    for (int y = 123; y < 134; ++y)
        for (int x = 203; x < 218; ++x)
            label += closeTo(canvas->at(x, y), kLabelColour, 60) ? 1 : 0;
    EXPECT_GT(label, 10) << "the text VEL";
    EXPECT_TRUE(closeTo(canvas->at(160, 70), kFrameBackdrop)) << "no pop-up while closed";
}

TEST_F(PopupCurveInput, AButtonBitmapShowsItsClosedThenItsOpenImageAndAOneCharacterPathNone)
{
    auto* bitmapButton = new Merra::CPopupCurveControl("test.bitmap", frame.get());
    frame->addView(bitmapButton);
    auto* shortPath = new Merra::CPopupCurveControl("test.short", frame.get());
    frame->addView(shortPath);
    auto closed = paintCurveFrame(*frame, displaytest::Backend::kSoftware);
    EXPECT_TRUE(closeTo(closed->at(50, 128), popupcurvetest::kButtonClosed));
    EXPECT_TRUE(closeTo(closed->at(100, 120), popupcurvetest::kLabelColour, 40)) << "brackets: no bitmap";
    press(50, 128);
    auto open = paintCurveFrame(*frame, displaytest::Backend::kSoftware);
    EXPECT_TRUE(closeTo(open->at(50, 128), popupcurvetest::kButtonOpen));
    release(50, 128);
}

TEST_F(PopupCurveInput, TheOpenPopupLiesOverADialDrawnAfterIt)
{
    auto* dial = new Merra::CMakroDial(CRect(160, 60, 220, 120), frame.get(), nullptr);
    frame->addView(dial);
    const int x = 190, y = 88;  // inside the dial's body, off the curve line
    auto before = paintCurveFrame(*frame, displaytest::Backend::kOpenGL);
    ASSERT_FALSE(closeTo(before->at(x, y), kPopupColour, 10)) << "the dial covers the spot";
    CPoint where(210, 128);
    control->onMouseDown(where, Merra::kLButton);
    auto open = paintCurveFrame(*frame, displaytest::Backend::kOpenGL);
    EXPECT_TRUE(closeTo(open->at(x, y), kPopupColour, 4));
    control->onMouseUp(where, Merra::kLButton);
}

}  // namespace

}  // namespace popupcurvecontroltest
