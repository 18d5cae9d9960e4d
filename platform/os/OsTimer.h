#pragma once

#include <cstdint>

namespace os {

// A windowless timer's procedure: context as given to setTimer, the timer id, the tick count.
using TimerProc = void (*)(void* context, uint32_t timerId, uint32_t tickTime);

// Starts a periodic timer owned by the calling thread: its ticks are delivered only on that
// thread, by its message loop (dispatchTimers). Intervals below 10 ms count as 10 ms.
// Returns the new id, never 0.
uint32_t setTimer(uint32_t intervalMs, TimerProc procedure, void* context);
bool killTimer(uint32_t timerId);

// The message-loop step: runs, once each, the calling thread's timers that are due.
// Returns the number of procedures called.
int dispatchTimers();
// Runs every timer of the calling thread once, due or not: for a loop that did its own waiting,
// and for tests, which pump the timers by hand.
int dispatchTimersNow();

// The interval of a running timer, 0 when there is no such timer.
uint32_t timerInterval(uint32_t timerId);

// Replaceable: the tick count the timers are due by (null: tickCount). Timers started before a
// change of source are due once at the next dispatch.
using TimerTickSource = uint32_t (*)();
void installTimerTickSource(TimerTickSource source);

}  // namespace os
