#pragma once

// The system's lock as this test program links it: the same re-entrant critical section, and
// on a watched thread every take that finds the lock held by another thread is counted before
// it waits.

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

}  // namespace testsupport
