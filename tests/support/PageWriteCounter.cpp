#include "support/PageWriteCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <signal.h>
#include <ucontext.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr uintptr_t kPageBytes = 4096;
constexpr int kMaxRanges = 4096;

struct WatchedRange {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
};

// Read by the fault handler, so fixed storage and atomics only.
WatchedRange ranges[kMaxRanges];
std::atomic<int> rangeCount{0};
std::atomic<bool> counting{false};
std::atomic<bool> watchingReads{false};
std::atomic<long> written{0};
std::atomic<long> touched{0};
struct sigaction previousAction;

// Pages moved from no access to read-only; a fault on one of them is its first write.
constexpr size_t kReadableSlots = size_t(1) << 18;
std::atomic<uintptr_t> readablePages[kReadableSlots];

size_t slotOf(uintptr_t page) { return (page / kPageBytes * 0x9E3779B97F4A7C15ull) >> (64 - 18); }

bool markReadable(uintptr_t page)
{
    for (size_t probe = 0, slot = slotOf(page); probe < kReadableSlots; ++probe, slot = (slot + 1) % kReadableSlots) {
        uintptr_t expected = 0;
        if (readablePages[slot].compare_exchange_strong(expected, page) || expected == page)
            return true;
    }
    return false;
}

bool isReadable(uintptr_t page)
{
    for (size_t probe = 0, slot = slotOf(page); probe < kReadableSlots; ++probe, slot = (slot + 1) % kReadableSlots) {
        const uintptr_t held = readablePages[slot].load(std::memory_order_relaxed);
        if (held == page)
            return true;
        if (held == 0)
            return false;
    }
    return false;
}

bool isWriteFault(const void* context)
{
#if defined(__x86_64__)
    // Bit 1 of the page-fault error code: the access was a write.
    return (static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    (void)context;
    return true;
#endif
}

uintptr_t pageFloor(uintptr_t address) { return address & ~(kPageBytes - 1); }
uintptr_t pageCeiling(uintptr_t address) { return pageFloor(address + kPageBytes - 1); }

bool isWatched(uintptr_t address)
{
    const int count = rangeCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (address >= ranges[i].begin.load(std::memory_order_relaxed) &&
            address < ranges[i].end.load(std::memory_order_relaxed))
            return true;
    return false;
}

void passOnFault(int signal, siginfo_t* info, void* context)
{
    if (previousAction.sa_flags & SA_SIGINFO) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler == SIG_IGN)
        return;
    if (previousAction.sa_handler == SIG_DFL) {
        // Returning re-runs the faulting access, which now gets the default action.
        ::signal(signal, SIG_DFL);
        return;
    }
    previousAction.sa_handler(signal);
}

// Lets the access through, counting what it is the first of.
bool admit(uintptr_t page, bool write)
{
    void* at = reinterpret_cast<void*>(page);
    if (!watchingReads.load(std::memory_order_relaxed) || isReadable(page)) {
        written.fetch_add(1, std::memory_order_relaxed);
        return mprotect(at, kPageBytes, PROT_READ | PROT_WRITE) == 0;
    }
    touched.fetch_add(1, std::memory_order_relaxed);
    if (write) {
        written.fetch_add(1, std::memory_order_relaxed);
        return mprotect(at, kPageBytes, PROT_READ | PROT_WRITE) == 0;
    }
    if (!markReadable(page))
        return false;
    return mprotect(at, kPageBytes, PROT_READ) == 0;
}

void onFault(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (info->si_code == SEGV_ACCERR && isWatched(address) && admit(pageFloor(address), isWriteFault(context)))
        return;
    passOnFault(signal, info, context);
}

void addRange(uintptr_t begin, uintptr_t end)
{
    if (begin >= end)
        return;
    const int slot = rangeCount.load(std::memory_order_relaxed);
    if (slot >= kMaxRanges) {
        std::fprintf(stderr, "PageWriteCounter: more than %d watched ranges\n", kMaxRanges);
        std::abort();
    }
    ranges[slot].begin.store(begin, std::memory_order_relaxed);
    ranges[slot].end.store(end, std::memory_order_relaxed);
    rangeCount.store(slot + 1, std::memory_order_release);
    mprotect(reinterpret_cast<void*>(begin), end - begin, watchingReads.load() ? PROT_NONE : PROT_READ);
}

void forgetRange(uintptr_t begin, uintptr_t end)
{
    const int count = rangeCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        const uintptr_t from = ranges[i].begin.load(std::memory_order_relaxed);
        const uintptr_t to = ranges[i].end.load(std::memory_order_relaxed);
        if (from >= begin && to <= end) {
            ranges[i].begin.store(0, std::memory_order_relaxed);
            ranges[i].end.store(0, std::memory_order_relaxed);
        }
    }
}

using MmapFunction = void* (*)(void*, size_t, int, int, int, off_t);
using MunmapFunction = int (*)(void*, size_t);

MmapFunction realMmap()
{
    static const auto function = reinterpret_cast<MmapFunction>(dlsym(RTLD_NEXT, "mmap"));
    return function;
}

MunmapFunction realMunmap()
{
    static const auto function = reinterpret_cast<MunmapFunction>(dlsym(RTLD_NEXT, "munmap"));
    return function;
}

std::string checkCounting(testsupport::PageWriteCounter::Watch what)
{
    constexpr size_t kBytes = 4 * kPageBytes;
    testsupport::PageWriteCounter counter(what);
    auto* block = static_cast<volatile unsigned char*>(
        mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (block == MAP_FAILED)
        return "page write counting: cannot map memory";
    const unsigned char read = block[0];
    block[kPageBytes] = static_cast<unsigned char>(read + 1);
    block[kPageBytes + 100] = 2;
    const long pages = counter.pagesWritten();
    const long onlyRead = counter.pagesOnlyRead();
    munmap(const_cast<unsigned char*>(block), kBytes);
    if (pages != 1)
        return "page write counting does not work here: one page written and one read counted " +
               std::to_string(pages);
    if (what == testsupport::PageWriteCounter::Watch::readsAndWrites && onlyRead != 1)
        return "page read counting does not work here: one page read and one written counted " +
               std::to_string(onlyRead) + " as only read";
    return "";
}

}  // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    void* block = realMmap()(address, length, protection, flags, fd, offset);
    if (block != MAP_FAILED && counting.load(std::memory_order_acquire) && (flags & MAP_ANONYMOUS) &&
        (flags & MAP_PRIVATE) && (protection & PROT_WRITE)) {
        const auto begin = reinterpret_cast<uintptr_t>(block);
        addRange(begin, pageCeiling(begin + length));
    }
    return block;
}

extern "C" int munmap(void* address, size_t length)
{
    const auto begin = reinterpret_cast<uintptr_t>(address);
    forgetRange(begin, pageCeiling(begin + length));
    return realMunmap()(address, length);
}

namespace testsupport {

long residentAnonKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::stol(line.substr(8));
    return -1;
}

PageWriteCounter::PageWriteCounter(Watch what)
{
    written.store(0);
    touched.store(0);
    rangeCount.store(0);
    for (auto& page : readablePages)
        page.store(0, std::memory_order_relaxed);
    watchingReads.store(what == Watch::readsAndWrites);
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previousAction);
    counting.store(true, std::memory_order_release);
}

PageWriteCounter::~PageWriteCounter()
{
    counting.store(false, std::memory_order_release);
    const int count = rangeCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        const uintptr_t begin = ranges[i].begin.load(std::memory_order_relaxed);
        const uintptr_t end = ranges[i].end.load(std::memory_order_relaxed);
        if (begin < end)
            mprotect(reinterpret_cast<void*>(begin), end - begin, PROT_READ | PROT_WRITE);
    }
    rangeCount.store(0, std::memory_order_release);
    sigaction(SIGSEGV, &previousAction, nullptr);
}

void PageWriteCounter::watch(const void* begin, size_t bytes)
{
    const auto from = reinterpret_cast<uintptr_t>(begin);
    addRange(pageCeiling(from), pageFloor(from + bytes));
}

long PageWriteCounter::pagesWritten() const { return written.load(std::memory_order_relaxed); }

long PageWriteCounter::pagesOnlyRead() const
{
    return touched.load(std::memory_order_relaxed) - written.load(std::memory_order_relaxed);
}

const std::string& PageWriteCounter::unsupportedReason()
{
    static const std::string reason = [] {
        const std::string writes = checkCounting(Watch::writes);
        return writes.empty() ? checkCounting(Watch::readsAndWrites) : writes;
    }();
    return reason;
}

std::string PageWriteCounter::kernelKind()
{
    constexpr size_t kBytes = size_t(8) << 20;
    auto* block = static_cast<volatile unsigned char*>(
        realMmap()(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (block == MAP_FAILED)
        return "unknown (cannot map memory)";
    const long before = residentAnonKiB();
    unsigned sum = 0;
    for (size_t at = 0; at < kBytes; at += kPageBytes)
        sum += block[at];
    const long grownKiB = residentAnonKiB() - before;
    realMunmap()(const_cast<unsigned char*>(block), kBytes);
    const std::string figure = " (reading 8 MiB of fresh pages made " + std::to_string(grownKiB) + " KiB resident" +
                               (sum ? ", not zero" : "") + ")";
    return (grownKiB > 4096 ? "read faults commit a page" : "read faults map the shared zero page") + figure;
}

}  // namespace testsupport
