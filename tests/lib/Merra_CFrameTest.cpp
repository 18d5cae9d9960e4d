// The frame: events through its entry operations as the window procedure calls them, the modal
// and focus views, keys, dirty-rectangle collection and painting (pixels through the software
// context), sizes, the host tempo and messages.
#include "lib/Merra_CFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CKeyCode.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDirtyRectHelper.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CWin32Bitmap.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

using Merra::CButtonState;
using Merra::CColor;
using Merra::CFrame;
using Merra::CKeyCode;
using Merra::CPoint;
using Merra::CRect;
using Merra::CView;
using Merra::CViewContainer;
using viewtree::Log;
using editortest::text;

namespace {

// Logs the buttons of every mouse call, the keys and focus changes, and answers as told.
class InputView : public CView {
public:
    // The log is borrowed, not owned, and the view writes to it for as long as the frame sends
    // events. The tests therefore declare the log before the frame, so that it is destroyed after
    // it.
    InputView(const CRect& size, std::string name, Log* log) : CView(size), name_(std::move(name)), log_(log) {}

    // The answer has effects beyond the return value: a handled down makes this view the frame's
    // mouse-down child, which then gets the release and the wheel wherever the pointer is. To have
    // a click refused, change downAnswer before sending it.
    Merra::CMouseEventResult onMouseDown(CPoint& p, const CButtonState& buttons) override
    {
        return note("down", p, buttons, downAnswer);
    }
    Merra::CMouseEventResult onMouseUp(CPoint& p, const CButtonState& buttons) override
    {
        return note("up", p, buttons, Merra::kMouseEventHandled);
    }
    Merra::CMouseEventResult onMouseMoved(CPoint& p, const CButtonState& buttons) override
    {
        return note("moved", p, buttons, Merra::kMouseEventNotHandled);
    }
    Merra::CMouseEventResult onMouseExited(CPoint& p, const CButtonState& buttons) override
    {
        return note("exited", p, buttons, Merra::kMouseEventHandled);
    }
    bool onWheel(const CPoint& p, float, const CButtonState& buttons) override
    {
        note("wheel", p, buttons, 0);
        return wheelAnswer;
    }
    int32_t onKeyDown(CKeyCode&) override
    {
        log_->push_back(name_ + " keyDown");
        return keyAnswer;
    }
    int32_t onKeyUp(CKeyCode&) override
    {
        log_->push_back(name_ + " keyUp");
        return keyAnswer;
    }
    void looseFocus() override { log_->push_back(name_ + " looseFocus"); }
    void takeFocus() override { log_->push_back(name_ + " takeFocus"); }

    Merra::CMouseEventResult downAnswer = Merra::kMouseEventHandled;
    bool wheelAnswer = true;
    // -1 leaves the key to whoever is asked next and 1 takes it. The frame hands the same two
    // values back from onKeyDown() and onKeyUp().
    int32_t keyAnswer = -1;

private:
    // Builds the text that the tests compare whole, such as "child down (20, 30) 0x2". %g prints
    // whole coordinates without decimals, and snprintf cuts a line at 95 characters, so a very
    // long view name would push out the buttons.
    Merra::CMouseEventResult note(const char* what, const CPoint& p, CButtonState buttons, Merra::CMouseEventResult r)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "%s %s (%g, %g) 0x%x", name_.c_str(), what, p.x, p.y, unsigned(buttons));
        log_->push_back(line);
        return r;
    }

    std::string name_;
    Log* log_;
};

// Fills its rectangle with its current colour and writes down every update rectangle.
class PaintedView : public CView {
public:
    explicit PaintedView(const CRect& size) : CView(size) {}
    // Fills the whole view, not just the update rectangle, so that the context's clip alone
    // decides which pixels change. The pixel tests rest on this: a clip that is too wide shows as
    // new colour outside the merged rectangles.
    void drawRect(Merra::CDrawContext* context, const CRect& update) override
    {
        updates.push_back(update);
        context->setFillColor(colour);
        context->drawRect(getViewSize(), Merra::kDrawFilled);
        setDirty(false);
    }
    CColor colour{255, 0, 0, 255};
    std::vector<CRect> updates;
};

CKeyCode key(uint8_t virtualKey, uint8_t modifiers = 0)
{
    CKeyCode k;
    k.virtualKey = virtualKey;
    k.modifiers = modifiers;
    return k;
}

}  // namespace

TEST(CFrame, AFreshFrameHasAnOpenWindowNoMouseStateAndPaintsWholeFirst)
{
    int parent = 0;
    CFrame frame(CRect(0, 0, 200, 100), &parent);
    EXPECT_STREQ(frame.getClassName(), "CFrame");
    EXPECT_TRUE(frame.isTypeOf("CFrame"));
    EXPECT_TRUE(frame.isTypeOf("CViewContainer"));
    EXPECT_TRUE(frame.isTypeOf("CView"));
    EXPECT_FALSE(frame.isTypeOf("CControl"));
    EXPECT_EQ(frame.getCurrentMouseLocation().x, -1);
    EXPECT_EQ(frame.getCurrentMouseLocation().y, -1);
    CPoint out;
    EXPECT_TRUE(frame.getCurrentMouseLocationOut(out));
    EXPECT_EQ(out.x, -1);
    EXPECT_EQ(frame.getMouseButtons(), 0);
    EXPECT_TRUE(frame.isDirty());
    EXPECT_EQ(frame.getEditor(), nullptr);
    ASSERT_NE(editortest::headless(frame), nullptr);
    EXPECT_TRUE(editortest::headless(frame)->isOpen());
    EXPECT_EQ(editortest::headless(frame)->getParentWindow(), &parent);

    // Without a platform window the frame reports nothing and answers neutral values.
    frame.closePlatformFrame();
    EXPECT_EQ(frame.getPlatformFrame(), nullptr);
    CRect size(1, 1, 1, 1);
    EXPECT_FALSE(frame.getSize(size));
    double x = 5, y = 5;
    frame.getPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(frame.setSize(10, 10));
    frame.setCursor(2);
    frame.invalidRect(CRect(0, 0, 5, 5));
    frame.paintNow();
    EXPECT_EQ(frame.createOptionMenu(), nullptr);
    EXPECT_EQ(frame.createTextEdit(nullptr), nullptr);
}

TEST(CFrame, MouseDownRoutingKeepsTheButtonsThatCame)
{
    // The numbers behind the rows: left is 0x2, middle 0x4, right 0x8, shift 0x10 and control
    // 0x20. Left with control arrives as 0x22 and reaches the child as 0x4; with shift added it is
    // 0x32 and still becomes 0x4, so the modifiers are lost too. Right with control stays 0x28.
    const struct {
        const char* name;
        CButtonState given;
        CButtonState seen;  // by the child
    } cases[] = {
        {"left with control is the middle button alone", Merra::kLButton | Merra::kControl, Merra::kMButton},
        {"left, control and shift", Merra::kLButton | Merra::kControl | Merra::kShift, Merra::kMButton},
        {"left", Merra::kLButton, Merra::kLButton},
        {"right with control", Merra::kRButton | Merra::kControl, Merra::kRButton | Merra::kControl},
        {"left with shift", Merra::kLButton | Merra::kShift, Merra::kLButton | Merra::kShift},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        CFrame frame(CRect(0, 0, 200, 100));
        // addView() takes over the reference that new made, so the view goes with the frame and
        // the test has no forget() to call.
        frame.addView(new InputView(CRect(10, 10, 50, 50), "child", &log));
        CPoint p(20, 30);
        EXPECT_EQ(frame.onMouseDown(p, c.given), Merra::kMouseEventHandled);
        char expected[64];
        std::snprintf(expected, sizeof(expected), "child down (20, 30) 0x%x", unsigned(c.seen));
        EXPECT_EQ(log, (Log{expected}));
        // The change made for the child is not kept in the frame: in the first row the child sees
        // the middle button while getMouseButtons() still gives left with control.
        EXPECT_EQ(frame.getMouseButtons(), c.given);
        EXPECT_EQ(frame.getCurrentMouseLocation().x, 20);
        EXPECT_EQ(frame.getCurrentMouseLocation().y, 30);
    }
}

TEST(CFrame, MouseUpOutsideTheMouseDownChildSendsItExitedFirst)
{
    // The child covers 10 to 50 both ways. For the release its right and bottom edges still count
    // as inside: x = 50 brings the up alone, while x = 70 brings an exited first. The up itself
    // comes in all four rows, so the child can end what the down began.
    const struct {
        const char* name;
        CPoint release;
        Log expected;
    } cases[] = {
        {"outside", CPoint(70, 30), {"child exited (70, 30) 0x0", "child up (70, 30) 0x0"}},
        {"on the right edge", CPoint(50, 30), {"child up (50, 30) 0x0"}},
        {"on the bottom edge", CPoint(20, 50), {"child up (20, 50) 0x0"}},
        {"inside", CPoint(20, 30), {"child up (20, 30) 0x0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        CFrame frame(CRect(0, 0, 200, 100));
        auto* child = new InputView(CRect(10, 10, 50, 50), "child", &log);
        frame.addView(child);
        CPoint down(20, 30);
        ASSERT_EQ(frame.onMouseDown(down, Merra::kLButton), Merra::kMouseEventHandled);
        ASSERT_EQ(frame.getMouseDownView(), child);
        log.clear();
        CPoint up = c.release;
        frame.onMouseUp(up, 0);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(frame.getMouseDownView(), nullptr);
        EXPECT_EQ(frame.getMouseButtons(), 0);
    }
}

TEST(CFrame, ModalViewTakesClicksWheelsAndKeysAheadOfTheOthers)
{
    Log log;
    CFrame frame(CRect(0, 0, 200, 100));
    auto* below = new InputView(CRect(0, 0, 200, 100), "below", &log);
    frame.addView(below);
    // A window-like modal view: a container with one child filling it.
    auto* modal = new CViewContainer(CRect(50, 20, 150, 80));
    // The child's rectangle is in the container's own coordinates, so its origin lies at (50, 20)
    // of the frame. That is why (60, 30) is logged as (10, 10) below, and (10, 10) as (-40, -10).
    modal->addView(new InputView(CRect(0, 0, 100, 60), "modal", &log));
    ASSERT_TRUE(frame.setModalView(modal));
    EXPECT_EQ(frame.getModalView(), modal);
    EXPECT_EQ(frame.getMouseDownView(), modal);
    EXPECT_EQ(frame.getView(1), modal);  // on top

    // A click outside it reaches nobody and is not handled; the wheel is not taken either.
    CPoint outside(10, 10);
    EXPECT_EQ(frame.onMouseDown(outside, Merra::kLButton), Merra::kMouseEventNotHandled);
    EXPECT_FALSE(frame.onWheel(outside, 1.0f, 0));
    // The view below covers this point and would take both events, so the empty log shows that the
    // modal view keeps them from it.
    EXPECT_TRUE(log.empty());

    CPoint inside(60, 30);
    EXPECT_EQ(frame.onMouseDown(inside, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(frame.getMouseDownView(), modal);
    CPoint move(10, 10);
    frame.onMouseMoved(move, Merra::kLButton);  // to the modal view's target, outside it
    // Taken, although the modal view is also the mouse-down view. For an ordinary mouse-down child
    // the frame answers false to the wheel, as the next test shows.
    EXPECT_TRUE(frame.onWheel(inside, 1.0f, 0));
    EXPECT_EQ(log, (Log{"modal down (10, 10) 0x2", "modal moved (-40, -10) 0x2", "modal wheel (10, 10) 0x0"}));

    // Keys: the modal view before the other children; releases only to focus and modal views.
    log.clear();
    CKeyCode k = key(7);
    EXPECT_EQ(frame.onKeyDown(k), -1);
    // Both views decline with -1, so the key goes the whole way: first to the modal view as such,
    // then through the children from the top, where the modal view is met a second time before the
    // one below it.
    EXPECT_EQ(log, (Log{"modal keyDown", "modal keyDown", "below keyDown"}));
    log.clear();
    EXPECT_EQ(frame.onKeyUp(k), -1);
    EXPECT_EQ(log, (Log{"modal keyUp"}));

    // A second modal view is refused, and so is an attached view; null hands the view back.
    auto* second = new InputView(CRect(0, 0, 10, 10), "second", &log);
    EXPECT_FALSE(frame.setModalView(second));
    EXPECT_FALSE(frame.setModalView(below));
    EXPECT_EQ(frame.getModalView(), modal);
    EXPECT_TRUE(frame.setModalView(nullptr));
    EXPECT_EQ(frame.getModalView(), nullptr);
    EXPECT_FALSE(modal->isAttached());
    EXPECT_EQ(modal->getReferenceCount(), 1);  // removed without being forgotten: the caller's
    modal->forget();
    EXPECT_TRUE(frame.setModalView(second));
    EXPECT_EQ(frame.getModalView(), second);

    // Removing the modal view clears it.
    EXPECT_TRUE(frame.removeView(second, true));
    EXPECT_EQ(frame.getModalView(), nullptr);
}

TEST(CFrame, WheelGoesToTheTopTakerAndStaysWithTheMouseDownChild)
{
    Log log;
    CFrame frame(CRect(0, 0, 200, 100));
    auto* low = new InputView(CRect(0, 0, 100, 100), "low", &log);
    auto* high = new InputView(CRect(0, 0, 50, 50), "high", &log);
    frame.addView(low);
    frame.addView(high);
    high->wheelAnswer = false;
    CPoint p(10, 10);
    EXPECT_TRUE(frame.onWheel(p, 2.0f, Merra::kShift));
    EXPECT_EQ(log, (Log{"high wheel (10, 10) 0x10", "low wheel (10, 10) 0x10"}));
    EXPECT_EQ(frame.getMouseDownView(), low);  // the taker, as none was set
    EXPECT_EQ(frame.getMouseButtons(), Merra::kShift);

    // With a mouse-down child the wheel goes to it alone and counts as not taken.
    log.clear();
    // The axis form reaches the child through the same onWheel(). The low view answers true and
    // the frame still gives false, so the result does not tell whether a mouse-down child used the
    // wheel.
    EXPECT_FALSE(frame.onWheelAxis(p, 1, 1.0f, 0));
    EXPECT_EQ(log, (Log{"low wheel (10, 10) 0x0"}));

    // Disabled or hidden children are passed over.
    low->downAnswer = Merra::kMouseEventNotHandled;
    // This point lies outside both children, so the click finds no taker. Without clearing the
    // mouse-down child first, the next wheel would go straight to it and the search over the
    // children would not be tried.
    CPoint down(150, 50);
    frame.onMouseDown(down, Merra::kLButton);  // clears the mouse-down child
    EXPECT_EQ(frame.getMouseDownView(), nullptr);
    log.clear();
    low->setEnabled(false);
    high->setVisible(false);
    EXPECT_FALSE(frame.onWheel(p, 1.0f, 0));
    EXPECT_TRUE(log.empty());
}

TEST(CFrame, TabMovesTheFocusAndKeyReleasesReachOnlyTheFocusView)
{
    Log log;
    CFrame frame(CRect(0, 0, 200, 100));
    auto* a = new InputView(CRect(0, 0, 10, 10), "a", &log);
    auto* b = new InputView(CRect(20, 0, 30, 10), "b", &log);
    auto* c = new InputView(CRect(40, 0, 50, 10), "c", &log);
    auto* plain = new InputView(CRect(60, 0, 70, 10), "plain", &log);
    for (InputView* v : {a, b, c})
        v->setWantsFocus(true);
    // The focus follows the order in which the children are added, not the order of their
    // creation: plain stands between b and c, so the third Tab has to step over it.
    frame.addView(a);
    frame.addView(b);
    frame.addView(plain);
    frame.addView(c);

    CKeyCode tab = key(CKeyCode::kTab);
    CKeyCode backTab = key(CKeyCode::kTab, CKeyCode::kModShift);
    EXPECT_EQ(frame.onKeyDown(tab), 1);
    EXPECT_EQ(frame.getFocusView(), a);
    EXPECT_EQ(frame.onKeyDown(tab), 1);
    EXPECT_EQ(frame.getFocusView(), b);
    EXPECT_EQ(frame.onKeyDown(tab), 1);
    EXPECT_EQ(frame.getFocusView(), c);  // the view without focus wish is skipped
    EXPECT_EQ(frame.onKeyDown(backTab), 1);
    EXPECT_EQ(frame.getFocusView(), b);
    EXPECT_EQ(frame.onKeyDown(backTab), 1);
    EXPECT_EQ(frame.getFocusView(), a);
    // There is no wrapping round at the front: stepping back from the first view counts as not
    // taken and leaves the frame without a focus view.
    EXPECT_EQ(frame.onKeyDown(backTab), -1);  // nothing before the first: the focus goes
    EXPECT_EQ(frame.getFocusView(), nullptr);

    // A key the focus view takes ends there; others go to the children top first.
    frame.setFocusView(b);
    b->keyAnswer = 1;
    log.clear();
    CKeyCode space = key(CKeyCode::kSpace);
    EXPECT_EQ(frame.onKeyDown(space), 1);
    EXPECT_EQ(log, (Log{"b keyDown"}));
    log.clear();
    EXPECT_EQ(frame.onKeyUp(space), 1);
    EXPECT_EQ(log, (Log{"b keyUp"}));
    b->keyAnswer = -1;
    log.clear();
    EXPECT_EQ(frame.onKeyUp(space), -1);
    EXPECT_EQ(log, (Log{"b keyUp"}));  // no other child hears a release
    frame.setFocusView(nullptr);
    log.clear();
    EXPECT_EQ(frame.onKeyUp(space), -1);
    EXPECT_TRUE(log.empty());
}

TEST(CFrame, FocusChangesMarkBothViewsAndIgnoreTheCurrentOne)
{
    Log log;
    CFrame frame(CRect(0, 0, 200, 100));
    auto* a = new InputView(CRect(0, 0, 10, 10), "a", &log);
    auto* b = new InputView(CRect(20, 0, 30, 10), "b", &log);
    a->setWantsFocus(true);
    b->setWantsFocus(true);
    frame.addView(a);
    frame.addView(b);
    // A fresh frame is dirty, so it is painted once here; the counts below then hold just what the
    // focus changes add.
    editortest::paintOnce(frame);

    frame.setFocusView(a);
    EXPECT_EQ(log, Log{});  // no takeFocus
    // One rectangle, since no view had the focus before. The change to b later gives two, for the
    // view that loses the focus and the one that gains it. The two views lie apart, so neither
    // rectangle is dropped as covered by the other.
    EXPECT_EQ(frame.getDirtyRects().getCount(), 1);
    editortest::paintOnce(frame);
    frame.setFocusView(a);  // the current one: nothing
    EXPECT_EQ(frame.getDirtyRects().getCount(), 0);
    EXPECT_EQ(log, Log{});

    frame.setFocusView(b);
    EXPECT_EQ(log, (Log{"a looseFocus"}));
    EXPECT_EQ(frame.getDirtyRects().getCount(), 2);

    // A click on the focus view keeps it; a click elsewhere takes the focus away.
    CPoint onB(25, 5);
    frame.onMouseDown(onB, Merra::kLButton);
    frame.onMouseUp(onB, 0);
    EXPECT_EQ(frame.getFocusView(), b);
    CPoint away(100, 50);
    frame.onMouseDown(away, Merra::kLButton);
    EXPECT_EQ(frame.getFocusView(), nullptr);

    // A view that leaves the tree stops being the focus view.
    frame.setFocusView(a);
    frame.removeView(a, true);
    EXPECT_EQ(frame.getFocusView(), nullptr);
}

TEST(CFrame, DirtyRectanglesAreCollectedOnceAndFullAt512)
{
    CFrame frame(CRect(0, 0, 200, 100));
    auto* view = new PaintedView(CRect(0, 0, 200, 100));
    frame.addView(view);
    editortest::paintOnce(frame);
    view->updates.clear();
    const Merra::CDirtyRectHelper& collected = frame.getDirtyRects();

    frame.addDirtyRect(CRect(10, 10, 50, 50));
    frame.addDirtyRect(CRect(20, 20, 30, 30));  // inside: dropped
    frame.addDirtyRect(CRect(10, 10, 50, 50));  // equal: dropped
    EXPECT_EQ(collected.getCount(), 1);
    EXPECT_TRUE(frame.isRectCovered(CRect(10, 10, 50, 50)));
    EXPECT_TRUE(frame.isRectCovered(CRect(49, 49, 50, 50)));
    EXPECT_FALSE(frame.isRectCovered(CRect(49, 49, 51, 50)));

    // Adds 511 slivers, 0.1 wide and 0.25 apart, so that none touches or covers another: 0.25 to
    // 0.35, then 0.5 to 0.6, up to 127.75 to 127.85. They lie below the first rectangle and bring
    // the count to 512.
    for (int i = 1; i < 512; ++i)
        frame.addDirtyRect(CRect(i * 0.25, 60, i * 0.25 + 0.1, 61));
    EXPECT_EQ(collected.getCount(), 512);  // the 512th is still stored
    EXPECT_FALSE(frame.isDirty());
    // A full collection is neither extended nor emptied: the count stays and the dirty flag takes
    // over. The new rectangle is not stored, but its area is still repainted because the next
    // paint draws the whole frame.
    frame.addDirtyRect(CRect(0, 90, 1, 91));  // the 513th: the whole frame instead
    EXPECT_EQ(collected.getCount(), 512);
    EXPECT_TRUE(frame.isDirty());

    editortest::paintOnce(frame);
    ASSERT_EQ(view->updates.size(), 1u);
    EXPECT_EQ(text(view->updates[0]), "(0, 0, 200, 100)");
    EXPECT_EQ(collected.getCount(), 0);
    EXPECT_FALSE(frame.isDirty());

    // A paint with nothing collected draws nothing.
    view->updates.clear();
    editortest::paintOnce(frame);
    EXPECT_TRUE(view->updates.empty());
}

TEST(CFrame, APaintDrawsOnlyTheMergedRectanglesOrEverythingWhenDirty)
{
    CFrame frame(CRect(0, 0, 200, 100));
    auto* backBuffer = new Merra::CWin32Bitmap;
    ASSERT_TRUE(backBuffer->create(200, 100));
    auto* renderer = new Merra::CAggRenderer;
    // The renderer works straight on the bitmap's pixels, so the bitmap has to outlive it. The
    // stride is passed with its sign turned round, which makes the renderer step through the rows
    // the other way.
    renderer->attach(static_cast<uint8_t*>(backBuffer->getPixels()), 200, 100, -backBuffer->stride);
    frame.setSoftwareBuffers(renderer, backBuffer);
    auto* view = new PaintedView(CRect(0, 0, 200, 100));
    frame.addView(view);

    // Built on the frame with no buffers of its own, the reader picks up the frame's renderer and
    // so sees the pixels that the paints leave there. It takes no part in the paints.
    auto* reader = new Merra::CDrawContext_AGG(&frame, nullptr, nullptr);
    EXPECT_EQ(reader->getRenderer(), renderer);  // the frame's own, lent
    auto at = [&](int x, int y) {
        const CColor c = reader->getPointColour(x, y);
        return c.red == 255 ? 'r' : c.blue == 255 ? 'b' : c.green == 255 ? 'g' : '?';
    };

    frame.paintNow();  // the software paint of the headless window
    EXPECT_EQ(editortest::headless(frame)->getSoftwarePaints(), 1);
    EXPECT_EQ(at(0, 0), 'r');
    EXPECT_EQ(at(199, 99), 'r');

    view->colour = CColor(0, 0, 255, 255);
    frame.addDirtyRect(CRect(0, 0, 10, 10));
    frame.addDirtyRect(CRect(20, 0, 30, 10));
    // This one overlaps the first two and joins them: 0 to 10, 20 to 30 and 9 to 21 become 0 to
    // 30. The fourth touches none of them and stays apart, so this paint calls the view twice,
    // after the single call of the first paint.
    frame.addDirtyRect(CRect(9, 0, 21, 10));
    frame.addDirtyRect(CRect(100, 50, 120, 70));
    frame.paintNow();
    ASSERT_EQ(view->updates.size(), 3u);
    EXPECT_EQ(text(view->updates[1]), "(0, 0, 30, 10)");
    EXPECT_EQ(text(view->updates[2]), "(100, 50, 120, 70)");
    // The software clip stops at the rectangles' right and bottom edges, as a whole repaint would
    // leave the pixels beyond them.
    const struct {
        int x, y;
        char colour;
    } pixels[] = {
        {0, 0, 'b'},    {29, 9, 'b'},   {30, 10, 'r'}, {15, 5, 'b'},   {30, 5, 'r'},  {5, 10, 'r'},
        {100, 50, 'b'}, {119, 69, 'b'}, {120, 70, 'r'}, {120, 60, 'r'}, {110, 70, 'r'}, {99, 55, 'r'},
        {60, 30, 'r'},  {199, 99, 'r'}, {100, 49, 'r'},
    };
    // The points sit on both sides of the edges: (29, 9) is the last pixel of the merged rectangle
    // and (30, 10) the first beyond its corner; (119, 69) and (120, 70) do the same for the other
    // one.
    for (const auto& p : pixels)
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << ", " << p.y;

    view->colour = CColor(0, 255, 0, 255);
    frame.setDirty(true);
    frame.paintNow();
    for (const auto& p : pixels)
        EXPECT_EQ(at(p.x, p.y), 'g') << p.x << ", " << p.y;

    // After each paint the context's clip is the frame again.
    reader->setClipRect(CRect(0, 0, 1, 1));
    reader->resetClipRect();
    EXPECT_EQ(text(reader->getClipRectLocal()), "(0, 0, 200, 100)");
    reader->forget();

    // Without a context the frame paints through a new OpenGL context of its own; unbound, its
    // clip is empty, so no view is reached and nothing breaks.
    view->updates.clear();
    frame.drawRect(nullptr, CRect(0, 0, 10, 10));
    EXPECT_TRUE(view->updates.empty());
    Merra::CDrawContext* own = frame.createDrawContext();
    ASSERT_NE(dynamic_cast<Merra::CDrawContext_GL*>(own), nullptr);
    EXPECT_EQ(own->getFrame(), &frame);
    EXPECT_EQ(own->getSystemContext(), nullptr);
    own->forget();
}

TEST(CFrame, DrawRectClipsToTheContextAndRestoresItsClip)
{
    CFrame frame(CRect(0, 0, 200, 100));
    auto* view = new PaintedView(CRect(0, 0, 200, 100));
    frame.addView(view);
    auto* context = new Merra::CDrawContext_AGG(&frame, nullptr, nullptr);
    context->setClipRect(CRect(0, 0, 50, 50));
    // The rectangle is cut to the clip that the context came with: 40 to 80 and 0 to 50 leave 40
    // to 50 in both directions.
    frame.drawRect(context, CRect(40, 40, 80, 80));
    ASSERT_EQ(view->updates.size(), 1u);
    EXPECT_EQ(text(view->updates[0]), "(40, 40, 50, 50)");
    EXPECT_EQ(text(context->getClipRectLocal()), "(0, 0, 50, 50)");
    // The frame merely borrows a context passed in; a count other than 1 would mean that
    // drawRect() had kept or dropped a reference.
    EXPECT_EQ(context->getReferenceCount(), 1);
    frame.drawRect(context, CRect(60, 60, 60, 80));  // no width: skipped
    EXPECT_EQ(view->updates.size(), 1u);
    context->forget();
}

TEST(CFrame, SizesGoToTheWindowInItsPixelsWhileTheViewRectangleKeepsItsSize)
{
    CFrame frame(CRect(0, 0, 200, 100));
    Merra::CHeadlessFrame* window = editortest::headless(frame);
    // Fractions are cut off, not rounded: 300.7 becomes 300. This call changes the window and
    // marks the frame dirty but leaves the view rectangle alone; setViewSize() below changes both.
    EXPECT_TRUE(frame.setSize(300.7, 150.2));
    ASSERT_EQ(window->getSizes().size(), 1u);
    EXPECT_EQ(text(window->getSizes()[0]), "(0, 0, 300, 150)");
    EXPECT_EQ(text(frame.getViewSize()), "(0, 0, 200, 100)");
    EXPECT_TRUE(frame.isDirty());
    CRect platform;
    EXPECT_TRUE(frame.getPlatformSize(platform));
    EXPECT_EQ(text(platform), "(0, 0, 300, 150)");

    frame.setViewSize(CRect(0, 0, 400, 250));
    EXPECT_EQ(text(window->getSizes().back()), "(0, 0, 400, 250)");
    EXPECT_EQ(text(frame.getViewSize()), "(0, 0, 400, 250)");

    frame.setCursor(2);
    frame.setCursor(7);
    frame.setCursor(12);
    EXPECT_EQ(window->getCursors(), (std::vector<int32_t>{2, 0, 0}));
}

TEST(CFrame, HostTempoMessagesHintsAndEditsGoThroughTheEditor)
{
    CFrame loose(CRect(0, 0, 10, 10));
    auto* looseView = new CView(CRect(0, 0, 5, 5));
    loose.addView(looseView);
    EXPECT_EQ(looseView->getHostTempo(), 100.0f);  // no editor
    CView alone;
    EXPECT_EQ(alone.getHostTempo(), 100.0f);

    editortest::RecordingEditor noHost;
    CFrame withoutHost(CRect(0, 0, 10, 10), nullptr, &noHost);
    auto* quiet = new CView(CRect(0, 0, 5, 5));
    withoutHost.addView(quiet);
    EXPECT_EQ(quiet->getHostTempo(), 100.0f);  // an editor without a host callback

    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor(&host);
    CFrame frame(CRect(0, 0, 100, 100), nullptr, &editor);
    auto* view = new CView(CRect(0, 0, 5, 5));
    frame.addView(view);
    // The value comes the whole way from the host callback behind the editor. It differs from the
    // fallback of 100, so the one cannot pass for the other.
    EXPECT_EQ(view->getHostTempo(), 133.0f);

    // Unhandled messages go on to the editor; one a child takes does not.
    static const char* const kTaken = "taken";
    // The child's answer ends the delivery: notify() then returns 1 and the editor does not hear
    // this message, whereas the unhandled one returns 0 and reaches the editor together with its
    // sender.
    view->setHandler(kTaken, [](Merra::CBaseObject*, const char*) { return Merra::kMessageNotified; });
    EXPECT_EQ(frame.notify(view, "Notify:Something"), 0);
    EXPECT_EQ(frame.notify(nullptr, kTaken), 1);
    EXPECT_EQ(editor.notified, (std::vector<std::string>{"Notify:Something"}));
    EXPECT_EQ(editor.notifySenders, (std::vector<Merra::CBaseObject*>{view}));

    frame.setHintText("hint");
    EXPECT_EQ(editor.hints, (std::vector<std::string>{"hint"}));

    // Of the recorded calls, automate alone carries the parameter's value; begin and end are
    // written down with 0. The null edit and the one on the frame without an editor leave no
    // entry, so five calls on the frames make three on the host.
    viewtree::FakeParameter parameter;
    parameter.hostIndex = 3;
    parameter.value = 0.25;
    frame.beginEdit(&parameter);
    frame.performEdit(&parameter);
    frame.endEdit(&parameter);
    frame.performEdit(nullptr);
    loose.beginEdit(&parameter);  // no editor: dropped
    using Call = editortest::RecordingHostCallback::Call;
    EXPECT_EQ(host.calls, (std::vector<Call>{{"beginEdit", 3, 0.0f}, {"automate", 3, 0.25f}, {"endEdit", 3, 0.0f}}));
}

// A view that writes down the follow-up notices it hears, with their sender, and its own end.
class FollowUpView : public CView {
public:
    FollowUpView(std::string name, std::vector<std::string>* log) : CView(CRect(0, 0, 5, 5)), name_(std::move(name)), log_(log) {}
    // Runs when the last reference goes, so the place of "gone" in the log tells how long
    // something still held the view.
    ~FollowUpView() override { log_->push_back(name_ + " gone"); }
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        if (std::string(message) == "follow-up") {
            auto* from = dynamic_cast<FollowUpView*>(sender);
            log_->push_back(name_ + " hears the follow-up from " + (from ? from->name_ : "nobody"));
        }
        return CView::notify(sender, message);
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

TEST(CFrame, AFollowUpAskedForDuringADeliveryGoesOutOnceAfterItToTheViewsThenInTheTree)
{
    static const char* const kFirst = "first";
    static const char* const kFollowUp = "follow-up";
    std::vector<std::string> log;
    editortest::RecordingEditor editor;
    CFrame frame(CRect(0, 0, 100, 100), nullptr, &editor);
    auto* a = new FollowUpView("a", &log);
    auto* inner = new CViewContainer(CRect(0, 0, 50, 50), nullptr, nullptr);
    auto* b = new FollowUpView("b", &log);
    auto* c = new FollowUpView("c", &log);
    frame.addView(a);
    frame.addView(inner);
    inner->addView(b);
    frame.addView(c);
    // a and b ask for the follow-up; c, heard last, takes a out of the tree and puts d in.
    for (FollowUpView* asking : {a, b})
        asking->setHandler(kFirst, [&log, &frame, asking](Merra::CBaseObject*, const char*) {
            log.push_back("asked");
            // Two views ask for the same message during one delivery, yet it goes out once, with
            // the first asker as its sender: the log says "from a" throughout.
            frame.notifyAfterDelivery(asking, kFollowUp);
            // Unknown lets the delivery go on to the next view. A taken message would end here,
            // and c would not get to change the tree.
            return Merra::kMessageUnknown;
        });
    c->setHandler(kFirst, [&log, &frame, a](Merra::CBaseObject*, const char*) {
        // Removes the view that will be named as the sender while the delivery is still running.
        // The waiting follow-up has to hold a reference to it, or the receivers would be handed a
        // destroyed view; the log shows this by putting "a gone" after the last receiver.
        frame.removeView(a, true);
        frame.addView(new FollowUpView("d", &log));
        return Merra::kMessageUnknown;
    });

    frame.notify(nullptr, kFirst);
    EXPECT_EQ(log, (std::vector<std::string>{"asked", "asked", "b hears the follow-up from a",
                                             "c hears the follow-up from a", "d hears the follow-up from a",
                                             "a gone"}))
        << "once, after every view heard the first, to the tree as it is then; its sender lives until then";
    EXPECT_EQ(editor.notified, (std::vector<std::string>{kFirst, kFollowUp}));

    // Outside a delivery it goes out at once.
    log.clear();
    frame.notifyAfterDelivery(c, kFollowUp);
    EXPECT_EQ(log, (std::vector<std::string>{"b hears the follow-up from c", "c hears the follow-up from c",
                                             "d hears the follow-up from c"}));
}

TEST(CFrame, TheDestructorHandsTheModalViewBackAndReleasesTheRest)
{
    auto* modal = new CView(CRect(0, 0, 10, 10));
    auto* child = new CView(CRect(0, 0, 10, 10));
    // A second reference, kept by the test, so that the child can still be looked at once the
    // frame has released its own.
    child->remember();
    {
        CFrame frame(CRect(0, 0, 100, 100));
        frame.addView(child);
        ASSERT_TRUE(frame.setModalView(modal));
        // Unlike addView(), setModalView() leaves the reference with the caller. The count of 1 is
        // the test's, and the frame must not release it when it ends.
        EXPECT_EQ(modal->getReferenceCount(), 1);
    }
    EXPECT_FALSE(modal->isAttached());
    EXPECT_EQ(modal->getReferenceCount(), 1);  // still the caller's
    EXPECT_EQ(child->getReferenceCount(), 1);  // the frame's reference went
    // The child outlives the frame here, so its link back has to be cleared or it would point at a
    // destroyed object.
    EXPECT_EQ(child->getFrame(), nullptr);
    modal->forget();
    child->forget();
}
