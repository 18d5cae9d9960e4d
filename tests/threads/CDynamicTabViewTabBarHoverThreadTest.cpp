// The tab bar's hover timer from another thread, 1,000 ticks, while the GUI thread drags over the
// bar, pumps the posted switches and changes the listed tabs: the ticks only check the time, and
// every hit test and switch runs on the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "CORE/TickCount.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CDynamicTabViewTabBar.h"
#include "source/editor/CModDragContainer.h"
#include "source/modmatrix/ModRecords.h"
#include "support/ScratchConfig.h"

using Merra::CPoint;
using Merra::CRect;

namespace {

// Every read moves the clock on, so every tick finds the drag at rest.
std::atomic<uint32_t> hoverRacingTick{100000};
uint32_t readHoverRacingTick() { return hoverRacingTick.fetch_add(60); }

class SwitchCountingTabView : public CDynamicTabView {
public:
    SwitchCountingTabView(const CRect& size, Merra::CFrame* frame, std::thread::id gui)
        : CDynamicTabView(size, CRect(0, 0, 400, 20), frame, nullptr, -1, 0), gui_(gui)
    {
    }
    void selectTab(int32_t position) override
    {
        if (std::this_thread::get_id() != gui_)
            ++offThreadSwitches;
        ++switches;
        CDynamicTabView::selectTab(position);
    }
    std::atomic<int> offThreadSwitches{0};
    std::atomic<int> switches{0};

private:
    std::thread::id gui_;
};

}  // namespace

TEST(CDynamicTabViewTabBarHoverThread, TicksRacingDragsAndTabChangesSwitchOnlyOnTheGuiThread)
{
    testsupport::ScratchConfig config;
    Merra::installTickCountSource(&readHoverRacingTick);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    {
        Merra::CFrame frame(CRect(0, 0, 400, 300), nullptr, nullptr);
        auto* view = new SwitchCountingTabView(CRect(0, 0, 400, 300), &frame, std::this_thread::get_id());
        frame.addView(view);
        for (const char* name : {"ONE", "TWO", "THREE", "FOUR"})
            view->addTab(name, 0);
        view->updateTabBar();
        CDynamicTabViewTabBar* bar = view->getTabBar();
        mod_source_t source{};
        std::strcpy(source.name, "LFO_1");
        Merra::CModDragContainer* drag = Merra::CModDragContainer::create(&source, CPoint(10, 10));
        const int before = view->switches.load();

        std::atomic<bool> done{false};
        std::thread ticker([&] {
            for (int i = 0; i < 1000; ++i) {
                bar->onTimer(15);
                if (i % 4 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            done = true;
        });
        int round = 0;
        while (!done) {
            CPoint where(10 + (round * 37) % 380, 10);
            frame.onMouseMoved(where, 0);
            frame.onDragMove(drag, where);
            system.pump();
            // The list changes under the bar: a tab goes and comes back.
            view->setTabVisible(round % 4, round % 2 == 0);
            system.pump();
            ++round;
        }
        ticker.join();
        for (int i = 0; i < 4; ++i)
            view->setTabVisible(i, true);
        // One more rest over the last tab, to show the race let switches through.
        CPoint last(160, 10);
        frame.onMouseMoved(last, 0);
        frame.onDragMove(drag, last);
        hoverRacingTick += 1000;
        bar->onTimer(15);
        system.pump();
        EXPECT_EQ(view->getSelected(), 3);
        frame.onDragLeave(drag, last);
        drag->forget();
        EXPECT_GT(view->switches.load(), before + 1);
        EXPECT_EQ(view->offThreadSwitches.load(), 0);
        EXPECT_EQ(system.offThreadCalls(), 0);
    }
    // Switches posted after the last pump find the bar gone.
    system.pump();
    Merra::installTickCountSource(nullptr);
}
