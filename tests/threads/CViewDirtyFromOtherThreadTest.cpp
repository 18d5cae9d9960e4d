// A view marked dirty on another thread (the audio thread following a parameter the host or
// MIDI moves) while the GUI thread holds the frame lock returns without waiting for the lock;
// its area reaches the frame at the next pass that looks for missed views.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "lib/Merra_CDirtyRectHelper.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "support/EditorFixtures.h"

namespace {

class PlainDirtyView : public Merra::CView {
public:
    explicit PlainDirtyView(const Merra::CRect& size) : Merra::CView(size, nullptr) {}
    void draw(Merra::CDrawContext* /*context*/) override { setDirty(false); }
    Merra::CView* newCopy() const override { return new PlainDirtyView(*this); }
};

TEST(CViewDirtyFromOtherThread, MarkingAViewDirtyNeverWaitsForTheFrameLockAndIsQueuedLater)
{
    Merra::CFrame frame(Merra::CRect(0, 0, 200, 100));
    auto* view = new PlainDirtyView(Merra::CRect(20, 10, 60, 40));
    frame.addView(view);
    editortest::paintOnce(frame);
    ASSERT_EQ(frame.getDirtyRects().getCount(), 0);

    std::atomic<bool> marked{false};
    frame.lock();  // the GUI thread, busy in the tree
    std::thread audio([&] {
        view->setDirty(true);
        marked = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!marked && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool markedWhileHeld = marked;
    frame.unlock();
    audio.join();
    ASSERT_TRUE(markedWhileHeld) << "the other thread waited for the frame lock";
    EXPECT_TRUE(view->isDirty());
    EXPECT_EQ(frame.getDirtyRects().getCount(), 0) << "nothing queued while the lock was held";

    ASSERT_TRUE(frame.takeMissedDirtyViews());
    EXPECT_FALSE(frame.takeMissedDirtyViews()) << "taken once";
    {
        Merra::CFrameLock guard(&frame);
        frame.invalidateDirtyViews();
    }
    ASSERT_EQ(frame.getDirtyRects().getCount(), 1);
    const Merra::CRect queued = frame.getDirtyRects().getRect(0);
    EXPECT_EQ(queued.left, 20);
    EXPECT_EQ(queued.top, 10);
    EXPECT_EQ(queued.right, 60);
    EXPECT_EQ(queued.bottom, 40);
}

}  // namespace
