#pragma once

#include <atomic>
#include <shared_mutex>
#include <thread>

// The reader-writer lock of the expansion catalogue. Both sides are re-entrant for the thread
// that holds them: a resolve that checks a file resolves again, and a scan registers folders
// through the same public operations that readers call. A thread that holds it shared must not
// ask for it exclusively (that would wait for itself).
class SharedContentLock {
public:
    SharedContentLock() = default;
    SharedContentLock(const SharedContentLock&) = delete;
    SharedContentLock& operator=(const SharedContentLock&) = delete;

    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

    bool heldExclusivelyByThisThread() const { return owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    // This thread's shared depth on this lock.
    int& sharedDepth();

    std::shared_mutex mutex;
    std::atomic<std::thread::id> owner{};
    int exclusiveDepth = 0;  // touched only by the owner
};

// Scope guards; the standard ones work too (the lock meets the shared-mutex requirements).
class SharedContentReadGuard {
public:
    explicit SharedContentReadGuard(SharedContentLock& lock) : lock(lock) { lock.lock_shared(); }
    ~SharedContentReadGuard() { lock.unlock_shared(); }
    SharedContentReadGuard(const SharedContentReadGuard&) = delete;
    SharedContentReadGuard& operator=(const SharedContentReadGuard&) = delete;

private:
    SharedContentLock& lock;
};

class SharedContentWriteGuard {
public:
    explicit SharedContentWriteGuard(SharedContentLock& lock) : lock(lock) { lock.lock(); }
    ~SharedContentWriteGuard() { lock.unlock(); }
    SharedContentWriteGuard(const SharedContentWriteGuard&) = delete;
    SharedContentWriteGuard& operator=(const SharedContentWriteGuard&) = delete;

private:
    SharedContentLock& lock;
};
