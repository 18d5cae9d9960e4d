// Event routing through containers, judged by the events each child receives: mouse, wheel,
// keys, drag and drop, lookups, focus walk and messages.
#include "lib/Merra_CViewContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CKeyCode.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CFrame.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

using Merra::CFrame;
using Merra::CPoint;
using Merra::CRect;
using Merra::CView;
using Merra::CViewContainer;
using viewtree::Log;
using viewtree::RecordingView;

namespace {

// One drawing pass of the frame into a buffer of its size.
void drawOnce(CFrame& frame)
{
    // Deferred removals take effect during a drawing pass, so the tests need a real one; the
    // pixels are thrown away afterwards.
    const CRect& size = frame.getViewSize();
    const auto w = uint32_t(size.getWidth());
    const auto h = uint32_t(size.getHeight());
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 0);
    Merra::CAggRenderer renderer;
    renderer.attach(pixels.data(), w, h, int(w) * 4);
    Merra::CDrawContext_AGG context(nullptr, nullptr, nullptr);
    context.setRenderer(&renderer);
    context.resetClipRect();
    frame.draw(&context);
}

// A frame with one panel at (100, 50) holding two overlapping children: "low" then "high".
struct Scene {
    // The frame takes over the panel and the panel its children on addView, so nothing here is
    // deleted by hand. low is added first and so lies at index 0, below high.
    Scene()
    {
        frame.addView(panel);
        panel->addView(low);
        panel->addView(high);
    }
    // Declared before the frame so that it is built first and destroyed last: the views keep a
    // pointer to it and may still write while the frame is going away.
    Log log;
    CFrame frame{CRect(0, 0, 300, 200)};
    CViewContainer* panel = new CViewContainer(CRect(100, 50, 200, 150));
    // In the panel the two overlap from (20, 20) to (40, 40), which is (120, 70) to (140, 90) in
    // the frame. A point such as (5, 5) hits low alone and (55, 55) hits high alone.
    RecordingView* low = new RecordingView(CRect(0, 0, 40, 40), "low", &log);
    RecordingView* high = new RecordingView(CRect(20, 20, 60, 60), "high", &log);
};

TEST(CViewContainerRouting, TheTopChildWinsAnOverlapUntilTheOtherIsBroughtToFront)
{
    Scene s;
    CPoint p(130, 80);  // (30, 30) in the panel, inside both
    // The panel takes off its origin, 130 - 100 and 80 - 50, and hands that point on as it is.
    // high gets (30, 30) and not (10, 10), so a child sees its parent's coordinates, not its own.
    EXPECT_EQ(s.frame.onMouseDown(p, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(s.log, (Log{"high down (30, 30)"}));
    EXPECT_EQ(s.panel->getMouseDownView(), s.high);
    EXPECT_EQ(s.frame.onMouseUp(p, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(s.panel->getMouseDownView(), nullptr);

    // The last child in the list is on top, so bringing low to the front moves it to index 1 and
    // the same point now reaches it.
    s.panel->bringToFront(s.low);
    EXPECT_EQ(s.panel->getView(1), s.low);
    s.log.clear();
    s.frame.onMouseDown(p, Merra::kLButton);
    EXPECT_EQ(s.log, (Log{"low down (30, 30)"}));
}

TEST(CViewContainerRouting, MouseDownAnswersDecideWhoIsAskedAndRecorded)
{
    struct Case {
        Merra::CMouseEventResult highAnswer;
        Log expected;
        bool highRecorded;
        bool lowRecorded;
    };
    // The first two answers pass the click on to the child below, which then becomes the recorded
    // one. The third ends the search but records nobody, since that child wants no moves or
    // release.
    const Case cases[] = {
        {Merra::kMouseEventNotHandled, {"high down (30, 30)", "low down (30, 30)"}, false, true},
        {Merra::kMouseEventNotImplemented, {"high down (30, 30)", "low down (30, 30)"}, false, true},
        {Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents, {"high down (30, 30)"}, false, false},
    };
    for (const Case& c : cases) {
        Scene s;
        s.high->downAnswer = c.highAnswer;
        CPoint p(130, 80);
        s.frame.onMouseDown(p, Merra::kLButton);
        EXPECT_EQ(s.log, c.expected) << c.highAnswer;
        EXPECT_EQ(s.panel->getMouseDownView() == s.high, c.highRecorded) << c.highAnswer;
        EXPECT_EQ(s.panel->getMouseDownView() == s.low, c.lowRecorded) << c.highAnswer;
    }

    // Disabled, hidden and mouse-disabled children are passed over; nothing hit gives 2.
    Scene s;
    s.high->setEnabled(false);
    s.low->setMouseEnabled(false);
    CPoint p(130, 80);
    EXPECT_EQ(s.frame.onMouseDown(p, Merra::kLButton), Merra::kMouseEventNotHandled);
    EXPECT_TRUE(s.log.empty());
    CViewContainer empty(CRect(0, 0, 10, 10));
    EXPECT_EQ(empty.onMouseDown(p, Merra::kLButton), Merra::kMouseEventNotHandled);
}

TEST(CViewContainerRouting, MouseUpGoesToTheTargetOrTheChildUnderThePointer)
{
    Scene s;
    CPoint inLow(105, 55);  // (5, 5): low only
    // No press came before, so there is no target and the release is routed by hit test; (105, 55)
    // becomes (5, 5).
    EXPECT_EQ(s.frame.onMouseUp(inLow, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(s.log, (Log{"low up (5, 5)"}));

    // A target that answers 4 stays the target, wherever the pointer is.
    s.log.clear();
    s.high->upAnswer = Merra::kMouseMoveEventHandledButDontNeedMoreEvents;
    CPoint inHigh(155, 105);  // (55, 55): high only
    // The press makes high the target. The releases then come at (5, 5), over low, but go to high
    // because a target takes precedence over the hit test.
    s.frame.onMouseDown(inHigh, Merra::kLButton);
    EXPECT_EQ(s.frame.onMouseUp(inLow, 0), Merra::kMouseMoveEventHandledButDontNeedMoreEvents);
    EXPECT_EQ(s.frame.onMouseUp(inLow, 0), Merra::kMouseMoveEventHandledButDontNeedMoreEvents);
    EXPECT_EQ(s.log, (Log{"high down (55, 55)", "high up (5, 5)", "high up (5, 5)"}));
    EXPECT_EQ(s.panel->getMouseDownView(), s.high);

    CPoint nowhere(250, 180);
    s.high->upAnswer = Merra::kMouseEventHandled;
    s.frame.onMouseUp(inLow, 0);
    EXPECT_EQ(s.panel->getMouseDownView(), nullptr);
    EXPECT_EQ(s.panel->onMouseUp(nowhere, 0), Merra::kMouseEventNotHandled);
}

TEST(CViewContainerRouting, MovesReachTheTargetAndTrackTheMouseOverView)
{
    Scene s;
    CPoint inLow(105, 55);
    EXPECT_EQ(s.frame.onMouseMoved(inLow, 0), Merra::kMouseEventNotHandled);
    // Entered before moved: what the move shows (a hint, a cursor) outlasts the enter.
    EXPECT_EQ(s.log, (Log{"low entered (5, 5)", "low moved (5, 5)"}));
    EXPECT_EQ(s.panel->getMouseOverView(), s.low);

    s.log.clear();
    CPoint inHigh(155, 105);
    s.high->moveAnswer = Merra::kMouseEventHandled;
    EXPECT_EQ(s.frame.onMouseMoved(inHigh, 0), Merra::kMouseEventHandled);
    // The old child is told first, then the new one, and both get the point of the move that
    // caused the change, even though (55, 55) lies outside low.
    EXPECT_EQ(s.log, (Log{"low exited (55, 55)", "high entered (55, 55)", "high moved (55, 55)"}));

    // The container's exit passes the point on unconverted.
    s.log.clear();
    CPoint out(7, 8);
    // Converted, the point would read (-93, -42). The exit also clears the mouse-over view, so no
    // child counts as entered any more.
    EXPECT_EQ(s.panel->onMouseExited(out, 0), Merra::kMouseEventNotImplemented);
    EXPECT_EQ(s.log, (Log{"high exited (7, 8)"}));
    EXPECT_EQ(s.panel->getMouseOverView(), nullptr);
}

TEST(CViewContainerRouting, WheelGoesToTheFirstTakerAndAxisZeroNegates)
{
    Scene s;
    CPoint p(130, 80);
    s.high->wheelAnswer = false;
    // The panel's own routing (the frame hands its children the plain wheel).
    EXPECT_TRUE(s.panel->onWheelAxis(p, 0, 2.0f, 0));
    EXPECT_EQ(s.log, (Log{"high wheel (30, 30) -2", "low wheel (30, 30) -2"}));
    s.log.clear();
    s.low->setWheelEnabled(false);
    EXPECT_FALSE(s.frame.onWheel(p, 1.0f, 0));
    EXPECT_EQ(s.log, (Log{"high wheel (30, 30) 1"}));
}

TEST(CViewContainerRouting, KeysGoTopFirstEvenToHiddenChildren)
{
    Scene s;
    // Visibility is no test for keys, unlike mouse clicks: the hidden high is still first in line,
    // and its default answer lets the key go on to low.
    s.high->setVisible(false);
    s.low->keyAnswer = 3;
    Merra::CKeyCode key;
    EXPECT_EQ(s.frame.onKeyDown(key), 3);
    EXPECT_EQ(s.log, (Log{"high key", "low key"}));
    s.log.clear();
    // An answer of 0 counts as taken and stops the walk before low; not taken is -1, which an
    // empty container gives.
    s.high->keyAnswer = 0;
    EXPECT_EQ(s.frame.onKeyDown(key), 0);
    EXPECT_EQ(s.log, (Log{"high key"}));
    CViewContainer empty;
    EXPECT_EQ(empty.onKeyDown(key), -1);
}

TEST(CViewContainerRouting, DragEnterMoveLeaveAndDrop)
{
    Scene s;
    CPoint inLow(105, 55);
    CPoint inHigh(155, 105);
    s.frame.onDragEnter(nullptr, inLow);
    s.frame.onDragMove(nullptr, inLow);
    // Moving onto another child gives a leave and an enter but no dragMove for that step; both
    // carry the new point.
    s.frame.onDragMove(nullptr, inHigh);
    s.frame.onDragLeave(nullptr, inHigh);
    EXPECT_EQ(s.log, (Log{"low dragEnter (5, 5)", "low dragMove (5, 5)", "low dragLeave (55, 55)",
                          "high dragEnter (55, 55)", "high dragLeave (55, 55)"}));
    EXPECT_EQ(s.panel->getDragTarget(), nullptr);

    s.log.clear();
    s.frame.onDragEnter(nullptr, inLow);
    // The drop lands on a child that had no dragEnter: low is left first, then high gets the drop
    // and a closing dragLeave, and the target is cleared.
    EXPECT_TRUE(s.frame.onDrop(nullptr, inHigh));
    EXPECT_EQ(s.log, (Log{"low dragEnter (5, 5)", "low dragLeave (55, 55)", "high drop (55, 55)",
                          "high dragLeave (55, 55)"}));
    EXPECT_EQ(s.panel->getDragTarget(), nullptr);
    CPoint nowhere(250, 180);
    EXPECT_FALSE(s.frame.onDrop(nullptr, nowhere));

    CViewContainer loose(CRect(0, 0, 100, 100));  // no frame: nothing
    EXPECT_FALSE(loose.onDrop(nullptr, inLow));
}

TEST(CViewContainerRouting, LookupsDeepAndShallow)
{
    Log log;
    CFrame frame(CRect(0, 0, 300, 200));
    auto* outer = new CViewContainer(CRect(10, 10, 210, 160));
    auto* inner = new CViewContainer(CRect(50, 50, 150, 150));
    auto* leaf = new RecordingView(CRect(0, 0, 20, 20), "leaf", &log);
    auto* plain = new RecordingView(CRect(0, 0, 30, 30), "plain", &log);
    frame.addView(outer);
    outer->addView(plain);
    outer->addView(inner);
    inner->addView(leaf);

    const CPoint onLeaf(65, 65);     // (55, 55) in outer, (5, 5) in inner
    const CPoint onInner(140, 140);  // inside inner, on none of its children
    const CPoint onPlain(15, 15);
    EXPECT_EQ(frame.getViewAt(onLeaf, false), outer);
    EXPECT_EQ(frame.getViewAt(onLeaf, true), leaf);
    // The point is (130, 130) in outer and (80, 80) in inner, past leaf's 20 pixels. The deep
    // lookup gives null there and not inner, so a container is not an answer for its own empty
    // area.
    EXPECT_EQ(frame.getViewAt(onInner, true), nullptr);
    EXPECT_EQ(outer->getViewAt(CPoint(140, 140), false), inner);
    EXPECT_EQ(frame.getViewAt(onPlain, true), plain);
    EXPECT_EQ(frame.getContainerAt(onLeaf, false), &frame);
    EXPECT_EQ(frame.getContainerAt(onLeaf, true), inner);
    EXPECT_EQ(frame.getContainerAt(onPlain, true), outer);

    CViewContainer loose(CRect(0, 0, 100, 100));
    EXPECT_EQ(loose.getContainerAt(onLeaf, true), nullptr);
    EXPECT_EQ(loose.getViewAt(onLeaf, true), nullptr);
}

TEST(CViewContainerRouting, FocusWalksForwardAndInReverse)
{
    Log log;
    CFrame frame(CRect(0, 0, 300, 200));
    auto* a = new RecordingView(CRect(0, 0, 10, 10), "a", &log);
    auto* nest = new CViewContainer(CRect(20, 0, 60, 40));
    auto* b = new RecordingView(CRect(0, 0, 10, 10), "b", &log);
    auto* c = new RecordingView(CRect(70, 0, 80, 10), "c", &log);
    a->setWantsFocus(true);
    b->setWantsFocus(true);
    c->setWantsFocus(true);
    frame.addView(a);
    frame.addView(nest);
    nest->addView(b);
    frame.addView(c);

    EXPECT_TRUE(frame.advanceNextFocusView(nullptr));
    EXPECT_EQ(frame.getFocusView(), a);
    // Each loss of focus leaves one line in the log: a loses it to b here, b loses it when the
    // walk runs out, and b again when it goes back to a.
    EXPECT_TRUE(frame.advanceNextFocusView(a));
    EXPECT_EQ(frame.getFocusView(), b);  // through the nested container
    // The walk starts from the view passed in, not from the one in focus: b has the focus here,
    // yet c is the start.
    EXPECT_FALSE(frame.advanceNextFocusView(c));  // nothing after the last: the focus goes
    EXPECT_EQ(frame.getFocusView(), nullptr);
    EXPECT_TRUE(frame.advanceNextFocusView(c, true));
    EXPECT_EQ(frame.getFocusView(), b);  // below c, top-most first
    // From inside the nested container: it has nothing before b, so the frame goes on from
    // the container.
    EXPECT_TRUE(frame.advanceNextFocusView(b, true));
    EXPECT_EQ(frame.getFocusView(), a);
    // Asked directly, nest does not go on to the frame, and the focus stays on a, as no second "a
    // looseFocus" follows in the log.
    EXPECT_FALSE(nest->advanceNextFocusView(b, true));
    // The frame never calls takeFocus; the old focus view is told it lost it.
    EXPECT_EQ(log, (Log{"a looseFocus", "b looseFocus", "b looseFocus"}));
}

TEST(CViewContainerRouting, ModifierClicksReachTheListenerFirst)
{
    struct Case {
        Merra::CButtonState buttons;
        int32_t listenerAnswer;
        Merra::CMouseEventResult result;
        Log expected;
    };
    // A listener answer of 1 ends the click before the control sees it, and 0 lets it through. The
    // last mask does not go to the listener, so its answer of 1 has no effect.
    const Case cases[] = {
        {0x22, 1, Merra::kMouseEventHandled, {"modifierClicked"}},
        {0x12, 1, Merra::kMouseEventHandled, {"modifierClicked"}},
        {0x22, 0, Merra::kMouseEventHandled, {"modifierClicked", "control down (5, 5)"}},
        {0x402, 1, Merra::kMouseEventHandled, {"control down (5, 5)"}},
    };
    for (const Case& c : cases) {
        Log log;
        viewtree::RecordingListener listener(&log);
        listener.modifierAnswer = c.listenerAnswer;
        // A panel's routing: the frame would turn control with left into the middle button.
        CFrame frame(CRect(0, 0, 100, 100));
        auto* panel = new CViewContainer(CRect(0, 0, 100, 100));
        frame.addView(panel);
        auto* control = new viewtree::TestControl(CRect(0, 0, 20, 20), &listener, &log);
        panel->addView(control);
        CPoint p(5, 5);
        EXPECT_EQ(panel->onMouseDown(p, c.buttons), c.result) << c.buttons;
        EXPECT_EQ(log, c.expected) << c.buttons;
        // The control is the target just where it received the press itself: the third case, where
        // the listener answered 0, and the fourth, where it was not asked.
        EXPECT_EQ(panel->getMouseDownView() == control, c.listenerAnswer == 0 || c.buttons == 0x402) << c.buttons;
    }
}

TEST(CViewContainerRouting, NotifyAsksTheChildrenBeforeItsOwnHandlers)
{
    static const char* const kQuestion = "question";
    Scene s;
    EXPECT_EQ(s.panel->notify(nullptr, Merra::kMsgCheckIfViewContainer), 1);
    EXPECT_EQ(s.low->notify(nullptr, Merra::kMsgCheckIfViewContainer), 0);
    s.panel->setHandler(kQuestion, [](Merra::CBaseObject*, const char*) { return Merra::CMessageResult(7); });
    EXPECT_EQ(s.panel->notify(nullptr, kQuestion), 7);
    s.high->setHandler(kQuestion, [](Merra::CBaseObject*, const char*) { return Merra::CMessageResult(2); });
    EXPECT_EQ(s.panel->notify(nullptr, kQuestion), 2);
    // With both children answering, the kMessageNotified from low prevails over the 2 from high.
    s.low->setHandler(kQuestion, [](Merra::CBaseObject*, const char*) { return Merra::kMessageNotified; });
    EXPECT_EQ(s.panel->notify(nullptr, kQuestion), 1);

    // Visibility changes tell every container on the way.
    int told = 0;
    auto* nested = new CViewContainer(CRect(0, 0, 10, 10));
    s.panel->addView(nested);
    nested->setHandler(Merra::kContainerVisibilityChanged, [&](Merra::CBaseObject* sender, const char*) {
        // The sender tells the two messages apart: 1 for nested's own and 100 for one from another
        // sender, so 101 means exactly one of each.
        told += sender == nested ? 1 : 100;
        return Merra::kMessageUnknown;
    });
    s.panel->setVisible(false);
    EXPECT_FALSE(s.low->isVisible());
    EXPECT_FALSE(nested->isVisible());
    EXPECT_EQ(told, 101);  // its own message, then the panel's reaching it
}

TEST(CViewContainerRouting, ChildListEdges)
{
    Scene s;
    CView stranger;
    EXPECT_FALSE(s.panel->removeView(&stranger, false));
    EXPECT_EQ(s.panel->getNbViews(), 2);
    EXPECT_TRUE(s.low->isAttached());
    EXPECT_FALSE(s.panel->addView(s.low));  // attached already
    EXPECT_FALSE(s.panel->addView(nullptr));
    EXPECT_EQ(s.panel->getView(2), nullptr);
    EXPECT_EQ(s.panel->getView(-1), nullptr);

    auto* before = new CView(CRect(0, 0, 5, 5));
    // addViewBefore puts the view in the list without attaching it, unlike addView; the caller has
    // to call attached before the view knows its frame.
    EXPECT_TRUE(s.panel->addViewBefore(before, s.high));
    EXPECT_EQ(s.panel->getView(1), before);
    EXPECT_FALSE(before->isAttached());
    before->attached(s.panel);
    EXPECT_EQ(before->getFrame(), &s.frame);

    auto* added = new CView(CRect(0, 0, 5, 5));
    EXPECT_TRUE(s.panel->addViewWithArea(added, CRect(1, 1, 2, 2), false));
    EXPECT_TRUE(added->isAttached());
    EXPECT_FALSE(added->getMouseEnabled());

    // An invalidation outside the panel goes nowhere; one inside arrives in frame coordinates.
    Merra::CHeadlessFrame* window = editortest::headless(s.frame);
    window->clearInvalidatedRects();
    s.panel->invalidRect(CRect(150, 0, 160, 10));
    EXPECT_TRUE(window->getInvalidatedRects().empty());
    // The rectangle is in the panel's coordinates. Cut to the panel's 100 by 100 it is (90, 90) to
    // (100, 100), and adding the origin (100, 50) gives (190, 140) to (200, 150). low's own 40 by
    // 40 size does not limit it.
    s.low->invalidRect(CRect(90, 90, 120, 120));
    ASSERT_EQ(window->getInvalidatedRects().size(), 1u);
    const CRect& r = window->getInvalidatedRects()[0];
    EXPECT_EQ(r.left, 190);
    EXPECT_EQ(r.top, 140);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 150);
}

// Every routing pointer goes with the child it names, so later events touch no freed view.
TEST(CViewContainerRouting, MovesAfterRemovalsTouchNoReleasedChild)
{
    // Path 0 removes all children at once, path 1 defers the removal to the next drawing, and path
    // 2 detaches the child first and removes it after.
    for (int path = 0; path < 3; ++path) {
        Scene s;
        CPoint inHigh(155, 105);
        s.frame.onMouseDown(inHigh, Merra::kLButton);
        s.frame.onMouseMoved(inHigh, Merra::kLButton);
        s.frame.onDragEnter(nullptr, inHigh);
        // Without all three pointers on high, the checks after the removal would pass for nothing.
        ASSERT_EQ(s.panel->getMouseDownView(), s.high);
        ASSERT_EQ(s.panel->getMouseOverView(), s.high);
        ASSERT_EQ(s.panel->getDragTarget(), s.high);
        if (path == 0) {
            s.panel->removeAll(true);
        } else if (path == 1) {
            s.panel->removeViewDeferred(s.high, true);
            s.panel->removeViewDeferred(s.high, true);  // the second finds no child
            EXPECT_EQ(s.panel->getNbViews(), 2);
            drawOnce(s.frame);
            EXPECT_EQ(s.panel->getNbViews(), 1);
        } else {
            s.high->removed(s.panel);  // detached by hand: the panel forgets it at once
            EXPECT_EQ(s.panel->getMouseDownView(), nullptr);
            EXPECT_EQ(s.panel->getMouseOverView(), nullptr);
            EXPECT_EQ(s.panel->getDragTarget(), nullptr);
            s.panel->removeView(s.high, true);
        }
        EXPECT_EQ(s.panel->getMouseDownView(), nullptr) << path;
        EXPECT_EQ(s.panel->getMouseOverView(), nullptr) << path;
        EXPECT_EQ(s.panel->getDragTarget(), nullptr) << path;
        // The removal may itself write lines for high, so the log starts empty again; from here a
        // line beginning with "high" means that a released view was called.
        s.log.clear();
        s.frame.onMouseMoved(inHigh, 0);
        s.frame.onMouseUp(inHigh, 0);
        s.frame.onDragMove(nullptr, inHigh);
        s.frame.onDragLeave(nullptr, inHigh);
        for (const std::string& line : s.log)
            EXPECT_EQ(line.rfind("high", 0), std::string::npos) << line;
    }
}

}  // namespace
