/*
 * Runs jobs through the task thread functions and checks what a caller may rely on from start to
 * release. A test hands a CTaskThread record to run_async or run_async_with_arg, waits with
 * join_async and then gives the record to delete_task_thread, whose second argument tells whether
 * the record itself is freed. Self-deleting tasks are the exception: they are neither joined nor
 * released by the test, which watches a counter instead. Values shared with a running job are
 * atomics, and flags hold a job in place where its thread must still be alive while it is
 * examined.
 */
#include "CORE/CTaskThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Core::Threads;

namespace {

// Spins (yielding) until the condition holds or a generous limit passes.
template <typename Condition>
bool eventually(Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

TEST(CTaskThread, RunsTheJobOnceOnAnotherThread)
{
    std::atomic<int> calls{0};
    std::atomic<uint64_t> jobThread{0};
    auto* task = run_async(new CTaskThread, [&] {
        ++calls;
        jobThread = os::currentThreadId();
    });
    ASSERT_NE(task, nullptr);
    ASSERT_NE(task->thread, nullptr);
    EXPECT_TRUE(is_other_thread(task));
    join_async(task);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_NE(jobThread.load(), os::currentThreadId());
    // The thread handle stays usable after the join, up to delete_task_thread, so the id can still
    // be compared here.
    EXPECT_EQ(jobThread.load(), os::threadId(task->thread));
    delete_task_thread(task, 1);
}

TEST(CTaskThread, JobWithArgumentGetsTheUserPointer)
{
    int target = 0;
    auto* task = run_async_with_arg(new CTaskThread, [](void* user) { *static_cast<int*>(user) = 42; }, &target);
    EXPECT_EQ(task->user, &target);
    join_async(task);
    EXPECT_EQ(target, 42);
    delete_task_thread(task, 1);
}

TEST(CTaskThread, RunsBelowNormalOnTheFirst32Processors)
{
    std::atomic<bool> release{false};
    std::atomic<bool> running{false};
    // The job spins until released, so its thread is surely alive while the priority and the
    // affinity are read.
    auto* task = run_async(new CTaskThread, [&] {
        running = true;
        while (!release)
            std::this_thread::yield();
    });
    ASSERT_TRUE(eventually([&] { return running.load(); }));
    EXPECT_EQ(os::getThreadPriority(task->thread), kThreadPriorityBelowNormal);
    // The expected mask starts from the processors this thread may use, so the test also holds
    // where the process is confined to a few of them.
    const uint64_t allowed = os::getThreadAffinityMask(os::currentThread()) & kAffinityAllProcessors;
    EXPECT_EQ(os::getThreadAffinityMask(task->thread), allowed);
    release = true;
    join_async(task);
    delete_task_thread(task, 1);
}

TEST(CTaskThread, JoinFromInsideItsOwnJobReturnsAtOnce)
{
    auto* task = new CTaskThread;
    std::atomic<bool> joinedInside{false};
    // The two flags start at the values that would fail the test, so a job that never got to set
    // them cannot pass.
    std::atomic<bool> otherInside{true};
    std::atomic<bool> go{false};
    run_async(task, [&] {
        // Holds the job until run_async has returned, so the record is filled in before the job
        // asks about its own thread.
        while (!go)
            std::this_thread::yield();
        otherInside = is_other_thread(task);
        // A thread that waited for its own end here would never finish, and the outer join would
        // hang with it.
        join_async(task);
        joinedInside = true;
    });
    go = true;
    join_async(task);
    EXPECT_TRUE(joinedInside.load());
    EXPECT_FALSE(otherInside.load());
    delete_task_thread(task, 1);
}

TEST(CTaskThread, SelfDeletingTasksFreeThemselves)
{
    // Leak and use-after-free checks of the sanitizer builds cover the records.
    constexpr int kTasks = 200;
    std::atomic<int> done{0};
    for (int i = 0; i < kTasks; ++i)
        run_async(new CTaskThread, [&done] { ++done; }, kTaskDeleteWhenDone);
    // No pointers were kept, so the counter is the only sign of completion. It lives on this stack
    // and the jobs refer to it, so the test has to wait for all 200 increments.
    EXPECT_TRUE(eventually([&] { return done.load() == kTasks; }));
}

TEST(CTaskThread, ManyJoinedTasksEachRunOnce)
{
    constexpr int kTasks = 200;
    // Sized once at construction, because atomics can be neither copied nor moved by a growing
    // vector.
    std::vector<std::atomic<int>> runs(kTasks);
    std::vector<CTaskThread*> tasks;
    for (int i = 0; i < kTasks; ++i) {
        tasks.push_back(run_async(new CTaskThread, [&runs, i] { ++runs[i]; }));
        // Joining in batches keeps at most 16 tasks open. Since 200 is 12 times 16 plus 8, the
        // second condition is what collects the last 8.
        if (tasks.size() == 16 || i == kTasks - 1) {
            for (CTaskThread* task : tasks) {
                join_async(task);
                delete_task_thread(task, 1);
            }
            tasks.clear();
        }
    }
    for (int i = 0; i < kTasks; ++i)
        EXPECT_EQ(runs[i].load(), 1) << "task " << i;
}

TEST(CTaskThread, JobThatThrowsStillEnds)
{
    std::atomic<bool> reached{false};
    auto* task = run_async(new CTaskThread, [&reached] {
        reached = true;
        throw 7;
    });
    join_async(task);  // the process goes on and the join returns
    EXPECT_TRUE(reached.load());
    delete_task_thread(task, 1);
}

TEST(CTaskThread, ReleaseDropsHandleAndJobsWithoutFreeing)
{
    CTaskThread task;
    run_async(&task, [] {});
    join_async(&task);
    // The record is a local object, so 0 is required here: it clears the handle and the jobs but
    // leaves the memory alone.
    delete_task_thread(&task, 0);
    EXPECT_EQ(task.thread, nullptr);
    EXPECT_FALSE(task.job);
    EXPECT_FALSE(task.job_with_arg);
}

TEST(CTaskThread, NullRecordStartsNothing)
{
    EXPECT_EQ(run_async(nullptr, [] {}), nullptr);
    EXPECT_EQ(run_async_with_arg(nullptr, [](void*) {}, nullptr), nullptr);
    join_async(nullptr);
    delete_task_thread(nullptr, 1);
}
