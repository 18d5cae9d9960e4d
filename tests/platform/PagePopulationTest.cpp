#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>

#include "platform/os/OsVirtualMemory.h"

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kPages = 64;

long minorFaultsOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Writes one byte into each page and gives the minor faults that took.
long faultsWritingEachPage(unsigned char* block)
{
    const long before = minorFaultsOfThisThread();
    for (size_t page = 0; page < kPages; ++page)
        block[page * kPage + 1] = 1;
    return minorFaultsOfThisThread() - before;
}

// Pages populated for writing take their first write without a fault, and keep every byte:
// the zeros of pages nothing wrote and what was written before.
TEST(PagePopulation, PopulatedPagesTakeTheirFirstWritesWithoutFaultsAndKeepTheirBytes)
{
    if (!os::canPopulatePages())
        GTEST_SKIP() << "the system cannot populate pages";
    auto* populated = static_cast<unsigned char*>(os::reserveZeroPages(kPages * kPage));
    auto* untouched = static_cast<unsigned char*>(os::reserveZeroPages(kPages * kPage));
    ASSERT_NE(populated, nullptr);
    ASSERT_NE(untouched, nullptr);
    populated[3 * kPage + 10] = 0x5A;
    // A range that starts and ends inside pages covers those whole pages.
    ASSERT_TRUE(os::populatePages(populated + 100, kPages * kPage - 200, os::PagePopulation::kForWriting));

    EXPECT_EQ(populated[3 * kPage + 10], 0x5A);
    for (size_t page = 0; page < kPages; ++page)
        for (size_t at : {size_t(0), size_t(1), kPage - 1})
            if (page != 3 || at != 10)
                ASSERT_EQ(populated[page * kPage + at], 0) << "page " << page << " byte " << at;

    // The sanitizers' own shadow pages may fault a few times for either block.
    const long populatedFaults = faultsWritingEachPage(populated);
    const long untouchedFaults = faultsWritingEachPage(untouched);
    EXPECT_GE(untouchedFaults, long(kPages));
    EXPECT_LT(populatedFaults, long(kPages) / 8);
    os::releaseZeroPages(populated, kPages * kPage);
    os::releaseZeroPages(untouched, kPages * kPage);
}

// Populated for reading, a written page keeps its bytes and a fresh one still reads zeros; the
// range stays writable.
TEST(PagePopulation, PopulatingForReadingKeepsBytesAndLeavesPagesWritable)
{
    if (!os::canPopulatePages())
        GTEST_SKIP() << "the system cannot populate pages";
    auto* block = static_cast<unsigned char*>(os::reserveZeroPages(kPages * kPage));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x33, kPage);
    ASSERT_TRUE(os::populatePages(block, kPages * kPage, os::PagePopulation::kForReading));
    EXPECT_EQ(block[0], 0x33);
    EXPECT_EQ(block[kPage - 1], 0x33);
    EXPECT_EQ(block[kPage], 0);
    EXPECT_EQ(block[kPages * kPage - 1], 0);
    block[kPages * kPage - 1] = 7;
    EXPECT_EQ(block[kPages * kPage - 1], 7);
    os::releaseZeroPages(block, kPages * kPage);
}

// A range without memory, an empty or a null one is refused, and later ranges still work.
TEST(PagePopulation, RangesWithoutMemoryAreRefusedWithoutTurningThePopulationOff)
{
    if (!os::canPopulatePages())
        GTEST_SKIP() << "the system cannot populate pages";
    auto* block = static_cast<unsigned char*>(os::reserveZeroPages(4 * kPage));
    ASSERT_NE(block, nullptr);
    os::releaseZeroPages(block, 4 * kPage);
    EXPECT_FALSE(os::populatePages(block, 4 * kPage, os::PagePopulation::kForWriting));
    EXPECT_FALSE(os::populatePages(nullptr, kPage, os::PagePopulation::kForWriting));
    void* readOnly = mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(readOnly, MAP_FAILED);
    EXPECT_FALSE(os::populatePages(readOnly, kPage, os::PagePopulation::kForWriting));
    munmap(readOnly, kPage);

    auto* fresh = static_cast<unsigned char*>(os::reserveZeroPages(kPage));
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(os::populatePages(fresh, 0, os::PagePopulation::kForWriting));
    EXPECT_TRUE(os::populatePages(fresh, kPage, os::PagePopulation::kForWriting));
    EXPECT_TRUE(os::canPopulatePages());
    os::releaseZeroPages(fresh, kPage);
}

}  // namespace
