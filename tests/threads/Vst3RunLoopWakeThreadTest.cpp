// Work that workers post for a view reaches it in the next pass of a VST3 host's run loop: the
// editor view's descriptor handler watches the window system's wake-up, so nothing waits for
// a timer (this loop has none).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/vst3/Ostra_VST3_EditorView.h"
#include "lib/Merra_CDirtyRectHelper.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "platform/gui/window/WindowSystem.h"
#include "tools/quorvel-host/Vst3RunLoop.h"

TEST(Vst3RunLoopWakeThread, WorkPostedByWorkersReachesTheViewInOneRunLoopPass)
{
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();  // this thread is the GUI thread
    Merra::CFrame frame(Merra::CRect(0, 0, 400, 300), nullptr, nullptr);
    auto* view = new Merra::CView(Merra::CRect(10, 10, 20, 20));
    frame.addView(view);

    quorvelhost::Vst3RunLoop loop;
    EditorRunLoopEvents handler;
    const std::vector<int> descriptors = system.eventDescriptors();
    ASSERT_FALSE(descriptors.empty()) << "the wake-up is watched";
    for (int fd : descriptors)
        ASSERT_EQ(loop.registerEventHandler(&handler, fd), vst3::kResultOk);
    loop.runFor(0);

    // Each worker computes a place for the view and posts the move: only the GUI thread makes it.
    for (int round = 1; round <= 20; ++round) {
        std::atomic<int> moved{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back([&, w] {
                const double left = 10.0 * round + w;
                system.post([&, left] {
                    view->setViewSize(Merra::CRect(left, 10, left + 10, 20));
                    ++moved;
                });
            });
        for (std::thread& worker : workers)
            worker.join();
        const int64_t passes = loop.passes();
        ASSERT_TRUE(loop.runUntil([&] { return moved.load() == 4; }, 2000)) << "round " << round;
        EXPECT_EQ(loop.passes() - passes, 1) << "round " << round;
        EXPECT_GE(view->getViewSize().left, 10.0 * round);
    }
    EXPECT_EQ(loop.timerDispatches(), 0);
    EXPECT_GT(frame.getDirtyRects().getCount(), 0) << "the moves were queued for painting";
    for (size_t i = 0; i < descriptors.size(); ++i)
        loop.unregisterEventHandler(&handler);
    frame.removeAll(true);
}
