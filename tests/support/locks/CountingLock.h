#pragma once

// The system's lock as this test program links it: the same re-entrant critical section, and
// on a watched thread every take that finds the lock held by another thread is counted before
// it waits; and the takes of one chosen lock on the threads that are not watched.

#include <cstdint>

#include "CORE/Lock.h"

namespace testsupport {

class LockWaitCounter {
public:
    // Watches the calling thread until the counter ends; made and ended on the same thread.
    LockWaitCounter();
    ~LockWaitCounter();
    LockWaitCounter(const LockWaitCounter&) = delete;
    LockWaitCounter& operator=(const LockWaitCounter&) = delete;

    int64_t count() const;
    // How many of the waits were on this lock.
    int64_t countOn(const Core::Threads::Lock* lock) const;
};

// Counts, while it lives, how often threads that no LockWaitCounter watches take the lock, and
// a second one if given (a wait or a successful try): the holds that a watched audio thread may
// meet. One counter at a time.
class LockTakeCounter {
public:
    explicit LockTakeCounter(const Core::Threads::Lock* lock, const Core::Threads::Lock* second = nullptr);
    ~LockTakeCounter();
    LockTakeCounter(const LockTakeCounter&) = delete;
    LockTakeCounter& operator=(const LockTakeCounter&) = delete;

    // The first lock's takes.
    int64_t count() const;
    int64_t countOfSecond() const;
};

}  // namespace testsupport
