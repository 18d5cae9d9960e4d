/*
 * Runs periodic callbacks on the thread that started them, without a timer thread: nothing fires
 * until that thread calls a dispatch function. setTimer records the owner's thread id and a due
 * time in one process-wide table behind a mutex, and dispatch picks the calling thread's entries
 * from it. Callbacks run with the mutex released, so they may start or kill timers themselves.
 */
#include "platform/os/OsTimer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/os/OsThread.h"

namespace os {

namespace {

// Shorter intervals are raised to this, as the system timer does.
constexpr uint32_t kMinimumInterval = 10;

struct Timer {
    uint64_t owner;  // thread id
    uint32_t interval;
    uint64_t due;  // tick on a 64-bit count, so a wrap of the 32-bit tick cannot stall it
    TimerProc procedure;
    void* context;
};

struct Timers {
    std::mutex mutex;
    std::map<uint32_t, Timer> running;
    uint32_t nextId = 1;
    uint64_t lastTick = 0;
    uint64_t tickBase = 0;
};

Timers& timers()
{
    // Never destroyed: objects torn down at exit may still call in.
    static Timers* instance = new Timers;
    return *instance;
}

std::atomic<TimerTickSource> tickSource{nullptr};

// Caller holds the mutex.
uint64_t now64(Timers& state)
{
    const TimerTickSource source = tickSource.load();
    const uint64_t tick = source ? source() : tickCount();
    // A tick below the low 32 bits of the last one is taken as a wrap: after 0xFFFFFFF0, a tick of
    // 0x10 raises the base by 2^32 and gives 0x100000010.
    if (tick < (state.lastTick & 0xFFFFFFFFu))
        state.tickBase += uint64_t{1} << 32;
    state.lastTick = state.tickBase + tick;
    return state.lastTick;
}

int dispatch(bool dueOnly)
{
    Timers& state = timers();
    const uint64_t self = currentThreadId();
    // Ids are collected first and looked up again before each call, because a callback may erase
    // the entry an iterator would point at.
    std::vector<uint32_t> ids;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        const uint64_t now = now64(state);
        for (const auto& [id, timer] : state.running)
            if (timer.owner == self && (!dueOnly || timer.due <= now))
                ids.push_back(id);
    }
    int delivered = 0;
    for (uint32_t id : ids) {
        TimerProc procedure = nullptr;
        void* context = nullptr;
        uint32_t tick = 0;
        {
            // A procedure may have killed this timer meanwhile; a killed timer gets no tick.
            std::lock_guard<std::mutex> lock(state.mutex);
            auto found = state.running.find(id);
            if (found == state.running.end())
                continue;
            const uint64_t now = now64(state);
            // Counted from now and not from the old due time, so missed ticks are not made up: a
            // 10 ms timer due at 100 but served at 135 runs once and is next due at 145.
            found->second.due = now + found->second.interval;
            procedure = found->second.procedure;
            context = found->second.context;
            tick = static_cast<uint32_t>(now);
        }
        procedure(context, id, tick);
        ++delivered;
    }
    return delivered;
}

}  // namespace

uint32_t setTimer(uint32_t intervalMs, TimerProc procedure, void* context)
{
    if (!procedure)
        return 0;
    if (intervalMs < kMinimumInterval)
        intervalMs = kMinimumInterval;
    Timers& state = timers();
    const uint64_t owner = currentThreadId();
    std::lock_guard<std::mutex> lock(state.mutex);
    uint32_t id = state.nextId;
    // Zero is the failure result, so the search skips it when the counter wraps, as well as ids
    // still running.
    while (id == 0 || state.running.count(id))
        ++id;
    state.nextId = id + 1;
    state.running[id] = Timer{owner, intervalMs, now64(state) + intervalMs, procedure, context};
    return id;
}

bool killTimer(uint32_t timerId)
{
    Timers& state = timers();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.running.erase(timerId) > 0;
}

int dispatchTimers() { return dispatch(true); }

int dispatchTimersNow() { return dispatch(false); }

uint32_t timerInterval(uint32_t timerId)
{
    Timers& state = timers();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.running.find(timerId);
    return found == state.running.end() ? 0 : found->second.interval;
}

void installTimerTickSource(TimerTickSource source) { tickSource.store(source); }

}  // namespace os
