#include "lib/Merra_CTimerObject.h"

#include <algorithm>
#include <atomic>

#include "CORE/Lock.h"
#include "CORE/ThreadFunctions.h"
#include "CORE/TickCount.h"
#include "lib/Merra_HiddenMemo.h"

namespace Merra {

namespace {

constexpr int32_t kMaxTick = 15;
constexpr int32_t kMinTick = 1;

// Each thread has flags of its own, so that a thread that stopped itself can never be revived
// by the flags of the one that follows it.
struct TimerRun {
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
};

// The process-wide timer state; made on first use, stopped and torn down at module unload.
struct TimerState {
    TimerState() { Core::Threads::create_lock(lock); }
    ~TimerState();

    std::atomic<int32_t> tick{kMinTick};
    Core::Threads::ThreadHandle thread = nullptr;
    TimerRun* run = nullptr;
    // A thread that stopped itself and may still be on its way out; joined before another
    // starts and at unload.
    Core::Threads::ThreadHandle retired = nullptr;
    TimerRun* retiredRun = nullptr;
    Core::Threads::Lock lock;
    std::vector<TimerEntry> entries;
};

// Set once the state is gone: calls from later static destructors do nothing.
constinit bool serviceGone = false;
std::atomic<TimerSleepFunction> installedSleep{nullptr};
std::atomic<int32_t> threadsInLoop{0};
thread_local bool onTimerThread = false;
// What the call under way asked for with restUntilViewTreeChanges.
thread_local uint64_t restAsked = 0;

uint64_t restMark(uint32_t changeCount) { return (uint64_t(changeCount) << 1) | 1u; }

TimerState& state()
{
    static TimerState timerState;
    return timerState;
}

class StateLock {
public:
    explicit StateLock(TimerState& s) : s_(s) { Core::Threads::lock(s_.lock); }
    ~StateLock() { Core::Threads::unlock(s_.lock); }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    TimerState& s_;
};

void timerSleep(int32_t milliseconds)
{
    if (const TimerSleepFunction sleep = installedSleep.load(std::memory_order_acquire))
        sleep(milliseconds);
    else
        Core::Threads::sleep_ms(milliseconds);
}

int32_t shortestLiveInterval(const TimerState& s, const CTimerObject* except, bool& found)
{
    int32_t shortest = 0;
    found = false;
    for (const TimerEntry& entry : s.entries) {
        if (entry.dead || entry.object == except)
            continue;
        if (!found || entry.interval < shortest)
            shortest = entry.interval;
        found = true;
    }
    return shortest;
}

// Waits for a thread that is leaving or asked to leave, and frees its flags.
void joinThread(Core::Threads::ThreadHandle& thread, TimerRun*& run)
{
    if (thread)
        Core::Threads::kill_thread(thread);
    thread = nullptr;
    delete run;
    run = nullptr;
}

void stopLocked(TimerState& s)
{
    if (!s.thread) {
        if (!onTimerThread)
            joinThread(s.retired, s.retiredRun);
        return;
    }
    s.run->stop = true;
    if (onTimerThread) {
        // The thread leaves its loop after this pass; the next start joins it.
        s.retired = s.thread;
        s.retiredRun = s.run;
    } else {
        // It only tries the lock that we hold, so it reaches its stop check without us.
        joinThread(s.thread, s.run);
        joinThread(s.retired, s.retiredRun);
    }
    s.thread = nullptr;
    s.run = nullptr;
}

TimerState::~TimerState()
{
    {
        StateLock hold(*this);
        stopLocked(*this);
        entries.clear();
    }
    Core::Threads::destroy_lock(lock);
    serviceGone = true;
}

// One pass of the thread, under the timer lock.
void runPass(TimerState& s, TimerRun* run)
{
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(), [](const TimerEntry& e) { return e.dead; }),
                    s.entries.end());
    const uint32_t now = getTickCount();
    const uint64_t unchangedTree = restMark(getViewTreeChangeCount());
    // Entries appended by a call are visited in this pass too; the array only grows here.
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].dead)
            continue;
        if (--s.entries[i].countdown > 0)
            continue;
        if (s.entries[i].restingAt == unchangedTree) {
            s.entries[i].countdown = s.entries[i].reload;
            continue;
        }
        CTimerObject* object = s.entries[i].object;
        restAsked = 0;
        object->onTimer(int32_t(now - object->lastCallTick));
        if (s.entries.empty())
            break;
        // An object unregistered in its own call may be gone already.
        if (s.entries[i].dead)
            continue;
        s.entries[i].restingAt = restAsked;
        object->lastCallTick = now;
        s.entries[i].countdown = s.entries[i].reload;
    }
    if (s.entries.empty() && s.run == run)
        stopLocked(s);
}

}  // namespace

uint32_t timerThreadProc(void* argument)
{
    auto* run = static_cast<TimerRun*>(argument);
    TimerState& s = state();
    onTimerThread = true;
    ++threadsInLoop;
    for (;;) {
        timerSleep(s.tick.load());
        if (run->stop)
            break;
        if (!Core::Threads::try_lock(s.lock))
            continue;  // this pass is lost; the next call gets the real elapsed time
        runPass(s, run);
        Core::Threads::unlock(s.lock);
        if (run->stop)
            break;
    }
    --threadsInLoop;
    run->finished = true;
    return 0;
}

CTimerObject::~CTimerObject() { unregisterTimer(this); }

bool CTimerObject::registerTimer(CTimerObject* object, int32_t intervalMs, bool callNow)
{
    if (serviceGone || !object)
        return true;
    TimerState& s = state();
    StateLock hold(s);

    bool others = false;
    const int32_t shortest = shortestLiveInterval(s, object, others);
    const int32_t tick = std::max(kMinTick, std::min(kMaxTick, others ? std::min(shortest, intervalMs) : intervalMs));
    if (tick != s.tick.load()) {
        s.tick = tick;
        for (TimerEntry& entry : s.entries)
            entry.countdown = entry.reload = entry.interval / tick;
    }

    if (!s.thread && onTimerThread && s.retired) {
        // Stopped itself earlier in this very pass (the only retired thread a timer thread can
        // see is itself): it simply goes on.
        s.thread = s.retired;
        s.run = s.retiredRun;
        s.retired = nullptr;
        s.retiredRun = nullptr;
        s.run->stop = false;
    }
    if (!s.thread) {
        // A thread that stopped itself may still be on its way out: never two at once.
        joinThread(s.retired, s.retiredRun);
        auto* run = new TimerRun;
        s.thread = Core::Threads::create_thread(&timerThreadProc, run, Core::Threads::kThreadPriorityBelowNormal);
        if (s.thread)
            s.run = run;
        else
            delete run;
    }

    auto found = std::find_if(s.entries.begin(), s.entries.end(),
                              [object](const TimerEntry& e) { return e.object == object; });
    if (found != s.entries.end()) {
        found->interval = intervalMs;
        found->countdown = found->reload = intervalMs / tick;
        found->dead = false;
        found->restingAt = 0;
        if (callNow)
            object->onTimer(0);
        object->lastCallTick = getTickCount();
    } else {
        TimerEntry entry;
        entry.object = object;
        entry.interval = intervalMs;
        entry.countdown = entry.reload = intervalMs / tick;
        s.entries.push_back(entry);
        object->lastCallTick = getTickCount();
        if (callNow)
            object->onTimer(0);
    }
    return true;
}

bool CTimerObject::unregisterTimer(CTimerObject* object)
{
    if (serviceGone)
        return true;
    TimerState& s = state();
    StateLock hold(s);
    for (TimerEntry& entry : s.entries)
        if (entry.object == object)
            entry.dead = true;
    return true;
}

int32_t CTimerObject::getShortestInterval()
{
    if (serviceGone)
        return 0;
    TimerState& s = state();
    StateLock hold(s);
    bool found = false;
    return shortestLiveInterval(s, nullptr, found);
}

void CTimerObject::restUntilViewTreeChanges(uint32_t changeCount)
{
    if (onTimerThread)
        restAsked = restMark(changeCount);
}

void CTimerObject::stopTimerThread()
{
    if (serviceGone)
        return;
    TimerState& s = state();
    StateLock hold(s);
    stopLocked(s);
}

std::vector<TimerEntry> getTimerEntries()
{
    if (serviceGone)
        return {};
    TimerState& s = state();
    StateLock hold(s);
    return s.entries;
}

int32_t getTimerTick() { return serviceGone ? kMinTick : state().tick.load(); }

bool isTimerThreadRunning()
{
    if (serviceGone)
        return false;
    TimerState& s = state();
    StateLock hold(s);
    return s.thread != nullptr;
}

int32_t getTimerThreadCount() { return threadsInLoop.load(); }

void installTimerSleep(TimerSleepFunction sleep) { installedSleep.store(sleep, std::memory_order_release); }

}  // namespace Merra
