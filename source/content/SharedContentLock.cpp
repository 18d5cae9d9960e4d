#include "source/content/SharedContentLock.h"

#include <cassert>
#include <stdexcept>

int& SharedContentLock::sharedDepth()
{
    // A thread holds very few locks of this kind at once. Plain slots, not a container: the
    // manager's lock is still used while a thread's destructors run at exit. A slot whose depth
    // is 0 is free for any lock.
    struct Slot {
        const SharedContentLock* lock;
        int depth;
    };
    constexpr int kSlots = 8;
    thread_local Slot slots[kSlots] = {};
    Slot* free = nullptr;
    for (Slot& slot : slots) {
        if (slot.lock == this)
            return slot.depth;
        if (!free && slot.depth == 0)
            free = &slot;
    }
    if (!free)
        throw std::logic_error("too many catalogue locks held by one thread");
    free->lock = this;
    return free->depth;
}

void SharedContentLock::lock()
{
    if (heldExclusivelyByThisThread()) {
        ++exclusiveDepth;
        return;
    }
    assert(sharedDepth() == 0 && "a reader of the catalogue asked to change it");
    mutex.lock();
    owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    exclusiveDepth = 1;
}

void SharedContentLock::unlock()
{
    if (--exclusiveDepth > 0)
        return;
    owner.store(std::thread::id(), std::memory_order_relaxed);
    mutex.unlock();
}

void SharedContentLock::lock_shared()
{
    // Inside its own exclusive hold a thread reads freely.
    if (heldExclusivelyByThisThread())
        return;
    int& depth = sharedDepth();
    if (depth++ == 0)
        mutex.lock_shared();
}

void SharedContentLock::unlock_shared()
{
    if (heldExclusivelyByThisThread())
        return;
    int& depth = sharedDepth();
    if (--depth == 0)
        mutex.unlock_shared();
}
