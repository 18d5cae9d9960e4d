#include "support/PageWriteCounter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/os/OsVirtualMemory.h"

namespace {

constexpr size_t kPage = 4096;

TEST(PageWriteCounter, CountsPagesWrittenAndNeverPagesOnlyRead)
{
    std::printf("kernel: %s\n", testsupport::PageWriteCounter::kernelKind().c_str());
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();

    constexpr size_t kBytes = 64 * kPage;
    testsupport::PageWriteCounter counter;
    auto* block = static_cast<volatile unsigned char*>(os::reserveZeroPages(kBytes));
    ASSERT_NE(block, nullptr);
    unsigned sum = 0;
    for (size_t at = 0; at < kBytes; at += kPage)
        sum += block[at];
    EXPECT_EQ(sum, 0u);
    EXPECT_EQ(counter.pagesWritten(), 0) << "pages only read";

    block[5 * kPage + 7] = 1;
    EXPECT_EQ(counter.pagesWritten(), 1);
    block[5 * kPage + 8] = 2;  // the same page again
    EXPECT_EQ(counter.pagesWritten(), 1);
    EXPECT_EQ(block[5 * kPage + 7], 1);
    EXPECT_EQ(block[5 * kPage + 8], 2);

    // A zero written is a write, and memset through the C library is caught as well.
    std::memset(const_cast<unsigned char*>(block) + 10 * kPage, 0, 3 * kPage);
    EXPECT_EQ(counter.pagesWritten(), 4);
    os::releaseZeroPages(const_cast<unsigned char*>(block), kBytes);
}

TEST(PageWriteCounter, WatchesWholePagesOfMemoryMappedBefore)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    constexpr size_t kBytes = 8 * kPage;
    auto* block = static_cast<unsigned char*>(os::reserveZeroPages(kBytes));
    ASSERT_NE(block, nullptr);
    block[0] = 1;  // before the counter: not counted
    {
        testsupport::PageWriteCounter counter;
        block[kPage] = 1;
        EXPECT_EQ(counter.pagesWritten(), 0) << "memory mapped before the counter is not watched unless asked";
        // The partial first and last pages of a range are left alone.
        counter.watch(block + 100, 4 * kPage);
        block[150] = 1;
        block[4 * kPage + 50] = 1;
        EXPECT_EQ(counter.pagesWritten(), 0);
        block[kPage + 1] = 1;
        block[3 * kPage] = 1;
        EXPECT_EQ(counter.pagesWritten(), 2);
    }
    // Writable again after the counter ends.
    block[2 * kPage] = 5;
    EXPECT_EQ(block[2 * kPage], 5);
    os::releaseZeroPages(block, kBytes);
}

}  // namespace

namespace {

TEST(PageWriteCounter, CountsPagesOnlyReadApartFromPagesWritten)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    using Watch = testsupport::PageWriteCounter::Watch;
    constexpr size_t kBytes = 16 * kPage;
    testsupport::PageWriteCounter counter(Watch::readsAndWrites);
    auto* block = static_cast<volatile unsigned char*>(os::reserveZeroPages(kBytes));
    ASSERT_NE(block, nullptr);
    unsigned sum = 0;
    for (size_t page : {0, 1, 2})
        sum += block[page * kPage + 9];
    block[2 * kPage] = 1;  // read first, then written
    block[7 * kPage] = 1;  // written without a read
    EXPECT_EQ(sum, 0u);
    EXPECT_EQ(counter.pagesWritten(), 2);
    EXPECT_EQ(counter.pagesOnlyRead(), 2);
    EXPECT_EQ(block[2 * kPage], 1);
    EXPECT_EQ(block[7 * kPage + 1], 0);
    os::releaseZeroPages(const_cast<unsigned char*>(block), kBytes);
}

}  // namespace
