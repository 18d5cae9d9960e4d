/*
 * Wraps mmap, madvise and malloc_trim to reserve zero pages, fault pages in ahead of use and give
 * free heap pages back. populatePages relies on canPopulatePages, whose single trial decides for
 * the whole process whether a caller's range is tried.
 */
#include "platform/os/OsVirtualMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace os {

namespace {

std::atomic<size_t> reservations{0};

#ifndef MADV_POPULATE_READ
// Defined here when the build's headers lack it; whether the running kernel knows the advice is
// found out by canPopulatePages.
constexpr int MADV_POPULATE_READ = 22;
#endif
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

bool populate(const void* start, size_t bytes, PagePopulation how)
{
    static const auto pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, so the range grows outward to whole pages: with
    // 4096-byte pages, 0x1000 bytes at 0x1234 become 0x1000 to 0x3000, two pages.
    const uintptr_t first = uintptr_t(start) & ~(pageSize - 1);
    const uintptr_t end = (uintptr_t(start) + bytes + pageSize - 1) & ~(pageSize - 1);
    const int advice = how == PagePopulation::kForWriting ? MADV_POPULATE_WRITE : MADV_POPULATE_READ;
    return madvise(reinterpret_cast<void*>(first), end - first, advice) == 0;
}

}  // namespace

void* reserveZeroPages(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // Counted before the outcome is known, so a refused request counts as well; a zero-byte one
    // does not.
    reservations.fetch_add(1, std::memory_order_relaxed);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void releaseZeroPages(void* block, size_t bytes)
{
    if (block && bytes > 0)
        munmap(block, bytes);
}

size_t countZeroPageReservations() { return reservations.load(std::memory_order_relaxed); }

bool canPopulatePages()
{
    // Asked once, of a page of our own: the refusal of an unknown advice looks like that of a
    // range it cannot serve, so only this tells them apart.
    static const bool works = [] {
        const auto pageSize = size_t(sysconf(_SC_PAGESIZE));
        void* page = mmap(nullptr, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return false;
        const bool done = populate(page, pageSize, PagePopulation::kForWriting);
        munmap(page, pageSize);
        return done;
    }();
    return works;
}

bool populatePages(const void* start, size_t bytes, PagePopulation how)
{
    return start && bytes > 0 && canPopulatePages() && populate(start, bytes, how);
}

void returnFreedHeapPages() { malloc_trim(0); }

}  // namespace os
