// In-editor windows: the centred window rectangle, content routing into the client container,
// clicks inside and outside plain and modal windows, the deferred close, the decoration flags
// and the modal backdrop's fade on the pixels of both draw contexts.
#include "lib/Merra_CBasicWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ColourRectChecks.h"
#include "lib/Merra_CFrame.h"
#include "support/InEditorWindowFixtures.h"
#include "support/ViewTreeFixtures.h"

using displaytest::Backend;
using Merra::CBasicModalWindow;
using Merra::CBasicWindow;
using Merra::CColor;
using Merra::CFrame;
using Merra::CPoint;
using Merra::CRect;
using libtest::expectRect;
using libtest::same;
using viewtree::Log;

namespace {

const CColor kWhite(255, 255, 255, 255);

// Only for failure messages: the checks themselves allow a tolerance, so the real channel values
// help to see how far off a pixel was.
std::string colourText(const CColor& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ", " +
           std::to_string(c.alpha) + ")";
}

// Each channel may differ from the value by the tolerance on its own, which absorbs the rounding
// of blending in the two contexts. Alpha is not looked at.
bool grey(const CColor& c, int value, int tolerance)
{
    return std::abs(c.red - value) <= tolerance && std::abs(c.green - value) <= tolerance &&
           std::abs(c.blue - value) <= tolerance;
}

// The tick comes before the frame, so it is fixed before any window reads the time and outlives
// the frame. Windows made with new are handed to the frame; the tests do not delete them.
class BasicWindow : public testing::Test {
protected:
    BasicWindow() { frame.setBackgroundColor(kWhite); }

    windowtest::FixedTick tick;
    CFrame frame{CRect(0, 0, 200, 160)};
    Log log;
};

// (800 - 400) / 2 = 200 and (600 - 300) / 2 = 150 give the corner. The window's view spans the
// whole frame, and only the client container has the size of the visible window.
TEST_F(BasicWindow, WindowRectangleIsCentredAndTheViewCoversTheFrame)
{
    CFrame big(CRect(0, 0, 800, 600));
    auto* window = new CBasicWindow(400, 300, &big);
    CRect r;
    window->getWindowRect(r);
    expectRect(r, 200, 150, 600, 450);
    expectRect(window->getViewSize(), 0, 0, 800, 600);
    EXPECT_TRUE(big.isChild(window));
    EXPECT_EQ(window->getClientContainer()->getBlendMode(), CBasicWindow::kWindowLayer);
    expectRect(window->getClientContainer()->getViewSize(), 200, 150, 600, 450);

    // Odd and negative sizes: halves rounded down, the absolute value taken.
    auto* odd = new CBasicWindow(-101, 51, &big);
    // The size becomes 101 x 51 and its halves 50 and 25. The corner is (400 - 50, 300 - 25) =
    // (350, 275), and the full size is added to it, which gives 451 and 326, so no pixel is lost
    // to rounding.
    odd->getWindowRect(r);
    expectRect(r, 350, 275, 451, 326);
    EXPECT_TRUE(window->isAnimating());
    tick.advance(501);
    EXPECT_FALSE(window->isAnimating());
}

// The two constructors differ: given a size, the client container covers the whole frame while the
// window rectangle is centred; given a rectangle, the container takes that rectangle.
TEST_F(BasicWindow, ModalWindowsPlaceTheirClientContainerOverTheFrame)
{
    auto* modal = new CBasicModalWindow(100, 80, &frame);
    CRect r;
    modal->getWindowRect(r);
    expectRect(r, 50, 40, 150, 120);
    expectRect(modal->getClientContainer()->getViewSize(), 0, 0, 200, 160);
    EXPECT_TRUE(modal->getClientContainer()->getTransparency());

    auto* placed = new CBasicModalWindow(CRect(10, 20, 90, 70), &frame);
    expectRect(placed->getClientContainer()->getViewSize(), 10, 20, 90, 70);

    // Content goes into the client container; removing it there releases it.
    auto* content = new viewtree::RecordingView(CRect(5, 5, 30, 20), "content", &log);
    EXPECT_TRUE(placed->addView(content));
    EXPECT_TRUE(placed->getClientContainer()->isChild(content));
    // The window answers for its client container, so the count is the content alone and does not
    // include the container.
    EXPECT_EQ(placed->getNbViews(), 1);
    EXPECT_TRUE(placed->removeView(content, true));
    EXPECT_EQ(placed->getClientContainer()->getNbViews(), 0);
}

// Which view gets a click is read from the log, where each recording view writes its name and the
// point in its own coordinates.
TEST_F(BasicWindow, ClicksInsideGoToTheContentAndOutsideFallThroughUnlessModal)
{
    auto* below = new viewtree::RecordingView(CRect(0, 0, 200, 160), "below", &log);
    frame.addView(below);
    auto* window = new CBasicWindow(CRect(50, 40, 150, 120), &frame);
    // The client container's children sit in its own coordinates.
    window->addView(new viewtree::RecordingView(CRect(0, 0, 100, 80), "content", &log));

    // Both points reach their view as (10, 10): the inside one because the container starts at
    // (50, 40), the outside one because the view below starts at the frame's corner. Only the
    // names in the log tell them apart.
    CPoint inside(60, 50), outside(10, 10);
    EXPECT_EQ(frame.onMouseDown(inside, Merra::kLButton), Merra::kMouseEventHandled);
    frame.onMouseUp(inside, 0);
    EXPECT_EQ(frame.onMouseDown(outside, Merra::kLButton), Merra::kMouseEventHandled);
    frame.onMouseUp(outside, 0);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "content down (10, 10)");
    EXPECT_EQ(log[1], "content up (10, 10)");
    EXPECT_EQ(log[2], "below down (10, 10)");

    // Over it a modal window: an outside click restarts the backdrop and nobody else sees it.
    window->close();
    // The plain window was closed but not yet painted away, so it is still a child of the frame;
    // the clicks below must pass it by as well.
    auto* modal = new CBasicModalWindow(100, 80, &frame);
    log.clear();
    EXPECT_TRUE(modal->isAnimating());
    // Lets the opening animation run out first. Otherwise the check after the click could not tell
    // a restarted backdrop from the opening that is still going on.
    tick.advance(501);
    EXPECT_FALSE(modal->isAnimating());
    EXPECT_EQ(frame.onMouseDown(outside, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(frame.onMouseUp(outside, 0), Merra::kMouseEventNotHandled);
    // The message after << is evaluated only when the check fails, that is when the log has an
    // entry, so front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_TRUE(modal->isAnimating());
    // The restart after a click is shorter than the opening: it is over 201 ms later, where the
    // opening was given 501.
    tick.advance(201);
    EXPECT_FALSE(modal->isAnimating());
}

// Between close() and the next paint the window is still in the frame's list, so the frame has to
// skip it by its closed state and not by its absence. This holds inside the window and on a modal
// backdrop.
TEST_F(BasicWindow, AfterCloseTheNextClickReachesTheViewBelowBeforeAnyPaint)
{
    struct Case {
        const char* name;
        bool modal;
        CPoint at;
    };
    const Case cases[] = {
        {"plain, inside the window", false, CPoint(60, 50)},
        {"modal, inside the window", true, CPoint(60, 50)},
        {"modal, on the backdrop", true, CPoint(10, 10)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row has its own frame and log, so a closed window from one row cannot take part in
        // the next.
        CFrame host(CRect(0, 0, 200, 160));
        Log seen;
        host.addView(new viewtree::RecordingView(CRect(0, 0, 200, 160), "below", &seen));
        CBasicWindow* window = row.modal ? new CBasicModalWindow(CRect(50, 40, 150, 120), &host)
                                         : new CBasicWindow(CRect(50, 40, 150, 120), &host);
        window->addView(new viewtree::RecordingView(CRect(0, 0, 100, 80), "content", &seen));
        window->close();
        ASSERT_TRUE(host.isChild(window)) << "removed only at the next paint";
        CPoint point = row.at;
        EXPECT_EQ(host.onMouseDown(point, Merra::kLButton), Merra::kMouseEventHandled);
        // Set again, so the release goes to the row's point even if the press changed the one it
        // was given.
        point = row.at;
        host.onMouseUp(point, 0);
        // Exactly two entries: the content of the closed window must not have logged anything
        // beside the view below. The lines after this also index both.
        ASSERT_EQ(seen.size(), 2u);
        const std::string where = "(" + std::to_string(int(row.at.x)) + ", " + std::to_string(int(row.at.y)) + ")";
        EXPECT_EQ(seen[0], "below down " + where);
        EXPECT_EQ(seen[1], "below up " + where);
    }
}

TEST_F(BasicWindow, AClosedWindowDrawsNothingAndLeavesAtTheEndOfThePass)
{
    auto* modal = new CBasicModalWindow(100, 80, &frame);
    tick.advance(1000);
    auto canvas = windowtest::paintFrame(frame, Backend::kSoftware);
    // The untouched backdrop first, as a comparison: black at alpha 160 over white leaves 255 -
    // 160 = 95.
    EXPECT_TRUE(grey(canvas->at(5, 5), 95, 2)) << colourText(canvas->at(5, 5));

    // Holds a reference of the test's own, because the paint below makes the frame release the
    // window and isAttached() is asked after that. The forget() at the end gives the reference
    // back.
    modal->remember();
    modal->close();
    EXPECT_TRUE(modal->isClosed());
    EXPECT_TRUE(frame.isChild(modal));
    canvas = windowtest::paintFrame(frame, Backend::kSoftware);
    // Nothing of the window: neither backdrop nor decoration, and the frame lets it go.
    for (const CPoint p : {CPoint(5, 5), CPoint(100, 80), CPoint(60, 45)})
        EXPECT_TRUE(same(canvas->at(int(p.x), int(p.y)), kWhite)) << p.x << ", " << p.y;
    EXPECT_FALSE(frame.isChild(modal));
    EXPECT_FALSE(modal->isAttached());
    modal->forget();
}

TEST_F(BasicWindow, FlagsZeroDrawNoDecorationButTheModalWindowStillDims)
{
    auto* window = new CBasicWindow(CRect(50, 40, 150, 120), &frame);
    window->setTitle("Title");
    auto decorated = windowtest::paintFrame(frame, Backend::kSoftware);
    // The title bar's colour at its middle, the gradient below it.
    EXPECT_FALSE(same(decorated->at(100, 52), kWhite));
    EXPECT_FALSE(same(decorated->at(100, 100), kWhite));
    window->setWindowFlags(0);
    auto plain = windowtest::paintFrame(frame, Backend::kSoftware);
    // The grid starts 10 pixels outside the window on the left and top and runs on past its other
    // sides, so a border or shadow left around the edge would be found too.
    for (int y = 30; y < 130; y += 7)
        for (int x = 40; x < 160; x += 7)
            ASSERT_TRUE(same(plain->at(x, y), kWhite)) << x << ", " << y;
    window->close();
    // Takes the closed plain window out of the frame before the modal one is measured.
    windowtest::paintFrame(frame, Backend::kSoftware);

    auto* modal = new CBasicModalWindow(100, 80, &frame);
    modal->setWindowFlags(0);
    tick.advance(1000);
    auto dimmed = windowtest::paintFrame(frame, Backend::kSoftware);
    // Black at 160 over white, inside the window rectangle as outside.
    for (const CPoint p : {CPoint(5, 5), CPoint(100, 80), CPoint(55, 45)})
        EXPECT_TRUE(grey(dimmed->at(int(p.x), int(p.y)), 95, 2)) << colourText(dimmed->at(int(p.x), int(p.y)));
}

TEST_F(BasicWindow, ShowingBringsTheWindowToTheFront)
{
    auto* window = new CBasicWindow(CRect(50, 40, 150, 120), &frame);
    frame.addView(new viewtree::SolidView(CRect(0, 0, 20, 20), kWhite));
    // The view added last is in front, so the window is no longer the last child. Without this
    // check the end of the test could pass with nothing having moved.
    EXPECT_EQ(frame.getView(frame.getNbViews() - 1)->getClassName(), std::string("CView"));
    // Hidden first, so that the call that shows it is a real change of state.
    window->setVisible(false);
    EXPECT_FALSE(window->isVisible());
    window->setVisible(true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(frame.getView(frame.getNbViews() - 1), window);
}

// The content is copied along with the container: the copy has one child in a container of its
// own, so changing one window's content leaves the other's list alone.
TEST_F(BasicWindow, CopiesKeepTheirOwnClientContainer)
{
    auto* window = new CBasicModalWindow(CRect(10, 20, 90, 70), &frame);
    window->setTitle("Copied");
    window->setWindowFlags(1);
    window->addView(new viewtree::RecordingView(CRect(0, 0, 10, 10), "content", &log));
    auto* copy = static_cast<CBasicModalWindow*>(window->newCopy());
    EXPECT_STREQ(copy->getClassName(), "CBasicModalWindow");
    EXPECT_TRUE(copy->isTypeOf("CBasicWindow"));
    EXPECT_EQ(copy->getTitle(), "Copied");
    EXPECT_EQ(copy->getWindowFlags(), 1);
    ASSERT_NE(copy->getClientContainer(), nullptr);
    EXPECT_NE(copy->getClientContainer(), window->getClientContainer());
    EXPECT_EQ(copy->getClientContainer()->getNbViews(), 1);
    // The copy was not added to a frame by the test, so the test gives up the reference itself.
    copy->forget();
}

class ModalBackdrop : public testing::TestWithParam<Backend> {};

TEST_P(ModalBackdrop, FadesFromWhiteToBlackOverTwoHundredMsAfterAnOutsideClick)
{
    // The window opens at 5000 and the click comes at 7000, long after the opening fade, so only
    // the fade started by the click is measured.
    windowtest::FixedTick tick(5000);
    CFrame frame(CRect(0, 0, 200, 160));
    frame.setBackgroundColor(kWhite);
    new CBasicModalWindow(100, 80, &frame);
    tick.advance(2000);
    CPoint outside(5, 5);
    frame.onMouseDown(outside, Merra::kLButton);
    frame.onMouseUp(outside, 0);
    // (g, g, g, 160) over white: g x 160 / 255 + 95.
    struct Row {
        uint32_t after;
        int expected;
    };
    // Halfway, at 100 ms, g is about 128: 128 x 160 / 255 is 80, and 80 + 95 = 175. At 0 ms the
    // white backdrop cannot be seen on white, hence 255; from 200 ms on the value stays at 95.
    for (const Row row : {Row{0, 255}, Row{100, 175}, Row{200, 95}, Row{300, 95}}) {
        SCOPED_TRACE(row.after);
        // Times are set and not advanced, so each row is measured from the click at 7000 whatever
        // the rows before it did.
        tick.set(7000 + row.after);
        auto canvas = windowtest::paintFrame(frame, GetParam());
        EXPECT_TRUE(grey(canvas->at(5, 5), row.expected, 2)) << colourText(canvas->at(5, 5));
        // The corner opposite the first, also outside the window, shows that the backdrop covers
        // the whole frame.
        EXPECT_TRUE(grey(canvas->at(195, 155), row.expected, 2)) << colourText(canvas->at(195, 155));
    }
}

// The idle pass paints only what asks for it: a window asks for the next paint while its
// animations run, and stops asking once they are over.
TEST_F(BasicWindow, AFadingModalWindowAsksForEachPaintUntilItsAnimationsEnd)
{
    tick.set(5000);
    new CBasicModalWindow(100, 80, &frame);
    CRect area;
    (void)windowtest::paintFrame(frame, Backend::kSoftware);
    // Asked after a paint, so an area that is still dirty is one the window asked for while it was
    // being drawn. It has to be the whole frame, since the backdrop covers all of it.
    ASSERT_TRUE(frame.getDirtyArea(area)) << "the open fade has just begun";
    expectRect(area, 0, 0, 200, 160);
    tick.set(5300);
    (void)windowtest::paintFrame(frame, Backend::kSoftware);
    EXPECT_TRUE(frame.getDirtyArea(area)) << "still fading";
    // 1000 ms after opening. The paint at this time draws the final state and must not ask for
    // another, or the idle pass would repaint without end.
    tick.set(6000);
    (void)windowtest::paintFrame(frame, Backend::kSoftware);
    EXPECT_FALSE(frame.getDirtyArea(area)) << "nothing moves any more";
}

INSTANTIATE_TEST_SUITE_P(BothContexts, ModalBackdrop, testing::Values(Backend::kSoftware, Backend::kOpenGL),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::kSoftware ? "Software" : "OpenGL";
                         });

}  // namespace
