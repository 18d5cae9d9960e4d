// The custom option menu on a real display: an editor frame in a host's window with a menu
// [A, B, S[x, y]]; XTest clicks open the pop-up inside the frame, the opening release chooses
// nothing, a click on B chooses it, hovering S opens its sub-menu from the timer thread after
// the delay, a click on y chooses there, and a click outside closes the whole chain.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "DisplayTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/NativeWindow.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/PlainWindow.h"

namespace {

// Builds a menu with one sub-menu in a frame, sends it pointer input through the X server and
// checks what the select callbacks collected. SetUp makes the windows, the frame and the menus,
// and the helpers turn menu items into points, click there and run the window system until a
// condition holds. Both callbacks append to the same list, so the test clears it before each new
// round. Input arrives asynchronously, so each click is followed by a wait and only then by
// checks.
const Merra::CRect kMenuRect(20, 30, 120, 50);

class CCustomOptionMenuDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
        // The factory is in place before the frame is constructed, and TearDown removes it only
        // after the frame is gone.
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        hostWindow = host.createTopLevel(100, 80, 400, 300);
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 400, 300), reinterpret_cast<void*>(hostWindow),
                                                &editor);
        menu = new Merra::CCustomOptionMenu(kMenuRect, frame.get(), nullptr, nullptr, 0);
        menu->addEntriesFromString("A|B");
        sub = static_cast<Merra::CCustomOptionMenu*>(menu->createSubMenu(frame.get()));
        sub->addEntriesFromString("x|y");
        menu->addEntrySubMenu(sub, "S");
        // Gives up the fixture's own reference once the entry has been added. The bare pointer sub
        // is still used below, so it relies on the menu keeping the sub-menu alive.
        sub->forget();
        menu->setSelectCallback([this](Merra::CMenuItem* item) { chosen.push_back(item->getTitle()); });
        sub->setSelectCallback([this](Merra::CMenuItem* item) { chosen.push_back(item->getTitle()); });
        frame->addView(menu);
        // The window is mapped and has had its first paint before any input.
        ASSERT_TRUE(displaytest::showFrameWindow(frame->getPlatformFrame()->getWindowHandle(), frameWindow));
    }
    void TearDown() override
    {
        frame.reset();
        Merra::installPlatformFrameFactory(nullptr);
    }
    void pump(int ms)
    {
        // The condition never holds, so this runs the event loop for the whole time. It serves the
        // checks that something has not happened.
        displaytest::pumpUntil(gui::activeWindowSystem(), [] { return false; }, ms);
    }
    bool pumpUntil(const std::function<bool()>& done)
    {
        return displaytest::pumpUntil(gui::activeWindowSystem(), done, 3000);
    }
    Merra::MenuView* topView() const
    {
        // There is a container only while the pop-up is open, so a null result doubles as the test
        // for a closed menu.
        Merra::CMenuContainer* container = menu->getOpenContainer();
        return container ? static_cast<Merra::MenuView*>(container->getView(0)) : nullptr;
    }
    static Merra::CPoint centre(Merra::MenuView* view, size_t position)
    {
        // Positions count from zero in the first column: 0 is A, 1 is B and 2 is S.
        const Merra::CRect& r = view->getColumns()[0].items[position]->rect;
        return Merra::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void clickAt(const Merra::CPoint& at)
    {
        host.movePointer(frameWindow, int(at.x), int(at.y));
        host.click(1);
    }

    displaytest::HostDisplay host;
    Window hostWindow = 0, frameWindow = 0;
    editortest::RecordingEditor editor{nullptr, 400, 300};
    // Declared after the editor it was given a pointer to, so it would also be destroyed before
    // it.
    std::unique_ptr<Merra::CFrame> frame;
    Merra::CCustomOptionMenu* menu = nullptr;
    Merra::CCustomOptionMenu* sub = nullptr;
    std::vector<std::string> chosen;
};

TEST_F(CCustomOptionMenuDisplay, ClicksChooseInTheMenuAndItsDelayedSubMenuAndAClickOutsideCloses)
{
    // Ten units inside the menu's corner, at (30, 40).
    clickAt(Merra::CPoint(kMenuRect.left + 10, kMenuRect.top + 10));
    ASSERT_TRUE(pumpUntil([&] { return topView() != nullptr; }));
    pump(50);  // the opening click's release chooses nothing
    EXPECT_TRUE(chosen.empty());
    Merra::MenuView* view = topView();
    ASSERT_NE(view, nullptr);
    // The pop-up hangs directly below the menu: left edge at 20, top at the menu's bottom, 50.
    EXPECT_EQ(view->getViewSize().left, kMenuRect.left);
    EXPECT_EQ(view->getViewSize().top, kMenuRect.bottom);

    clickAt(centre(view, 1));
    ASSERT_TRUE(pumpUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, (std::vector<std::string>{"B"}));
    EXPECT_EQ(menu->getOpenContainer(), nullptr);

    chosen.clear();
    clickAt(Merra::CPoint(kMenuRect.left + 10, kMenuRect.top + 10));
    ASSERT_TRUE(pumpUntil([&] { return topView() != nullptr; }));
    view = topView();
    // Set before the pointer reaches S, and well above the 60 ms pumped below, so the check for a
    // sub-menu that is still closed falls inside the delay.
    view->setSubMenuDelay(200);
    // Resting on A first makes the next move a real change of item.
    host.movePointer(frameWindow, int(centre(view, 0).x), int(centre(view, 0).y));
    host.movePointer(frameWindow, int(centre(view, 2).x), int(centre(view, 2).y));
    pump(60);
    {
        // The sub-menu is opened from another thread, so its pointer is read under the frame's
        // lock.
        Merra::CFrameLock lock(frame.get());
        EXPECT_EQ(view->getOpenSubView(), nullptr);  // still waiting for the delay
    }
    ASSERT_TRUE(pumpUntil([&] {
        Merra::CFrameLock lock(frame.get());
        return view->getOpenSubView() != nullptr;
    }));
    Merra::MenuView* subView = view->getOpenSubView();
    clickAt(centre(subView, 1));
    ASSERT_TRUE(pumpUntil([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, (std::vector<std::string>{"y"}));
    // y is the second entry of the sub-menu, hence index 1.
    EXPECT_EQ(sub->getCurrentIndex(true), 1);
    EXPECT_EQ(menu->getOpenContainer(), nullptr);

    chosen.clear();
    clickAt(Merra::CPoint(kMenuRect.left + 10, kMenuRect.top + 10));
    ASSERT_TRUE(pumpUntil([&] { return topView() != nullptr; }));
    // Inside the 400 x 300 frame but far from the menu and its pop-up, so the frame still receives
    // the click.
    clickAt(Merra::CPoint(380, 280));
    ASSERT_TRUE(pumpUntil([&] { return menu->getOpenContainer() == nullptr; }));
    pump(30);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(frame->getModalView(), nullptr);
    // Only the menu itself is left, which shows that the pop-up's container was taken out of the
    // frame as well.
    EXPECT_EQ(frame->getNbViews(), 1);
}

}  // namespace
