/*
 * Checks the aligned allocator and the zero and copy helpers for floats and 16-bit integers. Known
 * values around each written range reveal a write outside it.
 */
#include "platform/ipp/IppMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace ipp;

TEST(IppMemory, AllocationsStartOn64ByteBoundaries)
{
    // 16 floats fill exactly 64 bytes and 17 go just past them; the other lengths are mostly no
    // multiple of the alignment.
    for (int length : {1, 3, 16, 17, 1000, 4097}) {
        SCOPED_TRACE(length);
        float* floats = ippsMalloc_32f(length);
        int16_t* shorts = ippsMalloc_16s(length);
        ASSERT_NE(floats, nullptr);
        ASSERT_NE(shorts, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(floats) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(shorts) % 64, 0u);
        floats[length - 1] = 1.0f;  // the whole length is usable
        shorts[length - 1] = 1;
        ippsFree(floats);
        ippsFree(shorts);
    }
    // Freeing null must be harmless, since owners free pointers that were never allocated.
    ippsFree(nullptr);
}

TEST(IppMemory, RefusesEmptyAndOversizedAllocations)
{
    EXPECT_EQ(ippsMalloc_32f(0), nullptr);
    EXPECT_EQ(ippsMalloc_32f(-4), nullptr);
    EXPECT_EQ(ippsMalloc_32f(0x20000000), nullptr);  // 2 GiB of floats exceeds the byte limit
    // Two-byte elements reach the same 2^31 bytes at twice the count, one more than the largest
    // int.
    EXPECT_EQ(ippsMalloc_16s(0x40000000), nullptr);
}

TEST(IppMemory, ZeroAndCopyCoverExactlyTheLength)
{
    std::vector<float> destination(8, 5.0f);
    // Zeroing six of eight elements from index 1 leaves a 5 at each end as a guard.
    EXPECT_EQ(ippsZero_32f(destination.data() + 1, 6), ippStsNoErr);
    EXPECT_EQ(destination, (std::vector<float>{5, 0, 0, 0, 0, 0, 0, 5}));

    const std::vector<float> source{1, 2, 3, 4};
    // Only three of the four source values are asked for, so the 4 must not appear and index 5
    // stays 0.
    EXPECT_EQ(ippsCopy_32f(source.data(), destination.data() + 2, 3), ippStsNoErr);
    EXPECT_EQ(destination, (std::vector<float>{5, 0, 1, 2, 3, 0, 0, 5}));

    std::vector<int16_t> shorts(4, 9);
    const std::vector<int16_t> shortSource{-1, -2};
    EXPECT_EQ(ippsCopy_16s(shortSource.data(), shorts.data() + 1, 2), ippStsNoErr);
    // This comes after the copy and covers index 0 alone; one element too many would wipe the -1
    // beside it.
    EXPECT_EQ(ippsZero_16s(shorts.data(), 1), ippStsNoErr);
    EXPECT_EQ(shorts, (std::vector<int16_t>{0, -1, -2, 9}));
}

TEST(IppMemory, ErrorsWriteNothing)
{
    // One destination passes through all the failing calls, so a single comparison at the end
    // shows that none of them wrote to it.
    std::vector<float> destination(2, 5.0f);
    const float source[2] = {1, 2};
    EXPECT_EQ(ippsZero_32f(nullptr, 2), ippStsNullPtrErr);
    EXPECT_EQ(ippsZero_32f(destination.data(), 0), ippStsSizeErr);
    EXPECT_EQ(ippsCopy_32f(nullptr, destination.data(), 2), ippStsNullPtrErr);
    EXPECT_EQ(ippsCopy_32f(source, nullptr, 2), ippStsNullPtrErr);
    EXPECT_EQ(ippsCopy_32f(source, destination.data(), -1), ippStsSizeErr);
    EXPECT_EQ(destination, (std::vector<float>{5, 5}));
}
