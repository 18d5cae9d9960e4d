#include "CORE/Lock.h"

#include <new>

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
    if (lock.section)
        lock.section->enter();
}

void unlock(Lock& lock)
{
    if (lock.section)
        lock.section->leave();
}

bool try_lock(Lock& lock) { return lock.section && lock.section->tryEnter(); }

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
