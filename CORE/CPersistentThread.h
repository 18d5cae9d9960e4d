#pragma once

#include <atomic>
#include <cstdint>

#include "CORE/Lock.h"
#include "CORE/ThreadEvent.h"
#include "CORE/ThreadFunctions.h"

namespace Core::Threads {

// What the persistent worker runs for each job code it is woken with.
class IPersistentThreadCallback {
public:
    virtual ~IPersistentThreadCallback() = default;
    virtual void run(int32_t job) = 0;
};

// A long-lived worker at above-normal priority, woken by trigger with a job code. There is no
// queue: triggers that arrive before the worker wakes merge and only the last code runs, so the
// owner triggers the next job only once the previous job's completion signal is set. A trigger
// never blocks (an atomic word and a futex wake), so a real-time thread may wake the worker.
class CPersistentThread {
public:
    explicit CPersistentThread(IPersistentThreadCallback* callback);
    // Stops and joins the worker: nothing of it runs once the destructor returns.
    virtual ~CPersistentThread();
    CPersistentThread(const CPersistentThread&) = delete;
    CPersistentThread& operator=(const CPersistentThread&) = delete;

    void trigger(int32_t job);
    // Ends the worker and waits for it; does nothing once stopped.
    void stop();
    void set_priority(int32_t priority);
    void wait_for_exit();

    ThreadHandle getThread() const { return thread; }

private:
    static uint32_t workerLoop(void* parameter);

    IPersistentThreadCallback* callback;
    ThreadHandle thread = nullptr;
    std::atomic<uint32_t> wakes{0};  // raised by each trigger and by stop
    std::atomic<int32_t> job{0};
    std::atomic<bool> quit{false};
    Lock lock;  // held by the worker for its whole life
};

}  // namespace Core::Threads
