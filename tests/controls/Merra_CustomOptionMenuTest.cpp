// The custom option menu and its pop-up views: wheel stepping through the sub-menu path, class
// identity and sub-menu copies; then, in a frame without a window, the pop-up's columns and
// placement, scrolling and its arrows on pixels, the choice on release with its guard, outside
// clicks, the sub-view cache, delayed sub-menus handed from the timer thread to the GUI loop and
// the forced close.
#include "Controls/Merra_CustomOptionMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CORE/TickCount.h"
#include "Controls/Merra_MenuView.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_IFrame.h"
#include "lib/Merra_CTimerObject.h"
#include "platform/gui/window/WindowSystem.h"
#include "support/DisplayCanvas.h"
#include "support/FakeGuiTick.h"
#include "support/TimerStepper.h"
#include "support/ViewTreeFixtures.h"

using Merra::CCustomOptionMenu;
using Merra::CMenuContainer;
using Merra::CMenuItem;
using Merra::CPoint;
using Merra::CRect;
using Merra::MenuView;

namespace {

using Log = std::vector<std::string>;

// True only while the timer table holds an entry for the object that is not yet marked dead. A
// dead entry can still be in the table, so finding the object alone proves nothing. The delayed
// sub-menu test polls this to learn that the timer has done its work.
bool hasLiveTimer(const Merra::CTimerObject* object)
{
    for (const Merra::TimerEntry& entry : Merra::getTimerEntries())
        if (entry.object == object && !entry.dead)
            return true;
    return false;
}

// Makes a menu without frame or listener. The caller owns the reference and has to end it with
// forget(). Null leaves the menu empty, for tests that fill it by path.
CCustomOptionMenu* makeCustomMenu(const char* entries)
{
    auto* menu = new CCustomOptionMenu(CRect(0, 0, 80, 20), nullptr, nullptr, nullptr, 0);
    if (entries)
        menu->addEntriesFromString(entries);
    return menu;
}

TEST(CCustomOptionMenu, WheelStepsClampsAndSkipsDisabledEntriesWithWrap)
{
    // The menu is reference counted, so the smart pointer's deleter calls forget() instead of
    // delete.
    std::unique_ptr<CCustomOptionMenu, void (*)(CCustomOptionMenu*)> menu(
        makeCustomMenu("A|B|C"), [](CCustomOptionMenu* m) { m->forget(); });
    menu->setCurrent(0, false);
    // A wheel turn up on the first entry is clamped at 0, yet it still counts as handled. Turning
    // down by 1 then moves from 0 to 1.
    EXPECT_TRUE(menu->onWheel(CPoint(), 1.0f, 0));
    EXPECT_EQ(menu->getCurrentIndex(false), 0);
    menu->onWheel(CPoint(), -1.0f, 0);
    EXPECT_EQ(menu->getCurrentIndex(false), 1);

    menu->getEntry(2)->setEnabled(false);
    menu->onWheel(CPoint(), -1.0f, 0);  // 2 is disabled: 3 wraps to 0
    EXPECT_EQ(menu->getCurrentIndex(false), 0);

    menu->getEntry(1)->setEnabled(false);
    menu->onWheel(CPoint(), -1.0f, 0);  // 1 disabled, 2 disabled, wraps to 0
    EXPECT_EQ(menu->getCurrentIndex(false), 0);

    menu->setWheelEnabled(false);
    menu->getEntry(1)->setEnabled(true);
    // Entry 1 is enabled again first, so a step would be possible. The index staying at 0
    // therefore comes from the wheel switch alone, and the event is still reported as handled.
    EXPECT_TRUE(menu->onWheel(CPoint(), -1.0f, 0));
    EXPECT_EQ(menu->getCurrentIndex(false), 0);
}

TEST(CCustomOptionMenu, WheelInASubMenuPathNotifiesTheInnerMenuFirstWithItsItem)
{
    Log log;
    viewtree::Log listenerLog;
    viewtree::RecordingListener listener(&listenerLog);
    CCustomOptionMenu* top = makeCustomMenu("A");
    top->setTag(7);
    top->setListener(&listener);
    top->setSelectCallback([&log](CMenuItem* item) { log.push_back(std::string("top ") + item->getTitle()); });
    // The sub-menu takes its tag and item handler from the top menu when it is created, which is
    // why the tag is set before this call.
    auto* sub = static_cast<CCustomOptionMenu*>(top->createSubMenu(nullptr));
    EXPECT_EQ(sub->getTag(), 7);
    EXPECT_EQ(sub->getItemHandler(), top->getItemHandler());
    sub->addEntriesFromString("x|y");
    // The sub-menu gets a callback of its own, so that the log can tell which menu was notified
    // and in what order.
    sub->setSelectCallback([&log](CMenuItem* item) { log.push_back(std::string("sub ") + item->getTitle()); });
    top->addEntrySubMenu(sub, "S");
    // The entry keeps its own reference to the sub-menu, so the test can give up its own here and
    // go on using the pointer for as long as the top menu lives.
    sub->forget();
    // Makes S current in the top menu and x current in the sub-menu. The path of current entries
    // then leads into the sub-menu, and the wheel acts at its end: the inner index goes from 0 to
    // 1 while the top one stays on S.
    top->setCurrent(1, true);
    sub->setCurrent(0, true);

    top->onWheel(CPoint(), -1.0f, 0);
    EXPECT_EQ(sub->getCurrentIndex(false), 1);
    EXPECT_EQ(top->getCurrentIndex(false), 1);
    // Both callbacks receive the inner item y; the top menu does not report its own entry S.
    EXPECT_EQ(log, (Log{"sub y", "top y"}));
    EXPECT_EQ(listenerLog, (viewtree::Log{"valueChanged"}));  // only the top menu has a listener

    EXPECT_STREQ(top->getClassName(), "COptionMenu");
    EXPECT_TRUE(top->isTypeOf("CParamDisplay"));
    // A copy is a custom menu again, with the handler and the callback; still named as the
    // option menu.
    Merra::CView* copy = top->newCopy();
    auto* custom = dynamic_cast<CCustomOptionMenu*>(copy);
    ASSERT_NE(custom, nullptr);
    EXPECT_STREQ(custom->getClassName(), "COptionMenu");
    EXPECT_EQ(custom->getItemHandler(), top->getItemHandler());
    EXPECT_TRUE(bool(custom->getSelectCallback()));
    copy->forget();
    top->forget();
}

TEST(CCustomOptionMenu, PathEntriesMakeCustomSubMenusSharingTheCallback)
{
    Log log;
    CCustomOptionMenu* top = makeCustomMenu(nullptr);
    top->setSelectCallback([&log](CMenuItem* item) { log.push_back(item->getTitle()); });
    top->enablePathEntries();
    // Here the bar separates the levels of a path, not neighbouring entries as in
    // addEntriesFromString. Group becomes entry 0 of the top menu and Leaf entry 0 of the sub-menu
    // made for it.
    top->addEntryByPath("Group|Leaf");
    auto* sub = dynamic_cast<CCustomOptionMenu*>(top->getEntry(0)->getSubmenu());
    ASSERT_NE(sub, nullptr);
    // Chooses directly on the sub-menu without a pop-up. No callback was set on it by the test, so
    // the log entry shows that the one given to the top menu serves it too.
    sub->choose(0, nullptr);
    EXPECT_EQ(log, (Log{"Leaf"}));
    top->forget();
}

// A frame without a window at a fixed tick.
class MenuPopup : public testing::Test {
protected:
    // The tick source and the frame factory are installed before the frame is built, so that the
    // frame never needs a real window. Time stands still at 100000 unless a test moves fakeTick,
    // which makes the release guard exact to test.
    void SetUp() override
    {
        guitest::fakeTick = 100000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 400, 300), &parent);
    }
    void TearDown() override
    {
        // The frame goes first, while the factory and tick source are still in place. It takes its
        // menus with it, and these refer to the listener and the chosen list; left to the
        // destructor, those members would die before the frame, being declared after it.
        frame.reset();
        Merra::installPlatformFrameFactory(nullptr);
        Merra::installTickCountSource(nullptr);
    }
    // The frame owns the menu once it is added, so tests using this helper do not call forget() on
    // it. Each choice appends the item's title to chosen.
    CCustomOptionMenu* addMenu(const char* entries, const CRect& rect = CRect(20, 20, 120, 40))
    {
        auto* menu = new CCustomOptionMenu(rect, frame.get(), &listener, nullptr, 0);
        menu->addEntriesFromString(entries);
        menu->setSelectCallback([this](CMenuItem* item) { chosen.push_back(item->getTitle()); });
        frame->addView(menu);
        return menu;
    }
    // A view in a container of its own, for layout checks; released with the container.
    MenuView* layOut(CCustomOptionMenu* menu, const CPoint& at, MenuView* parentView = nullptr)
    {
        // All views laid out in one test share a single container that covers the frame, made on
        // first use. The menu itself need not be in the frame.
        if (!scratch) {
            scratch = new CMenuContainer(frame->getViewSize(), frame.get());
            frame->addView(scratch);
        }
        auto* view = new MenuView(scratch, menu, menu->getItemHandler(), nullptr, parentView, at);
        scratch->addView(view);
        return view;
    }
    // Relies on the container holding the top pop-up as view 0, with sub-views after it. Gives
    // null when nothing is open. The pointer is valid only until the pop-up closes, so it has to
    // be fetched again after each popup().
    MenuView* topView(CCustomOptionMenu* menu) const
    {
        CMenuContainer* container = menu->getOpenContainer();
        return container ? static_cast<MenuView*>(container->getView(0)) : nullptr;
    }
    // Looks only in the first column, and position counts separators and titles as well as plain
    // entries. The records are in frame coordinates, so the result can be passed straight to the
    // frame's mouse methods.
    static CPoint entryCentre(MenuView* view, int32_t position)
    {
        const CRect& r = view->getColumns()[0].items[size_t(position)]->rect;
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The point is taken by value, so temporaries can be passed and the caller's point stays
    // unchanged whatever the frame does with its copy.
    void press(CPoint where)
    {
        frame->onMouseDown(where, Merra::kLButton);
    }
    void release(CPoint where) { frame->onMouseUp(where, 0); }

    int parent = 0;
    std::unique_ptr<Merra::CFrame> frame;
    // Owned by the frame after addView, so it is not released here.
    CMenuContainer* scratch = nullptr;
    viewtree::Log log;
    viewtree::RecordingListener listener{&log};
    Log chosen;
};

TEST_F(MenuPopup, ColumnsByEntriesPerColumnAndColumnBreaks)
{
    std::string entries;
    for (int i = 0; i < 25; ++i)
        entries += (i ? "|e" : "e") + std::to_string(i);
    CCustomOptionMenu* menu = makeCustomMenu(entries.c_str());
    struct Row {
        int32_t perColumn;
        bool columnBreak;
        std::vector<size_t> sizes;
    };
    // With 25 entries, 10 per column gives 10, 10 and 5, while 0 and -1 both give one column. In
    // the last row the break is inserted at index 4 and counts as the final item of its column:
    // four entries plus the break make 5, and the other 21 follow.
    const Row rows[] = {{10, false, {10, 10, 5}}, {0, false, {25}}, {-1, false, {25}}, {0, true, {5, 21}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.perColumn) + (row.columnBreak ? " with a break" : ""));
        // The break stays in the menu after this pass, so the row that needs it has to come last.
        // It is removed before the geometry checks below.
        if (row.columnBreak)
            menu->addEntryItem(new CMenuItem("", CMenuItem::kColumnBreak), 4);
        menu->setOptionInt(row.perColumn);
        MenuView* view = layOut(menu, CPoint(0, 0));
        std::vector<size_t> sizes;
        for (const MenuView::Column& column : view->getColumns())
            sizes.push_back(column.items.size());
        EXPECT_EQ(sizes, row.sizes);
    }
    // Columns side by side, one pixel apart; records inset by one.
    menu->removeEntry(4);
    menu->setOptionInt(10);
    MenuView* view = layOut(menu, CPoint(0, 0));
    const auto& columns = view->getColumns();
    EXPECT_EQ(columns[1].rect.left, columns[0].rect.right + 1);
    EXPECT_EQ(columns[0].items[0]->rect.left, 1);
    EXPECT_EQ(columns[0].items[0]->rect.top, 1);
    // Entries are 23 pixels high: the first starts at 1, the second at 1 + 23 = 24.
    EXPECT_EQ(columns[0].items[1]->rect.top, 24);
    menu->forget();
}

TEST_F(MenuPopup, PlacementOpensLeftNearTheRightEdgeAndSubMenusMoveLeftOfTheirParent)
{
    CCustomOptionMenu* menu = makeCustomMenu("A|B");
    // The right edge is at 10 + 130 = 140, and another 120 for a sub-menu ends at 260, well inside
    // the frame's 400.
    MenuView* roomy = layOut(menu, CPoint(10, 10));
    EXPECT_FALSE(roomy->opensLeft());
    EXPECT_EQ(roomy->getViewSize().getWidth(), 130);  // 126 + 4
    MenuView* tight = layOut(menu, CPoint(250, 10));  // 380 + 120 beyond 400
    EXPECT_TRUE(tight->opensLeft());
    EXPECT_EQ(tight->getViewSize().left, 250);  // the top view itself stays

    MenuView* parentView = layOut(menu, CPoint(100, 10));
    MenuView* sub = layOut(menu, CPoint(330, 10), parentView);  // 460 crosses 400
    EXPECT_TRUE(sub->opensLeft());
    // The shift of 260 is twice the 130 pixels that this view and its parent each measure, which
    // puts the left edge at 70. The entry records have to move by the same amount, or clicks would
    // miss what is drawn.
    EXPECT_EQ(sub->getViewSize().left, 330 - 260);
    EXPECT_EQ(sub->getColumns()[0].items[0]->rect.left, 71);  // records moved with it
    MenuView* subOfSub = layOut(menu, CPoint(10, 10), sub);  // fits, but its parent opens left
    EXPECT_TRUE(subOfSub->opensLeft());
    menu->forget();
}

// Draws the view alone on a canvas of the frame's size, so pixels are addressed in frame
// coordinates. The mid-grey ground of 128 lies above the threshold of 70 below which the scrolling
// test takes a pixel for part of an arrow.
std::unique_ptr<displaytest::AggCanvas> drawView(MenuView* view)
{
    auto canvas = std::make_unique<displaytest::AggCanvas>(400, 300);
    canvas->paint(Merra::CColor(128, 128, 128, 255));
    view->draw(canvas->context());
    return canvas;
}

TEST_F(MenuPopup, ATallPopupIsCutScrolledAndShowsItsArrows)
{
    std::string entries;
    for (int i = 0; i < 30; ++i)
        entries += (i ? "|e" : "e") + std::to_string(i);
    CCustomOptionMenu* menu = makeCustomMenu(entries.c_str());
    MenuView* view = layOut(menu, CPoint(10, 10));
    // Thirty entries of 23 pixels need 690, more than the frame's 300. The pop-up therefore takes
    // the full height from 0, although it was asked to open at 10.
    EXPECT_EQ(view->getViewSize().top, 0);
    EXPECT_EQ(view->getViewSize().bottom, 300);
    EXPECT_FLOAT_EQ(view->getContentHeight(), 690.0f);

    // At the animation's start the up arrow's tip is at (20, 7), the down one's at (20, 289).
    auto isDark = [](const Merra::CColor& c) { return c.red < 70; };
    auto canvas = drawView(view);
    // Both samples lie one pixel inside the arrow tips. At the top of the list only the down arrow
    // is shown, in the middle both, at the end only the up arrow.
    EXPECT_FALSE(isDark(canvas->at(20, 8)));
    EXPECT_TRUE(isDark(canvas->at(20, 288)));

    const CPoint inside(60, 100);
    view->onWheelAxis(inside, 1, -1.0f, 0);
    // The scroll position is a fraction of the hidden height, 690 - 300 = 390, so one step of 23
    // pixels is about 0.059.
    EXPECT_NEAR(view->getScrollTarget(), 23.0 / 390.0, 1e-6);  // one entry of the overflow
    EXPECT_FALSE(view->onWheelAxis(CPoint(300, 100), 1, -1.0f, 0));  // outside: nothing
    EXPECT_NEAR(view->getScrollTarget(), 23.0 / 390.0, 1e-6);
    canvas = drawView(view);
    EXPECT_TRUE(isDark(canvas->at(20, 8)));
    EXPECT_TRUE(isDark(canvas->at(20, 288)));

    // Thirty more steps would add up to about 1.83 in all; the target has to stop at 1.
    for (int i = 0; i < 30; ++i)
        view->onWheelAxis(inside, 1, -1.0f, 0);
    EXPECT_FLOAT_EQ(view->getScrollTarget(), 1.0f);
    canvas = drawView(view);
    EXPECT_TRUE(isDark(canvas->at(20, 8)));
    EXPECT_FALSE(isDark(canvas->at(20, 288)));
    menu->forget();
}

TEST_F(MenuPopup, APressOpensAtTheBottomLeftPlusOffsetAndAGuardedReleaseChoosesNothing)
{
    CCustomOptionMenu* menu = addMenu("A|B|-|C");
    menu->setPopupOffset(CPoint(5, 3));
    Merra::CPoint where(30, 30);
    EXPECT_EQ(menu->onMouseDown(where, Merra::kLButton), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    MenuView* view = topView(menu);
    ASSERT_NE(view, nullptr);
    // The container is the modal view while the pop-up is open, which is how the frame's later
    // mouse events reach the pop-up.
    EXPECT_EQ(frame->getModalView(), menu->getOpenContainer());
    // The menu's left edge 20 plus 5 gives 25, and its bottom edge 40 plus 3 gives 43.
    EXPECT_EQ(view->getViewSize().left, 25);
    EXPECT_EQ(view->getViewSize().top, 43);

    guitest::fakeTick += 150;
    CPoint b = entryCentre(view, 1);
    EXPECT_EQ(view->onMouseUp(b, 0), Merra::kMouseEventNotHandled);  // within 200 ms
    release(b);
    EXPECT_TRUE(chosen.empty());
    EXPECT_NE(menu->getOpenContainer(), nullptr);

    // The tick still stands at 150 ms after opening, so the choice that follows can only be due to
    // the press and not to the guard running out.
    press(b);  // a press inside removes the guard
    release(b);
    EXPECT_EQ(chosen, (Log{"B"}));
    EXPECT_EQ(menu->getCurrentIndex(true), 1);
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getNbViews(), 1);  // only the menu control: the container is gone
    // The control tells its listener of the end of an edit twice.
    EXPECT_EQ(log, (viewtree::Log{"beginEdit", "endEdit", "endEdit", "valueChanged"}));
}

TEST_F(MenuPopup, AnotherModalViewKeepsTheFrameAndNothingOpens)
{
    auto* box = new Merra::CView(CRect(200, 200, 250, 250));
    ASSERT_TRUE(frame->setModalView(box));
    CCustomOptionMenu* menu = addMenu("A|B");
    menu->popup();
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), box);
    EXPECT_EQ(frame->getNbViews(), 2);  // the box and the menu: no container left behind
    // The test still holds its own reference to the box, so it ends the modal state first and
    // releases the box afterwards.
    frame->setModalView(nullptr);
    box->forget();
}

TEST_F(MenuPopup, AMenuInsideContainersOpensAtItsFramePoint)
{
    auto* outer = new Merra::CViewContainer(CRect(50, 40, 350, 260));
    auto* inner = new Merra::CViewContainer(CRect(10, 20, 200, 200));
    frame->addView(outer);
    outer->addView(inner);
    auto* menu = new CCustomOptionMenu(CRect(5, 5, 85, 25), frame.get(), nullptr, nullptr, 0);
    menu->addEntriesFromString("A|B");
    inner->addView(menu);
    menu->popup();
    MenuView* view = topView(menu);
    ASSERT_NE(view, nullptr);
    // The origins of both containers are added to the menu's own left and bottom edges, giving
    // (65, 85). The first entry is inset by one, hence 86.
    EXPECT_EQ(view->getViewSize().left, 50 + 10 + 5);
    EXPECT_EQ(view->getViewSize().top, 40 + 20 + 25);
    EXPECT_EQ(view->getColumns()[0].items[0]->rect.top, 40 + 20 + 25 + 1);
    menu->closePopup();
}

TEST_F(MenuPopup, ReleasesOnEntriesThatCannotBeChosenKeepItOpen)
{
    CCustomOptionMenu* menu = addMenu("A|-|T|D|S");
    menu->getEntry(2)->setIsTitle(true);
    menu->getEntry(3)->setEnabled(false);
    CCustomOptionMenu* sub = makeCustomMenu("x");
    menu->getEntry(4)->setSubmenu(sub);
    sub->forget();
    menu->popup();
    MenuView* view = topView(menu);
    // Moves past the 200 ms guard, so that a refused release is due to the kind of entry: a
    // separator, a title, a disabled entry and one with a sub-menu.
    guitest::fakeTick += 500;
    for (int32_t position : {1, 2, 3, 4}) {
        SCOPED_TRACE(position);
        CPoint at = entryCentre(view, position);
        press(at);
        release(at);
        EXPECT_NE(menu->getOpenContainer(), nullptr);
        guitest::fakeTick += 500;
    }
    EXPECT_TRUE(chosen.empty());
    menu->closePopup();
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getNbViews(), 1);
}

TEST_F(MenuPopup, SubMenusFromTheCacheAndAnOutsideClickClosesTheWholeChain)
{
    CCustomOptionMenu* menu = addMenu("A|S|B");
    auto* sub = static_cast<CCustomOptionMenu*>(menu->createSubMenu(frame.get()));
    sub->addEntriesFromString("x|y");
    menu->getEntry(1)->setSubmenu(sub);
    sub->forget();
    menu->popup();
    MenuView* view = topView(menu);
    CPoint s = entryCentre(view, 1);
    // No delay is set, so the sub-view opens within this call, its left edge on the right edge of
    // the entry's record.
    frame->onMouseMoved(s, 0);
    MenuView* subView = view->getOpenSubView();
    ASSERT_NE(subView, nullptr);
    EXPECT_EQ(subView->getViewSize().left, view->getColumns()[0].items[1]->rect.right);

    CPoint a = entryCentre(view, 0);
    frame->onMouseMoved(a, 0);  // the sub-view gets the move and hands it to its parent
    CPoint again = s;
    frame->onMouseMoved(again, 0);
    EXPECT_EQ(view->getOpenSubView(), subView);
    EXPECT_EQ(menu->getOpenContainer()->getNbViews(), 2);  // reused, not made again

    // A release in the sub-menu chooses there, with the sub-menu's item.
    guitest::fakeTick += 500;
    CPoint y = entryCentre(subView, 1);
    press(y);
    release(y);
    EXPECT_EQ(chosen, (Log{"y"}));
    EXPECT_EQ(sub->getCurrentIndex(true), 1);
    EXPECT_EQ(menu->getOpenContainer(), nullptr);

    chosen.clear();
    menu->popup();
    // The first pop-up was destroyed with its container, so the view is fetched again. The point s
    // still fits because the menu is laid out in the same place.
    view = topView(menu);
    frame->onMouseMoved(s, 0);
    ASSERT_NE(view->getOpenSubView(), nullptr);
    // Lies outside both views. The press alone closes the chain; no release is needed and nothing
    // is chosen.
    press(CPoint(390, 290));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(frame->getNbViews(), 1);
}

TEST_F(MenuPopup, WithADelayTheTimerThreadHandsTheSubMenuToTheGuiLoop)
{
    // The fixture's tick never moves by itself and would keep the delay from running out, so it is
    // removed before the stepper is made.
    Merra::installTickCountSource(nullptr);
    testsupport::TimerStepper stepper;
    CCustomOptionMenu* menu = addMenu("A|S");
    CCustomOptionMenu* sub = makeCustomMenu("x");
    menu->getEntry(1)->setSubmenu(sub);
    sub->forget();
    menu->popup();
    MenuView* view = topView(menu);
    view->setSubMenuDelay(200);
    CPoint s = entryCentre(view, 1);
    frame->onMouseMoved(s, 0);
    EXPECT_EQ(view->getOpenSubView(), nullptr);
    int passes = 0;
    bool posted = false;
    // Each pass lets the timer work advance. The loop ends when the view's timer is dead, and at
    // the latest after 100 passes, so a timer that never finishes fails the test instead of
    // hanging it.
    while (!posted && passes < 100 && stepper.pass()) {
        ++passes;
        posted = !hasLiveTimer(view);
    }
    ASSERT_TRUE(posted);
    EXPECT_GE(stepper.now() - 100000u, 200u);
    // The timer thread leaves the view tree alone: the opening waits for the GUI loop.
    EXPECT_EQ(view->getOpenSubView(), nullptr);
    // Runs what the timer posted, here on the test's own thread, and only now does the sub-view
    // exist.
    gui::activeWindowSystem().pump();
    ASSERT_NE(view->getOpenSubView(), nullptr);
    EXPECT_EQ(view->getHoverColour().red, 255);
    EXPECT_EQ(view->getHoverColour().green, 0);
    menu->closePopup();
    EXPECT_EQ(frame->getNbViews(), 1);
}

}  // namespace
