// The root frame's tooltip poll: the timer thread only decides that a tip is due; the hit test
// and the tooltip window's changes run on the GUI thread when it pumps, and a poll left behind
// by a frame that is gone does nothing. Presses, moves and the forcing messages steer the tip.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "FrameHackFixtures.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CToolTipWindow.h"
#include "source/editor/EditorNotifications.h"
#include "support/TimerStepper.h"
#include "support/ViewTreeFixtures.h"

using framehacktest::FrameWorld;
using Merra::CPoint;
using Merra::CRect;

namespace {

// What the tooltip window was asked, kept outside it so that it outlives the window.
struct TargetLog {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<Merra::CView*> views;
    std::vector<bool> byClick;
    size_t size()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return views.size();
    }
};

class LoggingToolTip : public CToolTipWindow {
public:
    explicit LoggingToolTip(TargetLog* log) : log_(log) {}
    void setTarget(Merra::CView* view, bool byClick) override
    {
        {
            std::lock_guard<std::mutex> guard(log_->mutex);
            log_->threads.push_back(std::this_thread::get_id());
            log_->views.push_back(view);
            log_->byClick.push_back(byClick);
        }
        CToolTipWindow::setTarget(view, byClick);
    }

private:
    TargetLog* log_;
};

// A frame with tooltips on, a control at (100, 100, 150, 150) and the logging tooltip window.
struct ToolTipWorld {
    ToolTipWorld()
    {
        framehacktest::setShowToolTip("true");
        frame = world.makeFrame();
        control = new viewtree::TestControl(CRect(100, 100, 150, 150), nullptr);
        // A tip needs something to show: a hint, or a parameter.
        control->setHintText("Opens the browser");
        frame->addView(control);
        tip = new LoggingToolTip(&log);
        frame->addView(tip);
        frame->setToolTipWindow(tip);
        // This thread pumps: it is the GUI thread.
        gui::activeWindowSystem().pump();
    }
    void pump() { gui::activeWindowSystem().pump(); }

    testsupport::TimerStepper stepper;
    FrameWorld world;
    std::unique_ptr<CFrameHack> frame;
    viewtree::TestControl* control = nullptr;
    LoggingToolTip* tip = nullptr;
    TargetLog log;
};

}  // namespace

TEST(CFrameHackToolTip, ThePollOnlyPostsAndTheTipShowsOnTheGuiThreadAfterTheRest)
{
    ToolTipWorld w;
    const std::thread::id gui = std::this_thread::get_id();
    CPoint over(120, 120);
    w.frame->onMouseMoved(over, 0);
    EXPECT_FALSE(w.frame->isToolTipShown());

    // Under 200 ms of rest nothing is due, and nothing is posted either.
    w.stepper.passes(12);
    w.pump();
    EXPECT_EQ(w.log.size(), 0u);
    // Past the rest the timer thread posts; the tip waits for the pump.
    w.stepper.passes(6);
    EXPECT_EQ(w.log.size(), 0u);
    w.pump();
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_EQ(w.log.threads[0], gui);
    EXPECT_EQ(w.log.views[0], w.control);
    EXPECT_FALSE(w.log.byClick[0]);
    EXPECT_TRUE(w.frame->isToolTipShown());
    EXPECT_EQ(w.tip->getTarget(), w.control);
    EXPECT_TRUE(w.tip->isVisibleInHierarchy());
    EXPECT_EQ(w.frame->getView(w.frame->getNbViews() - 1), w.tip) << "brought to the front";

    // While it shows, the polls only redraw it.
    w.stepper.passes(10);
    w.pump();
    EXPECT_EQ(w.log.size(), 1u);

    // Onto the empty frame: the tip goes at once, on this thread.
    CPoint away(400, 300);
    w.frame->onMouseMoved(away, 0);
    ASSERT_EQ(w.log.size(), 2u);
    EXPECT_EQ(w.log.views[1], nullptr);
    EXPECT_FALSE(w.tip->isShowing()) << "fading out";
    w.stepper.passes(20);
    w.pump();
    for (const std::thread::id& thread : w.log.threads)
        EXPECT_EQ(thread, gui);
}

TEST(CFrameHackToolTip, APollLeftBehindByAClosedFrameDoesNothing)
{
    ToolTipWorld w;
    CPoint over(120, 120);
    w.frame->onMouseMoved(over, 0);
    w.stepper.passes(20);
    w.frame.reset();
    w.pump();
    EXPECT_EQ(w.log.size(), 0u);
}

TEST(CFrameHackToolTip, TheFrameLetsGoOfTheTooltipWindowWithItsViews)
{
    ToolTipWorld w;
    CPoint over(120, 120);
    w.frame->onMouseMoved(over, 0);
    w.frame->removeView(w.tip, true);
    EXPECT_EQ(w.frame->getToolTipWindow(), nullptr);
    w.stepper.passes(20);
    w.pump();
    EXPECT_EQ(w.log.size(), 0u);

    auto* again = new LoggingToolTip(&w.log);
    w.frame->addView(again);
    w.frame->setToolTipWindow(again);
    // The editor's close drops every view while the poll may still run.
    w.frame->removeAll(true);
    EXPECT_EQ(w.frame->getToolTipWindow(), nullptr);
    EXPECT_EQ(w.frame->getReadout(), nullptr);
    w.stepper.passes(20);
    w.pump();
    CPoint still(120, 120);
    w.frame->onMouseDown(still, Merra::kLButton);
    EXPECT_EQ(w.log.size(), 0u);
}

TEST(CFrameHackToolTip, APressShowsTheTipAtOnceAndTheForcingMessagesSteerIt)
{
    ToolTipWorld w;
    CPoint over(120, 120);
    w.frame->onMouseDown(over, Merra::kLButton);
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_EQ(w.log.views[0], w.control);
    EXPECT_TRUE(w.log.byClick[0]);
    EXPECT_TRUE(w.frame->isToolTipShown());
    w.frame->onMouseUp(over, 0);

    // Forcing for the view that is the target already changes nothing.
    w.frame->notify(w.control, Notify::ForceShowToolTip);
    EXPECT_TRUE(w.frame->isToolTipShown());
    // For another sender the tip is hidden and the wait starts again.
    viewtree::TestControl other(CRect(0, 0, 10, 10), nullptr);
    w.frame->notify(&other, Notify::ForceShowToolTip);
    EXPECT_FALSE(w.frame->isToolTipShown());
    ASSERT_EQ(w.log.size(), 2u);
    EXPECT_EQ(w.log.views[1], nullptr);
    w.stepper.passes(18);
    w.pump();
    ASSERT_EQ(w.log.size(), 3u);
    EXPECT_EQ(w.log.views[2], w.control);

    w.frame->notify(nullptr, Notify::ForceHideToolTip);
    EXPECT_EQ(w.log.views.back(), nullptr);
    EXPECT_FALSE(w.tip->isShowing()) << "fading out";
}
