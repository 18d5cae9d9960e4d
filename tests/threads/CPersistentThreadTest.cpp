/*
 * Runs a CPersistentThread against a callback that records each job and the thread it ran on.
 * runJob on the test's thread and run on the worker take turns through the done event: the owner
 * waits, resets and triggers, then the worker records the job and sets done again. A thread-local
 * sentinel counts worker threads that have ended. Each test declares the callback before the
 * worker, so the worker is destroyed first and its thread never holds a dangling callback.
 */
#include "CORE/CPersistentThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace Core::Threads;

namespace {

constexpr int32_t kWork = 0x574F524B;  // the four characters WORK

// Set once the worker thread's thread-local storage has been torn down, that is, it has ended.
std::atomic<int> workerExits{0};

// The flag limits the count to threads that entered run: a thread whose sentinel was never touched
// ends without raising workerExits.
struct ExitSentinel {
    bool touched = false;
    ~ExitSentinel()
    {
        if (touched)
            ++workerExits;
    }
};

thread_local ExitSentinel sentinel;

// Records each job with the thread that ran it, then raises the completion signal.
class RecordingCallback : public IPersistentThreadCallback {
public:
    // Starts signalled because no job is pending yet; otherwise the first runJob would wait
    // forever.
    RecordingCallback() { done.mark_signalled(); }

    void run(int32_t job) override
    {
        sentinel.touched = true;
        // Published before the hold loop, so a test that reads the job number here knows the
        // worker has already taken that trigger.
        entered = job;
        while (job == holdJob && hold)
            os::sleepMs(0);
        {
            std::lock_guard<std::mutex> guard(mutex);
            jobs.push_back(job);
            threads.push_back(os::currentThreadId());
        }
        // Set only after the record is stored, so an owner returning from the wait finds the job
        // in the list.
        done.set();
    }

    std::vector<int32_t> recordedJobs()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return jobs;
    }

    std::vector<uint64_t> recordedThreads()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return threads;
    }

    // The owner's side of the hand-over: wait for the previous job, then trigger the next.
    void runJob(CPersistentThread& worker, int32_t job)
    {
        done.wait();
        // The reset must come before the trigger: a fast worker could otherwise set done first,
        // the reset would erase that, and the next wait would hang.
        done.reset();
        worker.trigger(job);
    }

    ThreadEvent done;
    std::atomic<int32_t> entered{0};
    std::atomic<int32_t> holdJob{-1};
    std::atomic<bool> hold{false};

private:
    // Guards both vectors; the readers return copies, so tests can look at them while the worker
    // appends.
    std::mutex mutex;
    std::vector<int32_t> jobs;
    std::vector<uint64_t> threads;
};

}  // namespace

TEST(CPersistentThread, RunsEachJobOnceOnItsOwnThread)
{
    RecordingCallback callback;
    uint64_t workerId = 0;
    {
        CPersistentThread worker(&callback);
        ASSERT_NE(worker.getThread(), nullptr);
        workerId = os::threadId(worker.getThread());
        callback.runJob(worker, kWork);
        callback.runJob(worker, 7);
        callback.done.wait();
    }
    EXPECT_EQ(callback.recordedJobs(), (std::vector<int32_t>{kWork, 7}));
    for (uint64_t thread : callback.recordedThreads()) {
        EXPECT_EQ(thread, workerId);
        EXPECT_NE(thread, os::currentThreadId());
    }
}

TEST(CPersistentThread, TriggersBeforeTheWorkerWakesMerge)
{
    RecordingCallback callback;
    {
        CPersistentThread worker(&callback);
        callback.holdJob = 1;
        callback.hold = true;
        callback.runJob(worker, 1);
        // The worker is held inside job 1 while the next two triggers arrive.
        while (callback.entered != 1)
            os::sleepMs(0);
        worker.trigger(2);
        // Replaces the pending 2, so the worker wakes once more with 3 and the record is 1, 3.
        worker.trigger(3);
        callback.hold = false;
        while (callback.recordedJobs().size() < 2)
            os::sleepMs(0);
    }
    EXPECT_EQ(callback.recordedJobs(), (std::vector<int32_t>{1, 3}));
}

TEST(CPersistentThread, DestructorStopsAnIdleWorkerWithoutCallingTheCallback)
{
    RecordingCallback callback;
    {
        CPersistentThread worker(&callback);
    }
    EXPECT_TRUE(callback.recordedJobs().empty());
}

TEST(CPersistentThread, NothingOfTheWorkerRunsAfterTheDestructor)
{
    RecordingCallback callback;
    // The counter runs on across tests in the process, so only the difference counts.
    const int exitsBefore = workerExits;
    {
        CPersistentThread worker(&callback);
        callback.runJob(worker, 5);
        callback.done.wait();
    }
    EXPECT_EQ(workerExits.load(), exitsBefore + 1) << "the worker thread has fully ended";
}

TEST(CPersistentThread, StartsAboveNormalAndCanBeRaised)
{
    RecordingCallback callback;
    CPersistentThread worker(&callback);
    EXPECT_EQ(os::getThreadPriority(worker.getThread()), kThreadPriorityAboveNormal);
    worker.set_priority(kThreadPriorityHighest);
    EXPECT_EQ(os::getThreadPriority(worker.getThread()), kThreadPriorityHighest);
}

TEST(CPersistentThread, StopBeforeDestructionAndWaitAfterStopReturn)
{
    RecordingCallback callback;
    CPersistentThread worker(&callback);
    worker.stop();
    EXPECT_EQ(worker.getThread(), nullptr);
    worker.stop();
    worker.wait_for_exit();
    worker.trigger(4);  // nobody runs it any more
    EXPECT_TRUE(callback.recordedJobs().empty());
}

TEST(CPersistentThread, WorkerWithoutCallbackStopsCleanly)
{
    CPersistentThread worker(nullptr);
    worker.trigger(1);
    worker.stop();
    EXPECT_EQ(worker.getThread(), nullptr);
}

TEST(CPersistentThread, HundredsOfHandOversRunInOrder)
{
    constexpr int kJobs = 300;
    RecordingCallback callback;
    {
        CPersistentThread worker(&callback);
        for (int job = 1; job <= kJobs; ++job)
            callback.runJob(worker, job);
        // The loop's own waits reach only job 299; this one covers job 300.
        callback.done.wait();
    }
    const std::vector<int32_t> jobs = callback.recordedJobs();
    ASSERT_EQ(jobs.size(), size_t{kJobs});
    for (int i = 0; i < kJobs; ++i)
        EXPECT_EQ(jobs[i], i + 1);
}
