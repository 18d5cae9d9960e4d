// A view marked dirty from another thread (the timer's) while the GUI thread moves it and its
// container and paints: its flag and the walk up to the frame meet no change half made.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "lib/Merra_CDirtyRectHelper.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "support/EditorFixtures.h"
#include "support/SideThreadRounds.h"

namespace {

// Paints nothing but takes its mark back, as every view's drawing does.
class MarkClearingView : public Merra::CView {
public:
    explicit MarkClearingView(const Merra::CRect& size) : CView(size) {}
    void drawRect(Merra::CDrawContext*, const Merra::CRect&) override { setDirty(false); }
};

}  // namespace

TEST(CViewDirtyThreads, MarkedDirtyFromAnotherThreadWhileTheGuiThreadMovesAndPaints)
{
    Merra::CFrame frame(Merra::CRect(0, 0, 400, 300));
    auto* box = new Merra::CViewContainer(Merra::CRect(10, 10, 210, 160));
    auto* view = new MarkClearingView(Merra::CRect(5, 5, 55, 45));
    box->addView(view);
    frame.addView(box);
    editortest::paintOnce(frame);

    std::atomic<bool> done{false};
    std::atomic<int32_t> marks{0};
    std::thread timer([&] {
        while (!done.load()) {
            view->setDirty(true);
            ++marks;
            // Still many marks in every move and paint; marking back to back, it took the frame
            // lock again before the woken GUI thread could run, and each round waited for it.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int32_t n = 0; testsupport::roundsGoOnBeside(n, 400, marks); ++n) {
        {
            Merra::CFrameLock lock(&frame);
            const double x = 10 + n % 50;
            box->setViewSize(Merra::CRect(x, 10, x + 200, 160));
            view->setViewSize(Merra::CRect(5 + n % 20, 5, 55 + n % 20, 45));
        }
        editortest::paintOnce(frame);
    }
    done = true;
    timer.join();
    EXPECT_GT(marks.load(), 0);

    // The last mark reaches the next paint and is taken back there.
    view->setDirty(true);
    {
        Merra::CFrameLock lock(&frame);
        EXPECT_GT(frame.getDirtyRects().getCount(), 0);
    }
    editortest::paintOnce(frame);
    EXPECT_FALSE(view->isDirty());
}
