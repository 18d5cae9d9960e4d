#pragma once

#include <cstdint>
#include <vector>

namespace Merra {

// Something that wants periodic calls from the process-wide GUI timer thread. Derived classes
// register with an interval and get onTimer with the milliseconds since their previous call.
// One thread serves every registration; it starts with the first and stops by itself when none
// is left. Between passes it sleeps until the next entry is due, or for good while every entry
// rests; a registration, the last unregistration, a rest's end or a stop wakes it. Passes run
// under the timer lock, which the thread only tries: a registration or unregistration waits for
// a running pass, so once unregisterTimer returns no call is running or will come. The GUI
// thread may hold a frame lock while it (un)registers, so onTimer must only try a frame lock,
// never wait for one.
class CTimerObject {
public:
    CTimerObject() = default;
    CTimerObject(const CTimerObject&) = default;
    CTimerObject& operator=(const CTimerObject&) = default;
    // Unregisters: derived classes unregister in their own destructors first.
    virtual ~CTimerObject();

    // On the timer thread, under the timer lock; may register and unregister timers.
    virtual void onTimer(int32_t /*elapsedMs*/) {}

    // Registers the object, or changes its entry when it has one. With callNow, onTimer(0) runs
    // before this returns, on the caller's thread. Always true.
    static bool registerTimer(CTimerObject* object, int32_t intervalMs, bool callNow);
    // Marks the object's entries dead; the thread's next pass removes them. Always true.
    static bool unregisterTimer(CTimerObject* object);
    // Of the live entries; 0 when there is none.
    static int32_t getShortestInterval();
    // On the timer thread: it leaves its loop after the pass. Elsewhere: waits until it has ended.
    static void stopTimerThread();
    // From onTimer on the timer thread (elsewhere nothing): the entry's coming calls are skipped,
    // without touching the object, while the view tree change count (getViewTreeChangeCount)
    // stays at the value given. A new registration ends the rest.
    static void restUntilViewTreeChanges(uint32_t changeCount);
    // From onTimer on the timer thread (elsewhere nothing): as above, while the process's sound
    // start count (Core::getSoundStartCount) stays at the value given. For a display whose value
    // cannot change while nothing sounds; read the count before looking at what sounds.
    static void restUntilSoundStarts(uint32_t soundStartCount);

    // Written at registration and after every call.
    uint32_t lastCallTick = 0;
};

// The thread procedure; the argument is the thread's own stop and finished flags.
uint32_t timerThreadProc(void* run);

// One registration as the service holds it.
struct TimerEntry {
    CTimerObject* object = nullptr;  // not owned
    int32_t interval = 0;            // ms
    int32_t countdown = 0;           // passes until the next call
    int32_t reload = 0;              // passes between calls: interval / tick
    bool dead = false;
    uint64_t restingAt = 0;          // (change count << 1) | 1 while resting, else 0
    uint64_t restingUntilSoundStart = 0;  // (sound start count << 1) | 1 while resting, else 0
};

// Any thread, no lock: a view tree changed. Wakes the thread when an entry rests on it; the
// thread otherwise sleeps until its next entry is due.
void wakeTimerThreadForViewTreeChange();

// What the service holds now, taken under the timer lock.
std::vector<TimerEntry> getTimerEntries();
// The ms of one pass: intervals are counted in passes of this length.
int32_t getTimerTick();
// As the last pass planned: the passes the thread sleeps before the next one, 0 while every
// entry rests (it sleeps until something wakes it).
int32_t getPassesUntilDue();
// True from the start of a thread until it stops itself or is stopped.
bool isTimerThreadRunning();
// Timer threads inside their loop: never more than one.
int32_t getTimerThreadCount();

// Replaceable: the thread's sleep between passes (given the tick in ms); with it the thread sleeps
// one tick before every pass and wakes for nothing else. Null puts the system sleep back.
// Install it while no timer thread runs.
using TimerSleepFunction = void (*)(int32_t milliseconds);
void installTimerSleep(TimerSleepFunction sleep);

}  // namespace Merra
