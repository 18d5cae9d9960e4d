/*
 * Tests the os:: thread calls with a body that spins until told to stop, so each test decides when
 * its thread may end. The thread gets a pointer to a Gate on the test's stack, marks ran, yields
 * until release is set, then marks finished and returns. A test must therefore set release before
 * it waits without a limit, and must keep the Gate alive until the thread's last write to it.
 */
#include "platform/os/OsThread.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Gate {
    std::atomic<bool> ran{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
};

uint32_t runUntilReleased(void* parameter)
{
    auto* gate = static_cast<Gate*>(parameter);
    gate->ran = true;
    while (!gate->release)
        std::this_thread::yield();
    // The thread's last access to the gate: whoever has seen finished may let the Gate go out of
    // scope.
    gate->finished = true;
    return 0;
}

}  // namespace

TEST(OsThread, SuspendedThreadRunsOnlyOnceResumed)
{
    Gate gate;
    os::ThreadHandle thread = os::createThread(&runUntilReleased, &gate, true);
    ASSERT_NE(thread, nullptr);
    // These yields give a thread that started too early the chance to set ran and be caught.
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(gate.ran.load());
    // Opened before the resume, so the body falls straight through its loop and the unlimited wait
    // can end.
    gate.release = true;
    EXPECT_TRUE(os::resumeThread(thread));
    EXPECT_EQ(os::waitThread(thread, os::kInfinite), os::kWaitObject0);
    EXPECT_TRUE(gate.finished.load());
    os::closeThreadHandle(thread);
}

TEST(OsThread, TimedWaitTimesOutWhileTheThreadRuns)
{
    Gate gate;
    os::ThreadHandle thread = os::createThread(&runUntilReleased, &gate, false);
    // The gate is still shut, so the thread cannot have ended, however it was scheduled.
    EXPECT_EQ(os::waitThread(thread, 1), os::kWaitTimeout);
    gate.release = true;
    EXPECT_EQ(os::waitThread(thread, 10000), os::kWaitObject0);
    EXPECT_EQ(os::waitThread(thread, 0), os::kWaitObject0) << "an ended thread stays signalled";
    EXPECT_EQ(os::waitThread(thread, os::kInfinite), os::kWaitObject0);
    os::closeThreadHandle(thread);
}

TEST(OsThread, SeveralThreadsMayWaitForOneThread)
{
    Gate gate;
    os::ThreadHandle thread = os::createThread(&runUntilReleased, &gate, false);
    std::atomic<int> returned{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // A waiter counts only if finished is already set when its wait returns, so a wait
            // that came back early would leave the total below 3.
            if (os::waitThread(thread, os::kInfinite) == os::kWaitObject0 && gate.finished)
                ++returned;
        });
    gate.release = true;
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(returned.load(), 3);
    os::closeThreadHandle(thread);
}

TEST(OsThread, ClosingTheHandleOfARunningThreadLetsItFinishAlone)
{
    // The sanitizer builds check that the detached thread's record is freed once it ends.
    Gate gate;
    os::ThreadHandle thread = os::createThread(&runUntilReleased, &gate, false);
    EXPECT_TRUE(os::closeThreadHandle(thread));
    gate.release = true;
    // With the handle closed there is nothing left to wait on; finished is the only sign that the
    // thread is done with the gate on this stack.
    while (!gate.finished)
        std::this_thread::yield();
    EXPECT_FALSE(os::closeThreadHandle(nullptr));
}

TEST(OsThread, IdsAreUniqueAndStable)
{
    Gate first, second;
    os::ThreadHandle a = os::createThread(&runUntilReleased, &first, false);
    os::ThreadHandle b = os::createThread(&runUntilReleased, &second, false);
    // Both gates are shut here, so both threads are alive and neither id can be a reused one.
    EXPECT_NE(os::threadId(a), os::threadId(b));
    EXPECT_NE(os::threadId(a), os::currentThreadId());
    EXPECT_EQ(os::currentThreadId(), os::threadId(os::currentThread()));
    EXPECT_EQ(os::threadId(nullptr), 0u);
    const uint64_t idOfA = os::threadId(a);
    first.release = second.release = true;
    os::waitThread(a, os::kInfinite);
    os::waitThread(b, os::kInfinite);
    EXPECT_EQ(os::threadId(a), idOfA) << "the handle still names its thread after it ended";
    os::closeThreadHandle(a);
    os::closeThreadHandle(b);
}

TEST(OsThread, AffinityStaysWithinTheProcessorsTheProcessWasGiven)
{
    // As `taskset` starts a process: the main thread narrowed to one of its processors.
    cpu_set_t given;
    CPU_ZERO(&given);
    ASSERT_EQ(sched_getaffinity(getpid(), sizeof(given), &given), 0);
    if (CPU_COUNT(&given) < 2)
        GTEST_SKIP() << "needs two processors to narrow to one";
    // Finds the lowest processor given; the count above ensures that the loop ends. With
    // processors 2 and 3 given, first is 2 and the mask below is 1 << 2 = 4.
    int first = 0;
    while (!CPU_ISSET(first, &given))
        ++first;
    // Shifting a 64-bit value by 64 or more is undefined, so such a processor has no mask here.
    if (first >= 64)
        GTEST_SKIP() << "the masks cover the first 64 processors only";
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    CPU_SET(first, &narrowed);
    ASSERT_EQ(sched_setaffinity(getpid(), sizeof(narrowed), &narrowed), 0);
    // Puts the mask back on every way out, a failed ASSERT's early return included, so later tests
    // keep their processors.
    struct Restore {
        cpu_set_t set;
        ~Restore() { sched_setaffinity(getpid(), sizeof(set), &set); }
    } restore{given};

    Gate gate;
    os::ThreadHandle thread = os::createThread(&runUntilReleased, &gate, false);
    ASSERT_NE(thread, nullptr);
    const uint64_t only = uint64_t{1} << first;
    EXPECT_EQ(os::setThreadAffinityMask(thread, ~uint64_t{0}), only);
    EXPECT_EQ(os::getThreadAffinityMask(thread), only);
    // A mask of none of the given processors is refused and changes nothing.
    EXPECT_EQ(os::setThreadAffinityMask(thread, ~only), 0u);
    EXPECT_EQ(os::getThreadAffinityMask(thread), only);
    gate.release = true;
    EXPECT_EQ(os::waitThread(thread, os::kInfinite), os::kWaitObject0);
    os::closeThreadHandle(thread);
}
