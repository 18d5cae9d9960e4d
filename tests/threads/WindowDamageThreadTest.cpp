// Invalidations from other threads reach the GUI thread as one merged paint per pump, and only
// the pumping thread calls the window system.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gui/window/FakeWindowSystem.h"

TEST(WindowDamage, EightThreadsMergeIntoOnePaintCoveringTheirUnion)
{
    gui::FakeWindowSystem system;
    std::unique_ptr<gui::NativeWindow> window = system.createChild(1, 1000, 1000);
    std::vector<gui::GuiEvent> paints;
    window->setEventHandler([&](const gui::GuiEvent& event) {
        if (event.kind == gui::EventKind::kPaint)
            paints.push_back(event);
    });
    system.pump();  // this thread becomes the GUI thread
    std::atomic<int> postedRuns{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 100; ++k) {
                const int x = 10 + t * 100 + k % 7, y = 20 + k * 3;
                window->invalidate(x, y, x + 5, y + 4);
            }
            system.post([&] { ++postedRuns; });
        });
    for (std::thread& thread : threads)
        thread.join();
    system.pump();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].left, 10);
    EXPECT_EQ(paints[0].top, 20);
    EXPECT_EQ(paints[0].right, 10 + 700 + 6 + 5);
    EXPECT_EQ(paints[0].bottom, 20 + 99 * 3 + 4);
    EXPECT_EQ(postedRuns.load(), 8);
    EXPECT_GE(system.wakes(), 8);
    EXPECT_EQ(system.offThreadCalls(), 0);
    system.pump();
    EXPECT_EQ(paints.size(), 1u);
}
