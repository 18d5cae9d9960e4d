/*
 * Replaces the global operator new and delete, so that allocations add to one shared total while a
 * counter is alive. A counter switches counting on either for the whole process, through a count
 * of live counters, or for its own thread, through a thread-local flag. The other forms of new end
 * in the plain one, which alone does the counting.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> counters{0};
std::atomic<long> allocations{0};
thread_local bool countedThread = false;

}  // namespace

// The replacement pairs new with malloc and delete with free throughout.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    // A thread that matches both conditions still adds one per allocation, not two.
    if (counters.load(std::memory_order_relaxed) > 0 || countedThread)
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for exhausted memory and throw, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

namespace testsupport {

AllocationCounter::AllocationCounter(Threads which) : which_(which)
{
    // The total is shared, so making a counter restarts it for any other counter still alive.
    allocations = 0;
    if (which_ == Threads::kThisOne)
        countedThread = true;
    else
        ++counters;
}

AllocationCounter::~AllocationCounter()
{
    if (which_ == Threads::kThisOne)
        countedThread = false;
    else
        --counters;
}

long AllocationCounter::count() const
{
    return allocations.load();
}

}  // namespace testsupport
