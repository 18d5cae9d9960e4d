#pragma once

#include <cstdint>

#include "platform/os/OsThread.h"

namespace Core::Threads {

using ThreadHandle = os::ThreadHandle;
// Returns the thread's exit code, which nobody reads.
using ThreadRoutine = os::ThreadRoutine;

constexpr int32_t kThreadPriorityLowest = os::kThreadPriorityLowest;
constexpr int32_t kThreadPriorityBelowNormal = os::kThreadPriorityBelowNormal;
constexpr int32_t kThreadPriorityNormal = os::kThreadPriorityNormal;
constexpr int32_t kThreadPriorityAboveNormal = os::kThreadPriorityAboveNormal;
constexpr int32_t kThreadPriorityHighest = os::kThreadPriorityHighest;

// Every thread we start may run on processors 0 to 31.
constexpr uint64_t kAffinityAllProcessors = 0xFFFFFFFFu;

// Sleeps until the deadline has passed; 0 or less yields once.
void sleep_ms(int32_t milliseconds);

// Starts routine(parameter) at once; priority 0 leaves it at normal priority. Null on failure.
ThreadHandle create_thread(ThreadRoutine routine, void* parameter, int32_t priority);

// Ends a thread cooperatively: asks it to stop (its sleep_ms returns early and stop_requested
// turns true on it), waits until it has ended and closes the handle. A thread that never looks
// keeps the caller waiting.
void kill_thread(ThreadHandle thread);

// True on a thread that kill_thread has asked to stop.
bool stop_requested();

void close_handle(ThreadHandle thread);
// Returns os::kWaitObject0 once the thread has ended, os::kWaitFailed on a null handle or self.
uint32_t wait_forever(ThreadHandle thread);
ThreadHandle current_thread();
bool is_same_thread(ThreadHandle first, ThreadHandle second);
int32_t set_priority(ThreadHandle thread, int32_t priority);

}  // namespace Core::Threads
