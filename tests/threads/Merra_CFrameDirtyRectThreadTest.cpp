// Dirty rectangles collected on many threads while one thread paints: the frame lock keeps the
// collecting list consistent, and no rectangle is lost between two paints.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lib/Merra_CDirtyRectHelper.h"
#include "lib/Merra_CFrame.h"
#include "support/EditorFixtures.h"

namespace {

// Writes down the update rectangles it is painted with; only the painting thread calls it.
class UpdateRecorder : public Merra::CView {
public:
    explicit UpdateRecorder(const Merra::CRect& size) : CView(size) {}
    void drawRect(Merra::CDrawContext*, const Merra::CRect& update) override
    {
        updates.push_back(update);
        setDirty(false);
    }
    std::vector<Merra::CRect> updates;
};

bool inside(const Merra::CRect& inner, const Merra::CRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

TEST(CFrameDirtyRects, SixteenThreadsAddWhileTheGuiThreadPaints)
{
    constexpr int kThreads = 16;
    constexpr int kPerThread = 300;
    Merra::CFrame frame(Merra::CRect(0, 0, 200, 100));
    auto* recorder = new UpdateRecorder(Merra::CRect(0, 0, 200, 100));
    frame.addView(recorder);
    editortest::paintOnce(frame);
    recorder->updates.clear();

    std::vector<Merra::CRect> added[kThreads];
    std::atomic<int> running{kThreads};
    std::atomic<int> paints{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kPerThread; ++k) {
                // Half way, each waits for a paint, so that paints and additions overlap.
                while (k == kPerThread / 2 && paints.load() == 0)
                    std::this_thread::yield();
                const double x = (k * 7) % 190, y = t * 6;
                const Merra::CRect rect(x, y, x + 1 + k % 3, y + 5);
                frame.addDirtyRect(rect);
                added[t].push_back(rect);
            }
            running.fetch_sub(1);
        });
    while (running.load() > 0) {
        editortest::paintOnce(frame);
        paints.fetch_add(1);
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    editortest::paintOnce(frame);

    {
        Merra::CFrameLock lock(&frame);
        EXPECT_EQ(frame.getDirtyRects().getCount(), 0);
        EXPECT_FALSE(frame.isDirty());
    }
    // Every rectangle was painted by some paint after it was added: each lies inside one of
    // the painted rectangles (merged ones, or the whole frame when 512 piled up).
    for (int t = 0; t < kThreads; ++t)
        for (const Merra::CRect& rect : added[t]) {
            bool covered = false;
            for (const Merra::CRect& update : recorder->updates)
                covered = covered || inside(rect, update);
            ASSERT_TRUE(covered) << t << ": " << rect.left << ", " << rect.top;
        }
}
