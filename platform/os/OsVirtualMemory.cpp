#include "platform/os/OsVirtualMemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>

namespace os {

namespace {

std::atomic<size_t> reservations{0};

}  // namespace

void* reserveZeroPages(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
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

void returnFreedHeapPages() { malloc_trim(0); }

}  // namespace os
