#pragma once

#include "platform/os/OsCriticalSection.h"

namespace Core::Threads {

// The lock of the whole system: a heap critical section, re-entrant for its owner.
// Held by value; the owner creates and destroys it explicitly.
struct Lock {
    os::CriticalSection* section = nullptr;
};

// 1024 spins before blocking: audio and editor threads contend only for short sections.
constexpr uint32_t kLockSpinCount = 0x80000400u;

bool create_lock(Lock& lock);
// Safe on a lock that was never created or is already destroyed.
void destroy_lock(Lock& lock);
void lock(Lock& lock);
void unlock(Lock& lock);
// True when the lock was taken without waiting; false on a lock that was never created.
bool try_lock(Lock& lock);

// Holds a lock for one scope; a null lock makes it do nothing, for code that runs unlocked.
class ScopedLock {
public:
    explicit ScopedLock(Lock* lock);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock* lock_;
    bool owns_;
};

// Tries a lock for one scope, for a thread that must not wait (the audio thread): held() says
// whether it got it, and only then is it released at the scope's end.
class ScopedTryLock {
public:
    explicit ScopedTryLock(Lock& lock) : lock_(lock), held_(try_lock(lock)) {}
    ~ScopedTryLock()
    {
        if (held_)
            unlock(lock_);
    }
    ScopedTryLock(const ScopedTryLock&) = delete;
    ScopedTryLock& operator=(const ScopedTryLock&) = delete;

    bool held() const { return held_; }

private:
    Lock& lock_;
    bool held_;
};

}  // namespace Core::Threads
