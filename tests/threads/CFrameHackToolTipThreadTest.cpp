// The root frame's tooltip poll from another thread, 1,000 times, while the GUI thread pumps the
// posted polls, adds and removes controls, moves the mouse and brings the tip to the front: the
// view tree is touched by the GUI thread alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "CORE/TickCount.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CToolTipWindow.h"
#include "source/presets/CConfigStore.h"
#include "support/ScratchConfig.h"
#include "support/ViewTreeFixtures.h"

using Merra::CPoint;
using Merra::CRect;

namespace {

// Every read moves the clock on, so every poll finds the mouse at rest.
std::atomic<uint32_t> racingTick{100000};
uint32_t readRacingTick() { return racingTick.fetch_add(60); }

class ThreadCheckingToolTip : public CToolTipWindow {
public:
    explicit ThreadCheckingToolTip(std::thread::id gui) : gui_(gui) {}
    void setTarget(Merra::CView* view, bool byClick) override
    {
        if (std::this_thread::get_id() != gui_)
            ++offThreadTargets;
        ++targets;
        CToolTipWindow::setTarget(view, byClick);
    }
    std::atomic<int> offThreadTargets{0};
    std::atomic<int> targets{0};

private:
    std::thread::id gui_;
};

}  // namespace

TEST(CFrameHackToolTipThread, PollsRacingViewTreeChangesTouchTheTreeOnlyOnTheGuiThread)
{
    testsupport::ScratchConfig config;
    CConfigStore::registerSetting("ShowToolTip", "false", "Show Tooltip", 1, nullptr);
    CConfigStore::getValue("ShowToolTip") = "true";
    Merra::installTickCountSource(&readRacingTick);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    {
        CFrameHack frame(CRect(0, 0, 400, 300), nullptr, nullptr);
        auto* tip = new ThreadCheckingToolTip(std::this_thread::get_id());
        frame.addView(tip);
        frame.setToolTipWindow(tip);
        auto* resident = new viewtree::TestControl(CRect(10, 10, 200, 200), nullptr);
        // A tip needs something to show.
        resident->setHintText("Resident");
        frame.addView(resident);

        ASSERT_TRUE(frame.areToolTipsEnabled());
        std::atomic<bool> done{false};
        std::thread poller([&] {
            for (int i = 0; i < 1000; ++i) {
                frame.onTimer(50);
                // Short waits let the GUI thread's rounds fall between the polls.
                if (i % 4 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            done = true;
        });
        int round = 0;
        while (!done) {
            system.pump();
            auto* passing = new viewtree::TestControl(CRect(50, 50, 120, 120), nullptr);
            passing->setHintText("Passing");
            frame.addView(passing);
            CPoint where(60 + round % 40, 60);
            frame.onMouseMoved(where, 0);
            system.pump();
            frame.removeView(passing, true);
            CPoint elsewhere(300, 250 - round % 30);
            frame.onMouseMoved(elsewhere, 0);
            ++round;
        }
        poller.join();
        system.pump();
        // One more poll at rest over the resident control, to show the race let tips through.
        CPoint resting(30, 30);
        frame.onMouseMoved(resting, 0);
        racingTick += 1000;
        frame.onTimer(50);
        system.pump();
        EXPECT_EQ(tip->getTarget(), resident);
        EXPECT_EQ(tip->offThreadTargets.load(), 0);
        EXPECT_GT(tip->targets.load(), 1);
        EXPECT_EQ(system.offThreadCalls(), 0);
    }
    // Polls posted after the last pump find the frame gone.
    system.pump();
    Merra::installTickCountSource(nullptr);
}
