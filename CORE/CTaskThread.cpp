#include "CORE/CTaskThread.h"

#include <utility>

namespace Core::Threads {

namespace {

uint32_t taskBody(void* parameter)
{
    auto* task = static_cast<CTaskThread*>(parameter);
    const bool selfDelete = (task->flags & kTaskDeleteWhenDone) != 0;
    try {
        if (task->job)
            task->job();
        else if (task->job_with_arg)
            task->job_with_arg(task->user);
    } catch (...) {
        // A job that throws ends like one that returns.
    }
    if (selfDelete)
        delete_task_thread(task, 1);
    return 0;
}

// The thread starts suspended so that the handle is in the record before a self-deleting
// task can free it.
CTaskThread* start(CTaskThread* task)
{
    // Nobody waits for a self-deleting task: a host may unload the module while it runs.
    const bool unwaited = (task->flags & kTaskDeleteWhenDone) != 0;
    ThreadHandle thread =
        unwaited ? os::createUnwaitedThread(&taskBody, task, true) : os::createThread(&taskBody, task, true);
    if (thread)
        os::setThreadPriority(thread, kThreadPriorityBelowNormal);
    os::setThreadAffinityMask(thread, kAffinityAllProcessors);
    task->thread = thread;
    if (thread)
        os::resumeThread(thread);
    return task;
}

void prepare(CTaskThread* task, int32_t flags, void* user)
{
    task->job = nullptr;
    task->job_with_arg = nullptr;
    task->user = user;
    task->flags = flags;
}

}  // namespace

CTaskThread::~CTaskThread() { close_handle(thread); }

CTaskThread* run_async(CTaskThread* task, std::function<void()> job, int32_t flags)
{
    if (!task)
        return nullptr;
    prepare(task, flags, nullptr);
    task->job = std::move(job);
    return start(task);
}

CTaskThread* run_async_with_arg(CTaskThread* task, std::function<void(void*)> job, void* user, int32_t flags)
{
    if (!task)
        return nullptr;
    prepare(task, flags, user);
    task->job_with_arg = std::move(job);
    return start(task);
}

void join_async(CTaskThread* task)
{
    if (task && is_other_thread(task))
        os::waitThread(task->thread, os::kInfinite);
}

bool is_other_thread(CTaskThread* task)
{
    return task && os::threadId(task->thread) != os::currentThreadId();
}

void release_async(CTaskThread* task)
{
    if (!task)
        return;
    close_handle(task->thread);
    task->thread = nullptr;
    task->job_with_arg = nullptr;
    task->job = nullptr;
}

void delete_task_thread(CTaskThread* task, int32_t deleteFlag)
{
    release_async(task);
    if (deleteFlag & 1)
        delete task;
}

void finish_task(CTaskThread*& task)
{
    CTaskThread* finishing = task;
    if (!finishing)
        return;
    task = nullptr;
    join_async(finishing);
    delete_task_thread(finishing, 1);
}

}  // namespace Core::Threads
