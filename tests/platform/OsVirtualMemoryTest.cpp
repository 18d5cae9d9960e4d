#include "platform/os/OsVirtualMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/PageWriteCounter.h"

namespace {

constexpr size_t kPageBytes = 4096;

// Zeroing a block of zero pages clears what was written, ending mid-page too, and neither reads
// nor writes a page that nothing touched before (on a kernel that commits read faults, reading
// the whole block would cost all of it); the touched extent ends with the last page touched.
TEST(OsVirtualMemory, ZeroingTouchedPagesClearsWhatWasWrittenAndLeavesTheRestAlone)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    constexpr size_t kBytes = 200 * kPageBytes + 100;  // more pages than one mapping question covers
    testsupport::PageWriteCounter counter(testsupport::PageWriteCounter::Watch::readsAndWrites);
    auto* block = static_cast<unsigned char*>(os::reserveZeroPages(kBytes));
    ASSERT_NE(block, nullptr);
    block[3 * kPageBytes + 17] = 1;
    std::memset(block + 70 * kPageBytes, 0, kPageBytes);  // touched, holding zeros
    block[130 * kPageBytes] = 2;
    block[kBytes - 1] = 3;  // the block's last byte, on its partial last page
    ASSERT_EQ(counter.pagesWritten(), 4);
    EXPECT_EQ(os::touchedExtent(block, kBytes), kBytes) << "the last page touched";
    EXPECT_EQ(os::touchedExtent(block, 100 * kPageBytes), 71 * kPageBytes);
    EXPECT_EQ(os::touchedExtent(block, 3 * kPageBytes), 0u);

    os::zeroTouchedPages(block, kBytes);
    EXPECT_EQ(counter.pagesWritten(), 4);
    EXPECT_EQ(counter.pagesOnlyRead(), 0) << "untouched pages read";
    EXPECT_EQ(block[3 * kPageBytes + 17], 0);
    EXPECT_EQ(block[130 * kPageBytes], 0);
    EXPECT_EQ(block[kBytes - 1], 0);
    EXPECT_TRUE(std::all_of(block, block + kBytes, [](unsigned char b) { return b == 0; }));
    os::releaseZeroPages(block, kBytes);
}

// Bytes beyond the count stay as they are, on the same page as the last one cleared.
TEST(OsVirtualMemory, ZeroingTouchedPagesStopsAtTheCount)
{
    constexpr size_t kBytes = 3 * kPageBytes;
    auto* block = static_cast<unsigned char*>(os::reserveZeroPages(kBytes));
    ASSERT_NE(block, nullptr);
    std::memset(block + kPageBytes, 7, kPageBytes);
    os::zeroTouchedPages(block, kPageBytes + 10);
    EXPECT_EQ(block[kPageBytes + 9], 0);
    EXPECT_EQ(block[kPageBytes + 10], 7);
    EXPECT_EQ(block[2 * kPageBytes - 1], 7);
    os::releaseZeroPages(block, kBytes);
}

}  // namespace
