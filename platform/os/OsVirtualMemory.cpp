#include "platform/os/OsVirtualMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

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

namespace {

// Calls visit(page, length) for each page of the block that the system has mapped (all of them
// where it cannot tell), in order; stops when visit returns false.
template <typename Visit>
void forEachMappedPage(uint8_t* begin, size_t bytes, Visit visit)
{
    static const size_t kPage = size_t(sysconf(_SC_PAGESIZE));
    uint8_t* const end = begin + bytes;
    constexpr size_t kBatch = 64;
    unsigned char mapped[kBatch];
    for (uint8_t* page = begin; page < end; page += kBatch * kPage) {
        const size_t span = std::min(size_t(end - page), kBatch * kPage);
        const size_t pages = (span + kPage - 1) / kPage;
        const bool known = mincore(page, span, mapped) == 0;
        for (size_t i = 0; i < pages; ++i) {
            if (known && !(mapped[i] & 1))
                continue;
            uint8_t* const from = page + i * kPage;
            if (!visit(from, std::min(kPage, size_t(end - from))))
                return;
        }
    }
}

}  // namespace

void zeroTouchedPages(void* block, size_t bytes)
{
    if (!block || bytes == 0)
        return;
    forEachMappedPage(static_cast<uint8_t*>(block), bytes, [](uint8_t* page, size_t length) {
        if (std::any_of(page, page + length, [](uint8_t b) { return b != 0; }))
            std::memset(page, 0, length);
        return true;
    });
}

size_t touchedExtent(const void* block, size_t bytes)
{
    if (!block || bytes == 0)
        return 0;
    auto* begin = static_cast<uint8_t*>(const_cast<void*>(block));
    size_t extent = 0;
    forEachMappedPage(begin, bytes, [&](uint8_t* page, size_t length) {
        extent = size_t(page - begin) + length;
        return true;
    });
    return extent;
}

size_t countZeroPageReservations() { return reservations.load(std::memory_order_relaxed); }

void returnFreedHeapPages() { malloc_trim(0); }

}  // namespace os
