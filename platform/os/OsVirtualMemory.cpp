#include "platform/os/OsVirtualMemory.h"

#include <sys/mman.h>

namespace os {

void* reserveZeroPages(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void releaseZeroPages(void* block, size_t bytes)
{
    if (block && bytes > 0)
        munmap(block, bytes);
}

}  // namespace os
