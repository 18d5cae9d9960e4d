#pragma once

#include <cstdint>

namespace testsupport {

// Counts the calling thread's switches into an interruptible sleep (a wait on a lock, an event
// or a timer), through the kernel's scheduler tracepoint. A sleep the kernel takes itself, such
// as a page fault waiting for memory to be freed, is uninterruptible and not counted.
class ThreadSleepCounter {
public:
    ThreadSleepCounter();
    ~ThreadSleepCounter();
    ThreadSleepCounter(const ThreadSleepCounter&) = delete;
    ThreadSleepCounter& operator=(const ThreadSleepCounter&) = delete;

    // False where the kernel gives no tracepoint access (no tracefs, no permission).
    bool available() const { return fd_ >= 0; }
    // Sleeps since construction; -1 when not available.
    int64_t count() const;

private:
    int fd_ = -1;
};

}  // namespace testsupport
