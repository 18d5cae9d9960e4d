#include "lib/Merra_CTimerObject.h"

#include <semaphore.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>

#include "CORE/Lock.h"
#include "CORE/ThreadFunctions.h"
#include "CORE/TickCount.h"
#include "CORE/SoundStartSignal.h"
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

// What the thread waits on between passes: any thread may end the wait without a lock, the
// audio thread included (a sound start), and an end that comes before the wait is kept.
class WakeSignal {
public:
    WakeSignal() { sem_init(&semaphore_, 0, 0); }
    ~WakeSignal() { sem_destroy(&semaphore_); }
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void wake() { sem_post(&semaphore_); }
    // Until woken or, with a timeout of 0 or more, until it has passed.
    void wait(int64_t timeoutMs)
    {
        if (timeoutMs < 0) {
            while (sem_wait(&semaphore_) != 0 && errno == EINTR) {
            }
        } else {
            timespec until{};
            clock_gettime(CLOCK_MONOTONIC, &until);
            const int64_t ns = int64_t(until.tv_nsec) + timeoutMs * 1000000;
            until.tv_sec += time_t(ns / 1000000000);
            until.tv_nsec = long(ns % 1000000000);
            while (sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
            }
        }
        // Wakes that piled up while awake are answered by the pass that follows.
        while (sem_trywait(&semaphore_) == 0) {
        }
    }

private:
    sem_t semaphore_;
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
    // Passes until an entry is due, as the last pass found; 0 when every entry rests.
    int32_t passesToSleep = 1;
    WakeSignal wakeSignal;
    // Set while entries rest until a view tree changes: the next change wakes the thread.
    std::atomic<bool> wakeOnTreeChange{false};
};

// Set once the state is gone: calls from later static destructors do nothing.
constinit bool serviceGone = false;
std::atomic<TimerSleepFunction> installedSleep{nullptr};
std::atomic<int32_t> threadsInLoop{0};
thread_local bool onTimerThread = false;
// What the call under way asked for with restUntilViewTreeChanges and restUntilSoundStarts.
thread_local uint64_t restAsked = 0;
thread_local uint64_t soundRestAsked = 0;

uint64_t restMark(uint32_t changeCount) { return (uint64_t(changeCount) << 1) | 1u; }
// The longest stretch of passes one wake-up accounts for; only resting entries see more.
constexpr int64_t kMaxPassesAtOnce = 1 << 20;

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
    s.wakeSignal.wake();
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

bool isResting(const TimerEntry& entry, uint64_t unchangedTree, uint64_t noSoundStart)
{
    return entry.restingAt == unchangedTree || entry.restingUntilSoundStart == noSoundStart;
}

// After a pass: how many passes the thread may sleep before an entry is due, and the wake-ups
// that end a rest. 0 when every entry rests.
int32_t planSleep(TimerState& s)
{
    const uint32_t treeCount = getViewTreeChangeCount();
    const uint32_t voiceCount = Core::getSoundStartCount();
    int64_t passes = 0;
    bool restOnTree = false, restOnSounds = false;
    for (const TimerEntry& entry : s.entries) {
        if (entry.dead)
            continue;
        if (isResting(entry, restMark(treeCount), restMark(voiceCount))) {
            restOnTree = restOnTree || entry.restingAt == restMark(treeCount);
            restOnSounds = restOnSounds || entry.restingUntilSoundStart == restMark(voiceCount);
            continue;
        }
        const int64_t due = std::max<int64_t>(1, entry.countdown);
        passes = passes == 0 ? due : std::min(passes, due);
    }
    s.wakeOnTreeChange = restOnTree;
    if (restOnSounds)
        Core::armSoundStartWaker([] { state().wakeSignal.wake(); });
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // A change between the look above and the arming would have woken nobody.
    if ((restOnTree && getViewTreeChangeCount() != treeCount) ||
        (restOnSounds && Core::getSoundStartCount() != voiceCount))
        return 1;
    return int32_t(passes);
}

// One pass of the thread, under the timer lock, for the passes that have gone by since the last
// one (0 when woken early: the resting entries are looked at again, the others wait on).
void runPass(TimerState& s, TimerRun* run, int64_t passes)
{
    s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(), [](const TimerEntry& e) { return e.dead; }),
                    s.entries.end());
    const uint32_t now = getTickCount();
    const uint64_t unchangedTree = restMark(getViewTreeChangeCount());
    const uint64_t noSoundStart = restMark(Core::getSoundStartCount());
    const int32_t elapsedPasses = int32_t(std::min(passes, kMaxPassesAtOnce));
    // Entries appended by a call are visited in this pass too; the array only grows here.
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].dead)
            continue;
        if (elapsedPasses > 0)
            s.entries[i].countdown = s.entries[i].countdown > INT32_MIN + elapsedPasses
                                         ? s.entries[i].countdown - elapsedPasses
                                         : INT32_MIN;
        if (s.entries[i].countdown > 0)
            continue;
        if (isResting(s.entries[i], unchangedTree, noSoundStart)) {
            s.entries[i].countdown = s.entries[i].reload;
            continue;
        }
        CTimerObject* object = s.entries[i].object;
        restAsked = 0;
        soundRestAsked = 0;
        object->onTimer(int32_t(now - object->lastCallTick));
        if (s.entries.empty())
            break;
        // An object unregistered in its own call may be gone already.
        if (s.entries[i].dead)
            continue;
        s.entries[i].restingAt = restAsked;
        s.entries[i].restingUntilSoundStart = soundRestAsked;
        object->lastCallTick = now;
        s.entries[i].countdown = s.entries[i].reload;
    }
    if (s.entries.empty() && s.run == run)
        stopLocked(s);
    s.passesToSleep = planSleep(s);
}

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

// Sleeps until the next entry is due or something wakes the thread; the passes that went by,
// counted from a start that moves on by whole ticks so that no fraction of one is lost.
// After a lost pass the old plan no longer holds: the thread comes back one tick later.
int64_t sleepUntilDue(TimerState& s, Clock::time_point& counted, bool passLost)
{
    const int32_t tick = s.tick.load();
    if (installedSleep.load(std::memory_order_acquire)) {
        // Tests step the thread one tick per sleep.
        timerSleep(tick);
        return 1;
    }
    int32_t passes = 0;
    if (passLost) {
        passes = 1;
    } else if (Core::Threads::try_lock(s.lock)) {
        passes = s.passesToSleep;
        Core::Threads::unlock(s.lock);
    } else {
        passes = 1;  // a registration is under way: it will need a new plan
    }
    const auto dueAt = counted + std::chrono::milliseconds(int64_t(passes) * tick);
    const int64_t timeoutMs =
        passes == 0 ? -1 : std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(dueAt - Clock::now()).count());
    s.wakeSignal.wait(timeoutMs);
    const auto now = Clock::now();
    const int64_t gone = std::chrono::duration_cast<std::chrono::milliseconds>(now - counted).count() / tick;
    counted += std::chrono::milliseconds(gone * tick);
    return gone;
}

}  // namespace

uint32_t timerThreadProc(void* argument)
{
    auto* run = static_cast<TimerRun*>(argument);
    TimerState& s = state();
    onTimerThread = true;
    ++threadsInLoop;
    Clock::time_point counted = Clock::now();
    // Passes that went by while a registration held the lock: the next pass counts them too.
    int64_t owed = 0;
    for (;;) {
        owed += sleepUntilDue(s, counted, owed > 0);
        if (run->stop)
            break;
        if (!Core::Threads::try_lock(s.lock))
            continue;  // a registration holds the lock: the next pass runs these passes too
        runPass(s, run, owed);
        owed = 0;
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
        found->restingUntilSoundStart = 0;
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
    // The thread plans anew; on the timer thread itself the pass under way does.
    if (!onTimerThread)
        s.wakeSignal.wake();
    return true;
}

bool CTimerObject::unregisterTimer(CTimerObject* object)
{
    if (serviceGone)
        return true;
    TimerState& s = state();
    StateLock hold(s);
    bool anyLive = false;
    for (TimerEntry& entry : s.entries) {
        if (entry.object == object)
            entry.dead = true;
        anyLive = anyLive || !entry.dead;
    }
    // The last one gone: the thread, maybe asleep for good, wakes to stop itself.
    if (!anyLive && !onTimerThread)
        s.wakeSignal.wake();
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

void CTimerObject::restUntilSoundStarts(uint32_t soundStartCount)
{
    if (onTimerThread)
        soundRestAsked = restMark(soundStartCount);
}

void wakeTimerThreadForViewTreeChange()
{
    if (serviceGone)
        return;
    TimerState& s = state();
    // Pairs with the thread's arming: either it sees the new count or this sees its flag.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (s.wakeOnTreeChange.load() && s.wakeOnTreeChange.exchange(false))
        s.wakeSignal.wake();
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

int32_t getPassesUntilDue()
{
    if (serviceGone)
        return 0;
    TimerState& s = state();
    StateLock hold(s);
    return s.passesToSleep;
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
