// A custom menu's delayed sub-menu on the real GUI timer thread: the timer hands its opening to
// the GUI loop while the GUI thread moves the mouse, pumps and paints under the frame lock
// (events come under it, as the frame window delivers them), moves between two sub-menu entries
// while the timer runs for one, and closes that race the timer's registration.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "support/DisplayCanvas.h"

using Merra::CCustomOptionMenu;
using Merra::CPoint;
using Merra::CRect;
using Merra::MenuView;

namespace {

MenuView* topView(CCustomOptionMenu* menu)
{
    Merra::CMenuContainer* container = menu->getOpenContainer();
    return container ? static_cast<MenuView*>(container->getView(0)) : nullptr;
}

// Events as the frame window delivers them: under the frame lock.
void moveTo(Merra::CFrame& frame, CPoint where)
{
    Merra::CFrameLock lock(&frame);
    frame.onMouseMoved(where, 0);
}

CPoint centre(MenuView* view, size_t position)
{
    const CRect& r = view->getColumns()[0].items[position]->rect;
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

TEST(MenuViewTimer, TheTimerThreadHandsTheDelayedSubMenuToTheGuiLoopWhileTheGuiThreadPaints)
{
    Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
    {
        int parent = 0;
        Merra::CFrame frame(CRect(0, 0, 300, 200), &parent);
        auto* menu = new CCustomOptionMenu(CRect(10, 10, 100, 30), &frame, nullptr, nullptr, 0);
        menu->addEntriesFromString("A|S|T|B");
        for (int32_t entry : {1, 2}) {
            auto* sub = new CCustomOptionMenu(CRect(), &frame, nullptr, nullptr, 0);
            sub->addEntriesFromString("x|y");
            menu->getEntry(entry)->setSubmenu(sub);
            sub->forget();
        }
        frame.addView(menu);
        displaytest::AggCanvas canvas(300, 200);

        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            menu->popup();
            MenuView* view = topView(menu);
            ASSERT_NE(view, nullptr);
            view->setSubMenuDelay(10);
            CPoint a = centre(view, 0);
            CPoint s = centre(view, 1);
            CPoint t = centre(view, 2);
            moveTo(frame, a);
            // From one sub-menu entry to the other while the timer runs for the last one and
            // finds the frame lock taken, as a long paint holds it.
            for (int move = 0; move < 8; ++move) {
                Merra::CFrameLock lock(&frame);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                frame.onMouseMoved(move % 2 ? t : s, 0);
            }
            moveTo(frame, s);
            if (round % 2 == 1) {
                // Closed while the timer is registered and may be running.
                CPoint outside(290, 190);
                Merra::CFrameLock lock(&frame);
                frame.onMouseDown(outside, Merra::kLButton);
                EXPECT_EQ(menu->getOpenContainer(), nullptr);
                continue;
            }
            bool opened = false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!opened && std::chrono::steady_clock::now() < deadline) {
                gui::activeWindowSystem().pump();
                {
                    Merra::CFrameLock lock(&frame);
                    view->draw(canvas.context());
                    opened = view->getOpenSubView() != nullptr;
                }
                moveTo(frame, s);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(opened);
            Merra::CFrameLock lock(&frame);
            menu->closePopup();
            EXPECT_EQ(frame.getNbViews(), 1);
        }
    }
    Merra::installPlatformFrameFactory(nullptr);
}
