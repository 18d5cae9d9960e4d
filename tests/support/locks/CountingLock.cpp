// Linked into this program in place of the product's lock functions: the archive's own object
// is then never pulled in, and the product carries no counting of its own.
#include "support/locks/CountingLock.h"

#include <atomic>
#include <new>

namespace {

constexpr int32_t kTrackedLocks = 16;

thread_local bool watched = false;
std::atomic<int64_t> waits{0};
// The first locks waited on, each with its count; the rest only in the total.
std::atomic<const Core::Threads::Lock*> waitedLocks[kTrackedLocks];
std::atomic<int64_t> waitsPerLock[kTrackedLocks];

// The lock whose takes on unwatched threads are counted, and the count.
std::atomic<const Core::Threads::Lock*> takenLock{nullptr};
std::atomic<int64_t> takesElsewhere{0};
std::atomic<const Core::Threads::Lock*> secondTakenLock{nullptr};
std::atomic<int64_t> secondTakesElsewhere{0};

void countTake(const Core::Threads::Lock* lock)
{
    if (watched)
        return;
    if (takenLock.load(std::memory_order_relaxed) == lock)
        takesElsewhere.fetch_add(1, std::memory_order_relaxed);
    else if (secondTakenLock.load(std::memory_order_relaxed) == lock)
        secondTakesElsewhere.fetch_add(1, std::memory_order_relaxed);
}

void countWait(const Core::Threads::Lock* lock)
{
    waits.fetch_add(1, std::memory_order_relaxed);
    for (int32_t i = 0; i < kTrackedLocks; ++i) {
        const Core::Threads::Lock* expected = nullptr;
        if (waitedLocks[i].compare_exchange_strong(expected, lock) || expected == lock) {
            waitsPerLock[i].fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
}

}  // namespace

namespace Core::Threads {

bool create_lock(Lock& lock)
{
    lock.section = new (std::nothrow) os::CriticalSection(kLockSpinCount);
    return lock.section != nullptr;
}

void destroy_lock(Lock& lock)
{
    delete lock.section;
    lock.section = nullptr;
}

void lock(Lock& lock)
{
    if (!lock.section)
        return;
    if (watched && !lock.section->tryEnter()) {
        countWait(&lock);
        lock.section->enter();
        return;
    }
    if (!watched) {
        lock.section->enter();
        countTake(&lock);
    }
}

void unlock(Lock& lock)
{
    if (lock.section)
        lock.section->leave();
}

bool try_lock(Lock& lock)
{
    if (!lock.section || !lock.section->tryEnter())
        return false;
    countTake(&lock);
    return true;
}

ScopedLock::ScopedLock(Lock* lock) : lock_(lock), owns_(true)
{
    if (lock_)
        Threads::lock(*lock_);
}

ScopedLock::~ScopedLock()
{
    if (lock_ && owns_)
        Threads::unlock(*lock_);
}

}  // namespace Core::Threads

namespace testsupport {

LockWaitCounter::LockWaitCounter()
{
    waits = 0;
    for (int32_t i = 0; i < kTrackedLocks; ++i) {
        waitedLocks[i] = nullptr;
        waitsPerLock[i] = 0;
    }
    watched = true;
}

LockWaitCounter::~LockWaitCounter() { watched = false; }

int64_t LockWaitCounter::count() const { return waits.load(); }

int64_t LockWaitCounter::countOn(const Core::Threads::Lock* lock) const
{
    for (int32_t i = 0; i < kTrackedLocks; ++i)
        if (waitedLocks[i].load() == lock)
            return waitsPerLock[i].load();
    return 0;
}

LockTakeCounter::LockTakeCounter(const Core::Threads::Lock* lock, const Core::Threads::Lock* second)
{
    takesElsewhere = 0;
    secondTakesElsewhere = 0;
    takenLock = lock;
    secondTakenLock = second;
}

LockTakeCounter::~LockTakeCounter()
{
    takenLock = nullptr;
    secondTakenLock = nullptr;
}

int64_t LockTakeCounter::count() const { return takesElsewhere.load(); }

int64_t LockTakeCounter::countOfSecond() const { return secondTakesElsewhere.load(); }

}  // namespace testsupport
