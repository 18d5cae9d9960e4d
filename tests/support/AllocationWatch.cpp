#include "support/AllocationWatch.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

namespace testsupport {

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> total{0};
std::atomic<size_t> largest{0};

#if defined(__SANITIZE_ADDRESS__)
void onMalloc(const volatile void*, size_t size)
{
    if (!watching.load(std::memory_order_relaxed))
        return;
    total.fetch_add(size, std::memory_order_relaxed);
    size_t big = largest.load(std::memory_order_relaxed);
    while (size > big && !largest.compare_exchange_weak(big, size, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void*) {}

bool installHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
}
#endif

}  // namespace

AllocationWatch::AllocationWatch()
{
#if defined(__SANITIZE_ADDRESS__)
    installHooks();
#endif
    total = 0;
    largest = 0;
    watching = true;
}

AllocationWatch::~AllocationWatch() { watching = false; }

bool AllocationWatch::available()
{
#if defined(__SANITIZE_ADDRESS__)
    return installHooks();
#else
    return false;
#endif
}

size_t AllocationWatch::totalBytes() const { return total.load(); }

size_t AllocationWatch::largestBlock() const { return largest.load(); }

}  // namespace testsupport
