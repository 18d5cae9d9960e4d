#include "support/ThreadWriteCalls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

thread_local long sanitizerWrites = 0;

}  // namespace

namespace testsupport {

long writeCallsOfThisThread()
{
    // Plain system calls and a buffer on the stack: this runs inside the sanitizer's handler,
    // on the audio thread of a test, where it must neither allocate nor write.
    const int fd = open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[512];
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
        return -1;
    text[length] = 0;
    const char* field = std::strstr(text, "syscw: ");
    return field ? std::strtol(field + 7, nullptr, 10) : -1;
}

long sanitizerWriteCallsOfThisThread() { return sanitizerWrites; }

}  // namespace testsupport

namespace {

using CacheMissHandler = void (*)(void* data, uintptr_t pointer, uintptr_t hash);

CacheMissHandler sanitizerHandler(const char* name)
{
    return reinterpret_cast<CacheMissHandler>(dlsym(RTLD_NEXT, name));
}

// The hashes handed over before. The sanitizer keeps those that it checked in a table of its
// own and probes memory (the write) only for a hash it does not hold, so that reading the
// kernel's count around every handover, of which there are many, is not needed.
constexpr size_t kSeenSlots = 1 << 17;
std::atomic<uintptr_t> seenHashes[kSeenSlots];

// True when the hash was there; otherwise it is entered (a full table enters nothing).
bool seenBefore(uintptr_t hash)
{
    const uintptr_t key = hash | 1;  // 0 marks a free slot
    for (size_t probe = 0, slot = key % kSeenSlots; probe < 64; ++probe, slot = (slot + 1) % kSeenSlots) {
        uintptr_t held = seenHashes[slot].load(std::memory_order_relaxed);
        if (held == key)
            return true;
        if (held == 0 && seenHashes[slot].compare_exchange_strong(held, key, std::memory_order_relaxed))
            return false;
        if (held == key)
            return true;
    }
    return false;
}

// Runs the sanitizer's own handler and counts the writes it made.
void countedCacheMiss(CacheMissHandler handler, void* data, uintptr_t pointer, uintptr_t hash)
{
    if (!handler)
        return;
    if (seenBefore(hash)) {
        handler(data, pointer, hash);
        return;
    }
    const long before = testsupport::writeCallsOfThisThread();
    handler(data, pointer, hash);
    const long after = testsupport::writeCallsOfThisThread();
    if (before >= 0 && after > before)
        sanitizerWrites += after - before;
}

}  // namespace

// The undefined-behaviour sanitizer calls these on a miss of its dynamic type cache; the
// definitions here take the place of its own in a test executable and hand over to them.
extern "C" void __ubsan_handle_dynamic_type_cache_miss(void* data, uintptr_t pointer, uintptr_t hash)
{
    static const CacheMissHandler handler = sanitizerHandler("__ubsan_handle_dynamic_type_cache_miss");
    countedCacheMiss(handler, data, pointer, hash);
}

extern "C" void __ubsan_handle_dynamic_type_cache_miss_abort(void* data, uintptr_t pointer, uintptr_t hash)
{
    static const CacheMissHandler handler = sanitizerHandler("__ubsan_handle_dynamic_type_cache_miss_abort");
    countedCacheMiss(handler, data, pointer, hash);
}
