#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "source/engine/oscillator/RowLock.h"

namespace {

// Threads that take the lock for a short section each, many times: the sections never overlap
// and no increment made under the lock is lost, whether a taker found the lock free or slept.
TEST(RowLockTest, SectionsOfContendingThreadsNeverOverlap)
{
    constexpr int32_t kThreads = 4;
    constexpr int32_t kRounds = 20000;
    RowLock lock;
    int64_t counter = 0;  // written only under the lock
    std::atomic<int32_t> inside{0};
    std::atomic<int32_t> mostInside{0};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int32_t r = 0; r < kRounds; ++r) {
                std::lock_guard<RowLock> guard(lock);
                const int32_t now = inside.fetch_add(1) + 1;
                int32_t most = mostInside.load();
                while (now > most && !mostInside.compare_exchange_weak(most, now)) {
                }
                ++counter;
                inside.fetch_sub(1);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mostInside.load(), 1) << "threads inside the section at once";
    EXPECT_EQ(counter, int64_t(kThreads) * kRounds);
}

// A taker that finds the lock held gets it only after the holder lets go, and is woken then:
// a lost wake-up would leave the thread waiting and the join hanging.
TEST(RowLockTest, AHeldLockKeepsATakerOutUntilItIsReleased)
{
    RowLock lock;
    lock.lock();
    EXPECT_FALSE(lock.try_lock()) << "a held lock taken again";
    std::atomic<bool> started{false};
    std::atomic<bool> acquired{false};
    std::thread taker([&] {
        started.store(true);
        lock.lock();
        acquired.store(true);
        lock.unlock();
    });
    while (!started.load())
        std::this_thread::yield();
    // Long enough for the taker to reach its wait on most runs, so that the unlock below wakes it.
    bool takenWhileHeld = false;
    for (int32_t i = 0; i < 2000 && !takenWhileHeld; ++i) {
        std::this_thread::yield();
        takenWhileHeld = acquired.load();
    }
    lock.unlock();
    taker.join();
    EXPECT_FALSE(takenWhileHeld) << "taken while held";
    EXPECT_TRUE(acquired.load());
    ASSERT_TRUE(lock.try_lock()) << "free again after the taker's unlock";
    lock.unlock();
}

}  // namespace
