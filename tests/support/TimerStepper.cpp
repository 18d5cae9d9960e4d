#include "support/TimerStepper.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "CORE/ThreadFunctions.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CTimerObject.h"

namespace testsupport {

namespace {

std::atomic<uint32_t> clock{0};
std::mutex mutex;
std::condition_variable changed;
int64_t sleepsEntered = 0;  // under mutex
int64_t permits = 0;        // sleeps allowed to return
bool freeRunning = false;   // when tearing down: every sleep returns at once

uint32_t tick() { return clock.load(); }

void steppedSleep(int32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex);
    const int64_t mine = ++sleepsEntered;
    changed.notify_all();
    // A stop asked of the thread (stopTimerThread from a test) ends the sleep as the real one.
    while (!freeRunning && permits < mine && !Core::Threads::stop_requested())
        changed.wait_for(lock, std::chrono::milliseconds(1));
    clock += uint32_t(milliseconds > 0 ? milliseconds : 0);
}

}  // namespace

TimerStepper::TimerStepper(uint32_t startTick)
{
    Merra::CTimerObject::stopTimerThread();
    {
        std::lock_guard<std::mutex> lock(mutex);
        sleepsEntered = permits = 0;
        freeRunning = false;
    }
    clock = startTick;
    Merra::installTickCountSource(&tick);
    Merra::installTimerSleep(&steppedSleep);
}

TimerStepper::~TimerStepper()
{
    // Entries that are all dead go with the thread's own passes.
    for (int i = 0; i < 4 && Merra::isTimerThreadRunning(); ++i) {
        bool allDead = true;
        for (const Merra::TimerEntry& entry : Merra::getTimerEntries())
            allDead = allDead && entry.dead;
        if (!allDead || !pass())
            break;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        freeRunning = true;
    }
    changed.notify_all();
    Merra::CTimerObject::stopTimerThread();
    Merra::installTimerSleep(nullptr);
    Merra::installTickCountSource(nullptr);
}

bool TimerStepper::pass()
{
    std::unique_lock<std::mutex> lock(mutex);
    // The thread is either asleep already or on its way there, unless none runs.
    while (sleepsEntered <= permits) {
        if (!Merra::isTimerThreadRunning())
            return false;
        changed.wait_for(lock, std::chrono::milliseconds(1));
    }
    const int64_t target = ++permits;
    changed.notify_all();
    while (sleepsEntered <= target) {
        if (!Merra::isTimerThreadRunning())
            return true;  // it stopped itself in this pass
        changed.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

int TimerStepper::passes(int count)
{
    int ran = 0;
    while (ran < count && pass())
        ++ran;
    return ran;
}

uint32_t TimerStepper::now() const { return clock.load(); }

void TimerStepper::advance(uint32_t ms) { clock += ms; }

}  // namespace testsupport
