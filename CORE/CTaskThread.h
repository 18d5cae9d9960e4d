#pragma once

#include <cstdint>
#include <functional>

#include "CORE/ThreadFunctions.h"

namespace Core::Threads {

// One background task: a thread at below-normal priority that runs a callable once.
// The caller allocates the record with new and starts it with run_async or run_async_with_arg.
struct CTaskThread {
    CTaskThread() = default;
    ~CTaskThread();
    CTaskThread(const CTaskThread&) = delete;
    CTaskThread& operator=(const CTaskThread&) = delete;

    ThreadHandle thread = nullptr;  // null when the thread could not be created
    std::function<void()> job;
    std::function<void(void*)> job_with_arg;
    void* user = nullptr;
    int32_t flags = 0;  // kTaskDeleteWhenDone: the task frees itself after its job
};

constexpr int32_t kTaskDeleteWhenDone = 1;

// Both return the record; a self-deleting record must not be touched after the call.
CTaskThread* run_async(CTaskThread* task, std::function<void()> job, int32_t flags = 0);
CTaskThread* run_async_with_arg(CTaskThread* task, std::function<void(void*)> job, void* user,
                                int32_t flags = 0);

// Waits for the task's thread to end; returns at once when called from that thread.
void join_async(CTaskThread* task);
bool is_other_thread(CTaskThread* task);
// Closes the thread handle and drops both callables without waiting.
void release_async(CTaskThread* task);
// release_async, then frees the record when bit 0 of deleteFlag is set.
void delete_task_thread(CTaskThread* task, int32_t deleteFlag);
// Clears the owner's pointer, waits for the task's thread and frees the record; nothing for a
// null pointer.
void finish_task(CTaskThread*& task);

}  // namespace Core::Threads
