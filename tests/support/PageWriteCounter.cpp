#include "support/PageWriteCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <signal.h>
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
std::atomic<long> written{0};
struct sigaction previousAction;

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

void onFault(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (info->si_code == SEGV_ACCERR && isWatched(address)) {
        // The first write to the page: let it and every later one through.
        if (mprotect(reinterpret_cast<void*>(pageFloor(address)), kPageBytes, PROT_READ | PROT_WRITE) == 0) {
            written.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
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
    mprotect(reinterpret_cast<void*>(begin), end - begin, PROT_READ);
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

long residentAnonKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::stol(line.substr(8));
    return -1;
}

std::string checkCounting()
{
    constexpr size_t kBytes = 4 * kPageBytes;
    testsupport::PageWriteCounter counter;
    auto* block = static_cast<volatile unsigned char*>(
        mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (block == MAP_FAILED)
        return "page write counting: cannot map memory";
    const unsigned char read = block[0];
    block[kPageBytes] = static_cast<unsigned char>(read + 1);
    block[kPageBytes + 100] = 2;
    const long pages = counter.pagesWritten();
    munmap(const_cast<unsigned char*>(block), kBytes);
    if (pages != 1)
        return "page write counting does not work here: one page written and one read counted " +
               std::to_string(pages);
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

PageWriteCounter::PageWriteCounter()
{
    written.store(0);
    rangeCount.store(0);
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

const std::string& PageWriteCounter::unsupportedReason()
{
    static const std::string reason = checkCounting();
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
