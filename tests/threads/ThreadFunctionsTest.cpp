#include "CORE/ThreadFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace Core::Threads;

namespace {

struct Probe {
    std::atomic<int> calls{0};
    std::atomic<uint64_t> threadId{0};
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
};

uint32_t recordAndWait(void* parameter)
{
    auto* probe = static_cast<Probe*>(parameter);
    ++probe->calls;
    probe->threadId = os::currentThreadId();
    while (!probe->release)
        os::sleepMs(0);
    return 0;
}

// Sleeps far longer than any test may take, until it is asked to stop.
uint32_t sleepUntilStopped(void* parameter)
{
    auto* probe = static_cast<Probe*>(parameter);
    probe->calls = 1;
    while (!stop_requested())
        sleep_ms(60000);
    probe->ended = true;
    return 0;
}

double millisecondsOf(void (*action)(int32_t), int32_t argument)
{
    const auto start = std::chrono::steady_clock::now();
    action(argument);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(ThreadFunctions, CreateThreadRunsTheRoutineWithItsParameter)
{
    Probe probe;
    ThreadHandle thread = create_thread(&recordAndWait, &probe, 0);
    ASSERT_NE(thread, nullptr);
    probe.release = true;
    EXPECT_EQ(wait_forever(thread), os::kWaitObject0);
    EXPECT_EQ(probe.calls.load(), 1);
    EXPECT_EQ(probe.threadId.load(), os::threadId(thread));
    EXPECT_NE(probe.threadId.load(), os::currentThreadId());
    close_handle(thread);
}

TEST(ThreadFunctions, PriorityZeroStaysNormalOtherValuesAreRecorded)
{
    struct Row {
        int32_t asked;
        int32_t expected;
    };
    for (const Row row : {Row{0, kThreadPriorityNormal}, Row{kThreadPriorityBelowNormal, -1},
                          Row{kThreadPriorityAboveNormal, 1}, Row{kThreadPriorityHighest, 2}}) {
        SCOPED_TRACE(row.asked);
        Probe probe;
        ThreadHandle thread = create_thread(&recordAndWait, &probe, row.asked);
        ASSERT_NE(thread, nullptr);
        // Raising needs a privilege the tests may lack: the request is recorded either way.
        EXPECT_EQ(os::getThreadPriority(thread), row.expected);
        probe.release = true;
        wait_forever(thread);
        close_handle(thread);
    }
}

TEST(ThreadFunctions, NewThreadsMayRunOnTheFirst32Processors)
{
    Probe probe;
    ThreadHandle thread = create_thread(&recordAndWait, &probe, 0);
    const uint64_t allowed = os::getThreadAffinityMask(current_thread()) & kAffinityAllProcessors;
    EXPECT_EQ(os::getThreadAffinityMask(thread), allowed);
    probe.release = true;
    wait_forever(thread);
    close_handle(thread);
}

TEST(ThreadFunctions, SleepOfZeroOrLessOnlyYields)
{
    // A yield takes microseconds, but on a loaded machine any single one may be descheduled:
    // the fastest of several tries stays well under a real sleep of 10 ms.
    auto fastestOf = [](int32_t argument) {
        double fastest = 1e9;
        for (int attempt = 0; attempt < 10; ++attempt)
            fastest = std::min(fastest, millisecondsOf(&sleep_ms, argument));
        return fastest;
    };
    EXPECT_LT(fastestOf(0), 10.0);
    EXPECT_LT(fastestOf(-5), 10.0);
}

TEST(ThreadFunctions, SleepLastsAtLeastTheTimeAsked)
{
    EXPECT_GE(millisecondsOf(&sleep_ms, 3), 3.0);
}

TEST(ThreadFunctions, SameThreadComparesIds)
{
    Probe probe;
    ThreadHandle thread = create_thread(&recordAndWait, &probe, 0);
    EXPECT_TRUE(is_same_thread(current_thread(), current_thread()));
    EXPECT_TRUE(is_same_thread(thread, thread));
    EXPECT_FALSE(is_same_thread(thread, current_thread()));
    probe.release = true;
    wait_forever(thread);
    close_handle(thread);
}

TEST(ThreadFunctions, WaitsThatCouldNeverEndFailAtOnce)
{
    EXPECT_EQ(wait_forever(nullptr), os::kWaitFailed);
    EXPECT_EQ(wait_forever(current_thread()), os::kWaitFailed);
}

TEST(ThreadFunctions, KillThreadStopsASleepingThreadAndWaitsForIt)
{
    Probe probe;
    ThreadHandle thread = create_thread(&sleepUntilStopped, &probe, 0);
    ASSERT_NE(thread, nullptr);
    const auto start = std::chrono::steady_clock::now();
    kill_thread(thread);
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(probe.ended.load()) << "the thread has left its loop before kill_thread returns";
    EXPECT_LT(elapsed, 5000.0) << "the minute-long sleep was cut short";
}
