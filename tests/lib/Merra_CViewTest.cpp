// Views on their own and in a frame: flags, hit tests, redraw queueing, attach and detach,
// attributes, messages and the pop-up menu.
#include "lib/Merra_CView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/CKeyCode.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDirtyRectHelper.h"
#include "lib/Merra_CFrame.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

using Merra::CFrame;
using Merra::CPoint;
using Merra::CRect;
using Merra::CView;
using Merra::CViewContainer;

namespace {

// The four-character ids the data browser stores its cell under.
constexpr uint32_t kRowId = 0x726F7720;  // "row "
constexpr uint32_t kColId = 0x636F6C20;  // "col "
// No test stores a value under this id, so looking it up has to fail.
constexpr uint32_t kNoneId = 0x6E6F6E65;

// The comparison is exact, without a tolerance. That works because the rectangles compared here
// have whole-number coordinates.
bool sameRect(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Keeps the distance each onWheel call receives, so a test that goes in through onWheelAxis can
// see what the view passed on. The true it returns shows up as the result of onWheelAxis, where a
// plain CView gives false.
class WheelProbe : public CView {
public:
    bool onWheel(const CPoint&, float distance, const Merra::CButtonState&) override
    {
        seen.push_back(distance);
        return true;
    }
    std::vector<float> seen;
};

// A custom option menu that records what the view asks of it instead of opening.
class MenuProbe final : public Merra::CCustomOptionMenu {
public:
    // The log is borrowed, so it must outlive the menu. The test declares it before the frame,
    // which makes it the last of the two to be destroyed.
    explicit MenuProbe(std::vector<std::string>* log) : CCustomOptionMenu(CRect(), nullptr, nullptr, nullptr, 0), log_(log) {}
    void setFrame(CFrame* frame) override
    {
        // The base class runs here because the test later reads the frame back with getFrame().
        // The other two overrides only record the call, so no size is applied and no menu opens.
        CCustomOptionMenu::setFrame(frame);
        log_->push_back("setFrame");
    }
    void setViewSize(const CRect& rect, bool invalidate) override
    {
        log_->push_back("setViewSize " + std::to_string(int(rect.left)) + "," + std::to_string(int(rect.top)) + "," +
                        std::to_string(int(rect.getWidth())) + "," + std::to_string(int(rect.getHeight())) +
                        (invalidate ? " invalidate" : ""));
    }
    bool popup() override
    {
        log_->push_back("popup");
        return true;
    }

private:
    std::vector<std::string>* log_;
};

TEST(CView, AFreshViewAndItsHitTestEdges)
{
    CView view(CRect(10, 10, 50, 30));
    EXPECT_FALSE(view.isDirty());
    EXPECT_TRUE(view.getMouseEnabled());
    EXPECT_TRUE(view.getWheelEnabled());
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.getEnabled());
    EXPECT_FALSE(view.getTransparency());
    EXPECT_FALSE(view.getWantsFocus());
    EXPECT_FALSE(view.isAttached());
    EXPECT_EQ(view.getTag(), 0);
    EXPECT_EQ(view.getReferenceCount(), 1);
    EXPECT_STREQ(view.getClassName(), "CView");
    EXPECT_TRUE(view.isTypeOf("CView"));
    EXPECT_FALSE(view.isTypeOf("CViewContainer"));

    // The two checks differ on the right and bottom edges: hitTest still accepts a point there,
    // while pointInside does not. For the view from 10 to 50 across, x = 50 is a hit but not
    // inside, and x = 50.5 is neither.
    const struct {
        CPoint p;
        bool hit;
        bool inside;
    } cases[] = {
        {CPoint(50, 20), true, false},  // right edge
        {CPoint(30, 30), true, false},  // bottom edge
        {CPoint(10, 10), true, true},
        {CPoint(50.5, 20), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view.hitTest(c.p, 0), c.hit) << c.p.x << "," << c.p.y;
        EXPECT_EQ(view.getMouseableArea().pointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
    }

    // Moving the view leaves the mouseable area behind until it is set.
    view.setViewSize(CRect(100, 100, 140, 120));
    // (20, 20) lies in the old area and (120, 110) in the new one, so hitTest goes by the
    // mouseable area and not by the view's size.
    EXPECT_TRUE(view.hitTest(CPoint(20, 20), 0));
    EXPECT_FALSE(view.hitTest(CPoint(120, 110), 0));
    view.setMouseableArea(view.getViewSize());
    EXPECT_TRUE(view.hitTest(CPoint(120, 110), 0));

    // The view now covers 100 to 140 by 100 to 120. The first rectangle shares just the corner
    // (140, 120) with it; the second starts one unit past the right edge.
    EXPECT_TRUE(view.checkUpdate(CRect(140, 120, 200, 200)));  // touching counts
    EXPECT_FALSE(view.checkUpdate(CRect(141, 100, 200, 200)));
}

TEST(CView, WheelAxisZeroNegatesTheDistance)
{
    WheelProbe view;
    EXPECT_TRUE(view.onWheelAxis(CPoint(), 0, 1.5f, 0));
    EXPECT_TRUE(view.onWheelAxis(CPoint(), 1, 1.5f, 0));
    EXPECT_EQ(view.seen, (std::vector<float>{-1.5f, 1.5f}));
    CView plain;
    EXPECT_FALSE(plain.onWheelAxis(CPoint(), 1, 1.0f, 0));
    Merra::CKeyCode key;
    // A view that does nothing with a key answers -1, not the false it gives for an unused wheel
    // event.
    EXPECT_EQ(plain.onKeyDown(key), -1);
    EXPECT_EQ(plain.onKeyUp(key), -1);
}

TEST(CView, RedrawsAreQueuedInFrameCoordinatesOnlyWithAFrame)
{
    CView loose(CRect(0, 0, 10, 10));
    loose.setDirty(true);
    EXPECT_TRUE(loose.isDirty());
    // Starts out non-empty, so the check shows that a view without a frame overwrites it with an
    // empty rectangle.
    CRect visible(1, 1, 1, 1);
    EXPECT_TRUE(sameRect(loose.getVisibleSize(visible), CRect()));

    CFrame frame(CRect(0, 0, 300, 200));
    // The test never deletes the panel or the view: the container a view is added to takes over
    // its reference.
    auto* panel = new CViewContainer(CRect(100, 50, 200, 150));
    frame.addView(panel);
    auto* view = new CView(CRect(10, 20, 60, 40));
    panel->addView(view);
    // Painting empties the queue and clears the frame's dirty flag, so the counts below start from
    // zero.
    editortest::paintOnce(frame);
    const Merra::CDirtyRectHelper& queued = frame.getDirtyRects();
    ASSERT_EQ(queued.getCount(), 0);
    ASSERT_FALSE(frame.isDirty());

    view->setVisible(true);  // unchanged, still queued
    ASSERT_EQ(queued.getCount(), 1);
    // The view's rectangle is relative to its parent, so the panel's origin (100, 50) is added:
    // 10, 20, 60, 40 becomes 110, 70, 160, 90.
    EXPECT_TRUE(sameRect(queued.getRect(0), CRect(110, 70, 160, 90)));
    view->setDirty(true);  // an equal rectangle is dropped
    view->setDirty(false);
    EXPECT_EQ(queued.getCount(), 1);

    // Clipped by the panel: only the part it shows is queued.
    editortest::paintOnce(frame);
    view->setViewSize(CRect(80, 90, 130, 130));
    // A resize queues the old area as well as the new one, or the old picture would stay on
    // screen. The new area is 180, 140, 230, 180 in the frame and is cut off where the panel ends,
    // at 200, 150.
    ASSERT_EQ(queued.getCount(), 2);
    EXPECT_TRUE(sameRect(queued.getRect(0), CRect(110, 70, 160, 90)));  // old area
    EXPECT_TRUE(sameRect(queued.getRect(1), CRect(180, 140, 200, 150)));
    editortest::paintOnce(frame);
    // With false as the second argument neither the old nor the new area is queued.
    view->setViewSize(CRect(0, 0, 5, 5), false);
    EXPECT_EQ(queued.getCount(), 0);

    // Beyond the queue's limit the frame redraws everything.
    for (int i = 0; i < 600; ++i)
        frame.addDirtyRect(CRect(i, 0, i + 0.5, 1));
    // Each of the 600 rectangles has a different left edge, so none is dropped as equal to an
    // earlier one. The count stops at the limit and the frame's own dirty flag takes over.
    EXPECT_EQ(queued.getCount(), CFrame::kMaxDirtyRects);
    EXPECT_TRUE(frame.isDirty());
}

TEST(CView, VisibilityInTheHierarchyAndConversions)
{
    CFrame frame(CRect(0, 0, 300, 200));
    auto* panel = new CViewContainer(CRect(100, 50, 200, 150));
    frame.addView(panel);
    auto* inside = new CView(CRect(10, 20, 30, 40));
    // Starts at x = 150 in a panel that is 100 wide, so nothing of it can show. Its own visible
    // flag stays true all the same.
    auto* outside = new CView(CRect(150, 0, 170, 20));
    panel->addView(inside);
    panel->addView(outside);
    EXPECT_TRUE(inside->isVisibleInHierarchy());
    EXPECT_FALSE(outside->isVisibleInHierarchy());
    EXPECT_TRUE(outside->isVisible());
    panel->setVisible(false);
    EXPECT_FALSE(inside->isVisibleInHierarchy());
    panel->setVisible(true);

    // Local means the parent's coordinates, not the view's: only the panel's origin is subtracted,
    // giving 115 - 100 = 15 and 75 - 50 = 25. The view's own corner (10, 20) plays no part.
    CPoint p(115, 75);
    inside->frameToLocal(p);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 25);
    inside->localToFrame(p);
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 75);

    // The frame keeps the location and buttons of the last event.
    CPoint corner(130, 90);  // (30, 40) in the panel: on inside's corner
    frame.onMouseMoved(corner, 0);
    EXPECT_TRUE(inside->isMouseOver());
    CPoint beside(131, 90);
    frame.onMouseMoved(beside, Merra::kRButton | Merra::kShift);
    EXPECT_FALSE(inside->isMouseOver());
    // The button state does not depend on the pointer being over the view. A modifier key alone,
    // as in the next event, does not count as a button.
    EXPECT_TRUE(inside->isMouseButtonDown());
    frame.onMouseMoved(beside, Merra::kShift);
    EXPECT_FALSE(inside->isMouseButtonDown());
    CView loose;
    // Without a frame there is no last event to ask about, so the answers are false and no
    // buttons.
    EXPECT_FALSE(loose.isMouseOver());
    EXPECT_EQ(loose.getMouseButtons(), 0);

    // The rectangle is converted in place and is read as lying in the parent's coordinates. Adding
    // the panel's origin turns 1, 2, 3, 4 into 101, 52, 103, 54.
    CRect rect(1, 2, 3, 4);
    Merra::convertRectToAncestor(&frame, inside, rect);
    EXPECT_TRUE(sameRect(rect, CRect(101, 52, 103, 54)));
    Merra::convertRectToAncestor(panel, inside, rect);  // the parent is the ancestor
    EXPECT_TRUE(sameRect(rect, CRect(101, 52, 103, 54)));
    CRect up(0, 0, 1, 1);
    Merra::convertRectToAncestor(&loose, inside, up);  // not on the way: to the top
    EXPECT_TRUE(sameRect(up, CRect(100, 50, 101, 51)));
}

TEST(CView, AttachAndDetachCountTheFrame)
{
    CFrame frame(CRect(0, 0, 100, 100));
    EXPECT_EQ(frame.getFrame(), &frame);
    // A counted reference to itself would read 2 here and keep the frame's count from ever
    // reaching zero.
    EXPECT_EQ(frame.getReferenceCount(), 1);  // its own frame, uncounted
    CViewContainer other(CRect(0, 0, 10, 10));

    CView view(CRect(0, 0, 10, 10));
    view.remember();  // the stack owns the object; the container may drop its share
    EXPECT_TRUE(view.attached(&frame));
    // A view has one parent at a time. The refused call changes nothing: the parent is still the
    // frame.
    EXPECT_FALSE(view.attached(&other));
    EXPECT_EQ(view.getParentView(), &frame);
    EXPECT_EQ(view.getFrame(), &frame);
    // An attached view holds a reference to its frame, and removed() gives it back, as the last
    // line checks.
    EXPECT_EQ(frame.getReferenceCount(), 2);

    // The view takes the focus first, so that removal has something to clear; otherwise the frame
    // would go on pointing at a view it no longer holds.
    frame.setFocusView(&view);
    EXPECT_TRUE(view.removed(&frame));
    // Removing twice is refused, so the frame's count is not lowered a second time.
    EXPECT_FALSE(view.removed(&frame));
    EXPECT_EQ(frame.getFocusView(), nullptr);
    EXPECT_EQ(view.getFrame(), nullptr);
    EXPECT_EQ(view.getParentView(), nullptr);
    EXPECT_EQ(frame.getReferenceCount(), 1);
}

TEST(CView, ACopyIsDetachedVisibleAndEnabledWithItsOwnAttributes)
{
    CFrame frame(CRect(0, 0, 100, 100));
    auto* view = new CView(CRect(1, 2, 3, 4));
    frame.addView(view);
    // Both flags are switched off to show that a copy does not take them over. The tag, the focus
    // wish and the mouseable area set below do carry over.
    view->setVisible(false);
    view->setEnabled(false);
    view->setTag(9);
    view->setWantsFocus(true);
    view->setMouseableArea(CRect(0, 0, 50, 50));
    const uint32_t row = kRowId;
    const int32_t value = 1234;
    ASSERT_TRUE(view->setAttribute(row, 4, &value));

    CView* copy = view->newCopy();
    EXPECT_TRUE(copy->isVisible());
    EXPECT_TRUE(copy->getEnabled());
    EXPECT_FALSE(copy->isAttached());
    EXPECT_FALSE(copy->isDirty());
    EXPECT_EQ(copy->getFrame(), nullptr);
    EXPECT_EQ(copy->getTag(), 9);
    EXPECT_TRUE(copy->getWantsFocus());
    EXPECT_TRUE(sameRect(copy->getMouseableArea(), CRect(0, 0, 50, 50)));
    EXPECT_EQ(copy->getReferenceCount(), 1);

    // The original changes after the copy was made. The copy still reads 1234, so the two do not
    // share the attribute's storage.
    const int32_t changed = 99;
    ASSERT_TRUE(view->setAttribute(row, 4, &changed));
    int32_t read = 0;
    int32_t size = 0;
    ASSERT_TRUE(copy->getAttribute(row, 4, &read, size));
    EXPECT_EQ(read, 1234);
    EXPECT_EQ(size, 4);
    // newCopy() hands over the copy's single reference, so the test has to release it.
    copy->forget();
}

TEST(CView, Attributes)
{
    CView view;
    const char eight[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    ASSERT_TRUE(view.setAttribute(kColId, 8, eight));
    char buffer[16] = {};
    // Starts at -1, a size no successful read here gives, so a refused read can be seen to leave
    // it alone.
    int32_t size = -1;
    EXPECT_FALSE(view.getAttribute(kColId, 7, buffer, size));  // one byte too small
    EXPECT_EQ(size, -1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(view.getAttribute(kNoneId, 16, buffer, size));
    ASSERT_TRUE(view.getAttribute(kColId, 8, buffer, size));
    EXPECT_EQ(size, 8);
    EXPECT_EQ(std::memcmp(buffer, eight, 8), 0);

    // A smaller value reads back at its own size; a larger one grows the storage.
    ASSERT_TRUE(view.setAttribute(kColId, 3, "XYZ"));
    ASSERT_TRUE(view.getAttribute(kColId, 16, buffer, size));
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::memcmp(buffer, "XYZ", 3), 0);
    const char twelve[12] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B'};
    ASSERT_TRUE(view.setAttribute(kColId, 12, twelve));
    ASSERT_TRUE(view.getAttribute(kColId, 16, buffer, size));
    EXPECT_EQ(size, 12);
    EXPECT_EQ(std::memcmp(buffer, twelve, 12), 0);
    ASSERT_TRUE(view.setAttribute(kColId, 0, nullptr));  // not larger, not positive: kept
    ASSERT_TRUE(view.getAttribute(kColId, 16, buffer, size));
    EXPECT_EQ(size, 12);
}

TEST(CView, MessagesAreKnownByAddress)
{
    static const char* const kPing = "ping";
    // Holds the same characters at another address. A handler is found by the pointer it was set
    // under, so notifying with this text finds none.
    const std::string sameText = "ping";
    CView view;
    Merra::CBaseObject* seenSender = nullptr;
    EXPECT_EQ(view.notify(nullptr, kPing), Merra::kMessageUnknown);  // empty table
    view.setHandler(kPing, [&](Merra::CBaseObject* sender, const char*) {
        seenSender = sender;
        return Merra::CMessageResult(5);
    });
    CView sender;
    EXPECT_EQ(view.notify(&sender, kPing), 5);
    EXPECT_EQ(seenSender, &sender);
    EXPECT_EQ(view.notify(&sender, sameText.c_str()), Merra::kMessageUnknown);
    // A second handler for the same message replaces the first.
    view.setHandler(kPing, [](Merra::CBaseObject*, const char*) { return Merra::kMessageNotified; });
    EXPECT_EQ(view.notify(&sender, kPing), Merra::kMessageNotified);

    EXPECT_EQ(view.notifyFrame(&sender, kPing), Merra::kMessageUnknown);  // no frame
    CFrame frame(CRect(0, 0, 10, 10));
    frame.setHandler(kPing, [](Merra::CBaseObject*, const char*) { return Merra::CMessageResult(3); });
    auto* child = new CView;
    frame.addView(child);
    // The child has no handler of its own; the 3 comes from the frame's.
    EXPECT_EQ(child->notifyFrame(&sender, kPing), 3);
}

TEST(CView, PopupOpensTheMenuAtTheFramePointAndReleasesItWithTheView)
{
    std::vector<std::string> log;
    CFrame frame(CRect(0, 0, 300, 200));
    auto* panel = new CViewContainer(CRect(100, 50, 200, 150));
    frame.addView(panel);
    auto* view = new CView(CRect(0, 0, 50, 50));
    panel->addView(view);

    CPoint p(10, 20);
    view->popupContextMenu(p);  // no menu: nothing
    EXPECT_EQ(p.x, 10);

    auto* menu = new MenuProbe(&log);
    menu->remember();  // the test's own reference
    view->setContextMenu(menu);
    // The point is converted in place from the panel's to the frame's coordinates: 10 + 100 and 20
    // + 50. The menu gets its frame first, then an empty rectangle at that point, and opens last.
    view->popupContextMenu(p);
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 70);
    EXPECT_EQ(menu->getFrame(), &frame);
    EXPECT_EQ(log, (std::vector<std::string>{"setFrame", "setViewSize 110,70,0,0 invalidate", "popup"}));

    log.clear();
    panel->removeView(view, true);
    // setContextMenu() took over the reference from construction, and the view dropped it when it
    // was removed. What is left is the one the test added, which is why the menu can still be
    // asked for its count.
    EXPECT_EQ(menu->getReferenceCount(), 1);
    menu->forget();
}

}  // namespace
