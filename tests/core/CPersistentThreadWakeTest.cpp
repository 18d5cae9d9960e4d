// Wakes of the persistent worker from a thread that must not wait. Counted outside the thread
// sanitizer, whose own runtime sleeps on its locks.
#include "CORE/CPersistentThread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "support/ThreadSleepCounter.h"

using namespace Core::Threads;

namespace {

constexpr int32_t kWork = 0x574F524B;

// The dispatcher's audio thread wakes the worker each time the last job is done, as a polling
// owner does here: thousands of wakes that meet the worker going to sleep and waking up, and
// the waking thread never sleeps on a lock for one.
TEST(CPersistentThread, AWakeFromAThreadThatMustNotWaitNeverSleeps)
{
    struct IdleFlagCallback : IPersistentThreadCallback {
        void run(int32_t) override
        {
            ++runs;
            idle.store(true, std::memory_order_release);
        }
        std::atomic<bool> idle{true};
        std::atomic<int32_t> runs{0};
    } callback;
    CPersistentThread worker(&callback);
    constexpr int32_t kWakes = 5000;
    int32_t wakes = 0;
    int64_t sleeps = 0;
    {
        // Without the scheduler's tracepoint every voluntary switch counts: the loop never
        // sleeps on its own.
        const auto voluntarySwitches = [] {
            rusage usage{};
            getrusage(RUSAGE_THREAD, &usage);
            return int64_t(usage.ru_nvcsw - usage.ru_majflt);
        };
        const int64_t switchesBefore = voluntarySwitches();
        const testsupport::ThreadSleepCounter counter;
        while (wakes < kWakes)
            if (callback.idle.exchange(false, std::memory_order_acq_rel)) {
                worker.trigger(kWork);
                ++wakes;
            }
        sleeps = counter.available() ? counter.count() : voluntarySwitches() - switchesBefore;
    }
    while (!callback.idle.load(std::memory_order_acquire))
        std::this_thread::yield();
    EXPECT_EQ(callback.runs.load(), kWakes);
    EXPECT_EQ(sleeps, 0) << "the waking thread slept on a lock";
}

}  // namespace
