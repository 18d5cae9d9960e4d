#pragma once

#include <cstdint>

#include "platform/os/OsWait.h"

namespace os {

// Thread priorities in the numbering the callers use; Linux applies them as niceness, best effort.
constexpr int32_t kThreadPriorityIdle = -15;
constexpr int32_t kThreadPriorityLowest = -2;
constexpr int32_t kThreadPriorityBelowNormal = -1;
constexpr int32_t kThreadPriorityNormal = 0;
constexpr int32_t kThreadPriorityAboveNormal = 1;
constexpr int32_t kThreadPriorityHighest = 2;
constexpr int32_t kThreadPriorityTimeCritical = 15;

struct ThreadObject;

// A thread handle: stays valid after the thread ends until it is closed.
using ThreadHandle = ThreadObject*;
using ThreadRoutine = uint32_t (*)(void* parameter);

// Starts a thread running routine(parameter); suspended threads wait for resumeThread.
// Returns null when the system refuses a thread.
ThreadHandle createThread(ThreadRoutine routine, void* parameter, bool suspended);
bool resumeThread(ThreadHandle thread);
// As createThread, for a thread nobody waits for: while it runs, a host's unload of the module
// leaves the module's code mapped, so that the thread can finish (the module then stays loaded
// until the process ends). Returns once the thread holds the module.
ThreadHandle createUnwaitedThread(ThreadRoutine routine, void* parameter, bool suspended);

// Releases the handle; a still running thread goes on and frees its resources when it ends.
bool closeThreadHandle(ThreadHandle thread);

// Waits until the thread has ended; a thread cannot wait for itself (kWaitFailed).
uint32_t waitThread(ThreadHandle thread, uint32_t timeoutMs);

// The calling thread as a handle that need not be closed.
ThreadHandle currentThread();

// Process-unique id; never reused while the process runs.
uint64_t threadId(ThreadHandle thread);
uint64_t currentThreadId();

// Records the priority and applies it when the system lets us; a refused change is ignored.
bool setThreadPriority(ThreadHandle thread, int32_t priority);
// The last priority asked for (normal when none was).
int32_t getThreadPriority(ThreadHandle thread);

// Processors 0..63 as a bit mask; returns the previous mask, 0 on failure.
uint64_t setThreadAffinityMask(ThreadHandle thread, uint64_t mask);
uint64_t getThreadAffinityMask(ThreadHandle thread);

// Cooperative stop: the thread's own sleeps end early and stopRequested() turns true on it.
void requestThreadStop(ThreadHandle thread);
bool stopRequested();

// Sleeps on the calling thread; 0 yields. A stop request for this thread ends it early.
void sleepMs(uint32_t milliseconds);

// Milliseconds on a monotonic clock, 32 bits wide (wraps after 49.7 days).
uint32_t tickCount();

// A monotonic clock in 100 ns units.
int64_t systemTime100ns();

}  // namespace os
