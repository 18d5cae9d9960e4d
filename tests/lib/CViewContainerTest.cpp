/*
 * Checks how views are released and when the frame lock is held. A second thread probes the lock,
 * and a view whose destructor runs that probe reports whether the frame was locked at the moment
 * of its release. The tests read reference counts, parent links and flags after each container
 * call, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <thread>

#include "lib/CFrame.h"
#include "lib/CViewContainer.h"

namespace {

bool lockedElsewhere(Merra::CFrame* frame)
{
    bool taken = false;
    // The lock is reentrant, so a try from the thread that holds it would succeed; only another
    // thread can see it as taken. The join comes before the result is read.
    std::thread([&] {
        taken = frame->tryLock();
        if (taken)
            frame->unlock();
    }).join();
    return !taken;
}

// Records whether the frame was locked while the view was released.
class Probe : public Merra::CView {
public:
    // Both pointers must outlive the probe, because its destructor uses them.
    Probe(Merra::CFrame* frame, bool* lockedAtRelease) : frame_(frame), lockedAtRelease_(lockedAtRelease) {}
    ~Probe() override { *lockedAtRelease_ = lockedElsewhere(frame_); }

private:
    Merra::CFrame* frame_;
    bool* lockedAtRelease_;
};

TEST(CViewContainer, RemoveAllReleasesOrHandsBackUnderTheFrameLock)
{
    Merra::CFrame frame(Merra::CRect(0, 0, 100, 100));
    auto* container = new Merra::CViewContainer;
    frame.addView(container);
    bool lockedAtRelease = false;
    container->addView(new Probe(&frame, &lockedAtRelease));
    auto* kept = new Merra::CView;
    container->addView(kept);
    // Count 2: one from creation, one from here. removeAll(true) drops one, leaving 1 and the view
    // alive to inspect.
    kept->remember();

    container->removeAll(true);
    EXPECT_TRUE(lockedAtRelease);
    EXPECT_EQ(container->getNumViews(), 0);
    EXPECT_EQ(kept->getReferenceCount(), 1);
    EXPECT_EQ(kept->getParentView(), nullptr);
    EXPECT_FALSE(lockedElsewhere(&frame));

    container->addView(kept);
    kept->remember();
    // Without release the count stays at 2, so two forget calls are needed to end the view.
    container->removeAll(false);
    EXPECT_EQ(kept->getReferenceCount(), 2);
    kept->forget();
    kept->forget();
}

TEST(CViewContainer, VisibilityReachesTheChildrenAndDirtinessDoesNot)
{
    Merra::CViewContainer container;
    auto* child = new Merra::CView;
    container.addView(child);
    container.setVisible(false);
    EXPECT_FALSE(child->isVisible());
    container.setVisible(true);
    EXPECT_TRUE(child->isVisible());
    container.setDirty(true);
    EXPECT_TRUE(container.isDirty());
    EXPECT_FALSE(child->isDirty());
    EXPECT_TRUE(container.removeView(child, true));
    EXPECT_FALSE(container.removeView(child, true));
}

TEST(CFrame, TheFrameLockIsReentrantAndANullFrameOrViewTakesNone)
{
    Merra::CFrame frame;
    {
        Merra::CFrameLock outer(&frame);
        Merra::CFrameLock inner(&frame);
        EXPECT_TRUE(outer.holdsLock());
        EXPECT_TRUE(lockedElsewhere(&frame));
    }
    EXPECT_FALSE(lockedElsewhere(&frame));

    Merra::CView loose;
    Merra::CFrameLock none(&loose);
    EXPECT_FALSE(none.holdsLock());
    Merra::CFrameLock nullFrame(static_cast<Merra::CFrame*>(nullptr));
    EXPECT_FALSE(nullFrame.holdsLock());
    Merra::CFrameLock nullView(static_cast<const Merra::CView*>(nullptr));
    EXPECT_FALSE(nullView.holdsLock());

    auto* view = new Merra::CView;
    frame.addView(view);
    EXPECT_EQ(view->getFrame(), &frame);
    // Declared after the frame, so it unlocks before the frame is destroyed.
    Merra::CFrameLock throughView(view);
    EXPECT_TRUE(throughView.holdsLock());
    EXPECT_TRUE(lockedElsewhere(&frame));
}

}  // namespace
