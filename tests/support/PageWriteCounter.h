#pragma once

// Counts the memory pages that code writes, whichever way the kernel answers a read of a fresh
// page. Some kernels map the shared zero page for it, others allocate a page (transparent huge
// pages without the huge zero page, for one), so resident memory tells nothing about what was
// written. Watched pages are write-protected; the first write to each is caught, counted and
// let through, and reads are not counted. Asked to, it also counts pages only read: those are
// what a kernel that commits read faults adds to resident memory.
//
// While a counter lives, every private anonymous writable mapping the process makes through
// mmap (os::reserveZeroPages, for one) is watched from its first byte; memory mapped before
// is watched with watch(). Linking this into a test executable routes its mmap and munmap calls
// through a thin forwarder. One counter at a time.

#include <cstddef>
#include <string>

#include "platform/os/OsVirtualMemory.h"

#include <gtest/gtest.h>

namespace testsupport {

class PageWriteCounter {
public:
    enum class Watch { writes, readsAndWrites };

    explicit PageWriteCounter(Watch what = Watch::writes);
    ~PageWriteCounter();
    PageWriteCounter(const PageWriteCounter&) = delete;
    PageWriteCounter& operator=(const PageWriteCounter&) = delete;

    // Watches the whole pages inside [begin, begin + bytes); the partial pages at either end are
    // left alone, as they may hold other objects.
    void watch(const void* begin, size_t bytes);
    // Distinct pages written since the counter started.
    long pagesWritten() const;
    // Distinct pages read and never written (Watch::readsAndWrites only).
    long pagesOnlyRead() const;

    // Empty when counting works in this process; else why it does not (the tests using the
    // counter then skip). Checked once: a watched page written counts one, a page only read
    // counts none.
    static const std::string& unsupportedReason();
    // What a read of a fresh page costs on this kernel, for the tests' output.
    static std::string kernelKind();
};

// The process's resident anonymous memory in KiB (RssAnon), -1 when the system does not say.
long residentAnonKiB();

// Hands use a block of bytes of fresh zero pages (to build a record in with placement new and
// take down again) and returns the pages written meanwhile; -1 when no block was had.
template <typename Use>
long pagesWrittenInFreshPages(size_t bytes, Use use)
{
    PageWriteCounter counter;
    void* place = os::reserveZeroPages(bytes);
    if (!place)
        return -1;
    use(place);
    const long written = counter.pagesWritten();
    os::releaseZeroPages(place, bytes);
    return written;
}

}  // namespace testsupport

// Skips the calling test, with the reason, where pages written cannot be counted.
#define QV_SKIP_UNLESS_PAGE_WRITES_COUNT()                                                         \
    do {                                                                                           \
        if (const std::string& reason = testsupport::PageWriteCounter::unsupportedReason();        \
            !reason.empty())                                                                       \
            GTEST_SKIP() << reason;                                                                \
    } while (false)
