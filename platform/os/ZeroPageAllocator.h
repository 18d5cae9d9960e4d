#pragma once

#include <cstddef>
#include <new>

#include "platform/os/OsVirtualMemory.h"

namespace os {

// A standard allocator over zero pages, for containers that reserve far more than they usually
// hold: the reserved part costs no memory until elements are written into it. Every allocation
// is a reservation of its own: not for small or short-lived containers, nor the audio thread.
template <typename T>
struct ZeroPageAllocator {
    using value_type = T;

    ZeroPageAllocator() = default;
    template <typename U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        void* block = reserveZeroPages(count * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t count) noexcept { releaseZeroPages(block, count * sizeof(T)); }

    friend bool operator==(const ZeroPageAllocator&, const ZeroPageAllocator&) { return true; }
};

}  // namespace os
