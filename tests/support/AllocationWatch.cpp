/*
 * Keeps a running sum and a maximum of requested block sizes in process-wide atomics, fed by a
 * sanitizer hook that runs on the allocating thread. A watch resets both and opens a gate, and its
 * destructor closes the gate. In builds without the sanitizer both figures stay at 0.
 */
#include "support/AllocationWatch.h"

#include <atomic>

#include "CORE/AddressSanitizer.h"

#if QV_ADDRESS_SANITIZER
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

#if QV_ADDRESS_SANITIZER
void onMalloc(const volatile void*, size_t size)
{
    if (!watching.load(std::memory_order_relaxed))
        return;
    total.fetch_add(size, std::memory_order_relaxed);
    size_t big = largest.load(std::memory_order_relaxed);
    // A failed exchange reloads big: with size 300 against 100, if another thread stores 500
    // first, big becomes 500 and the loop ends.
    while (size > big && !largest.compare_exchange_weak(big, size, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void*) {}

bool installHooks()
{
    // The static local installs the hooks once per process; they stay installed, and the watching
    // flag decides whether they count.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
}
#endif

}  // namespace

AllocationWatch::AllocationWatch()
{
#if QV_ADDRESS_SANITIZER
    installHooks();
#endif
    total = 0;
    largest = 0;
    watching = true;
}

AllocationWatch::~AllocationWatch() { watching = false; }

bool AllocationWatch::available()
{
#if QV_ADDRESS_SANITIZER
    return installHooks();
#else
    return false;
#endif
}

size_t AllocationWatch::totalBytes() const { return total.load(); }

size_t AllocationWatch::largestBlock() const { return largest.load(); }

}  // namespace testsupport
