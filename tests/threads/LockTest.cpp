/*
 * Checks the lock functions and ScopedLock for re-entry, exclusion, null and uncreated locks, and
 * counting under contention. The fixture gives each of its tests a fresh lock, and whether it is
 * held is judged from a second thread, since the owner's own try succeeds either way.
 */
#include "CORE/Lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Core::Threads;

namespace {

// A lock created and destroyed around each test.
class LockTest : public ::testing::Test {
protected:
    // A failed creation skips the test body, but TearDown still runs.
    void SetUp() override { ASSERT_TRUE(create_lock(lock_)); }
    void TearDown() override { destroy_lock(lock_); }

    // Gives the lock back when the try succeeds, so asking leaves the hold count as it was. The
    // join makes the plain bool safe to read.
    bool takenByAnotherThread()
    {
        bool taken = false;
        std::thread other([&] {
            taken = try_lock(lock_);
            if (taken)
                unlock(lock_);
        });
        other.join();
        return taken;
    }

    Lock lock_;
};

TEST_F(LockTest, CreatedWithSpinCount1024)
{
    ASSERT_NE(lock_.section, nullptr);
    EXPECT_EQ(lock_.section->getSpinCount(), 1024u);
}

TEST_F(LockTest, ReentrantForItsOwnerAndExclusiveForOthers)
{
    lock(lock_);
    EXPECT_TRUE(try_lock(lock_));  // the owner may enter again
    EXPECT_FALSE(takenByAnotherThread());
    unlock(lock_);
    // Two holds less one unlock leaves one, so others stay shut out until the second unlock.
    EXPECT_FALSE(takenByAnotherThread()) << "still held once";
    unlock(lock_);
    EXPECT_TRUE(takenByAnotherThread());
}

TEST_F(LockTest, ScopedLockHoldsForItsScope)
{
    {
        ScopedLock guard(&lock_);
        EXPECT_FALSE(takenByAnotherThread());
    }
    EXPECT_TRUE(takenByAnotherThread());
}

TEST_F(LockTest, ScopedLockOnNullLockDoesNothing)
{
    lock(lock_);
    {
        ScopedLock none(nullptr);
    }
    // A stray unlock from the null guard would have released the one hold.
    EXPECT_FALSE(takenByAnotherThread());
    unlock(lock_);
}

TEST_F(LockTest, GuardsSharedCountUnderContention)
{
    constexpr int kThreads = 4;
    constexpr int kIncrements = 500;
    int count = 0;  // plain on purpose: only the lock keeps it consistent
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                ScopedLock guard(&lock_);
                // The inner guard is destroyed first and takes the holds from 2 to 1; the lock is
                // free for other threads only once the outer one ends. Lost increments would leave
                // the total below 4 * 500 = 2000.
                ScopedLock again(&lock_);
                ++count;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(count, kThreads * kIncrements);
}

TEST(LockWithoutSection, CallsOnAnUncreatedLockAreHarmless)
{
    Lock never;
    EXPECT_FALSE(try_lock(never));
    lock(never);
    unlock(never);
    destroy_lock(never);

    Lock once;
    ASSERT_TRUE(create_lock(once));
    destroy_lock(once);
    // The cleared pointer is what marks the lock as uncreated again.
    EXPECT_EQ(once.section, nullptr);
    destroy_lock(once);  // a second destroy finds nothing to free
}

}  // namespace
