/*
 * Checks a stream over a fixed memory block: reads and writes stop at its end, seeks outside it
 * fail, and the kind given at construction decides how the block is released.
 */
#include "CORE/CMemoryDataStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "CORE/VectorOps.h"

namespace {

struct TenBytes {
    uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};

}  // namespace

TEST(CMemoryDataStream, ReadsWhatRemains)
{
    TenBytes block;
    Core::CMemoryDataStream stream(block.bytes, 10, Core::CMemoryDataStream::kBorrowed);
    EXPECT_TRUE(stream.supports_write());
    EXPECT_EQ(stream.size(), 10);
    uint8_t out[16];
    EXPECT_EQ(stream.read(out, 4), 4);
    EXPECT_FALSE(stream.at_end());
    EXPECT_EQ(stream.read(out, 10), 6);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[5], 9);
    EXPECT_EQ(stream.read(out, 10), 0);
    EXPECT_TRUE(stream.at_end());
}

TEST(CMemoryDataStream, Seeks)
{
    TenBytes block;
    Core::CMemoryDataStream stream(block.bytes, 10, Core::CMemoryDataStream::kBorrowed);
    uint8_t out[10];
    // Success returns 0 here, not the new position. Four back from the end is 10 - 4 = 6, which
    // leaves four bytes.
    EXPECT_EQ(stream.seek(-4, 2), 0);
    EXPECT_EQ(stream.read(out, 10), 4);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[3], 9);

    struct Row {
        int32_t offset;
        int32_t origin;
        int32_t result;
        int32_t remainingAfter;  // bytes a read then returns
    } rows[] = {
        {11, 0, -1, 7}, {10, 0, 0, 0}, {-1, 0, -1, 7}, {2, 1, 0, 5},  {-4, 1, -1, 7},
        {-3, 1, 0, 10}, {8, 1, -1, 7}, {1, 2, -1, 7},  {0, 2, 0, 0}, {-11, 2, -1, 7},
    };
    // Each row starts at position 3, so 7 bytes left mean that a refused seek did not move. From
    // there 8 would reach 11 and fails, while position 10, the end itself, is allowed.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.offset) + " from " + std::to_string(row.origin));
        stream.seek(3, 0);
        EXPECT_EQ(stream.seek(row.offset, row.origin), row.result);
        EXPECT_EQ(stream.at_end(), row.remainingAfter == 0);
        EXPECT_EQ(stream.read(out, 10), row.remainingAfter);
    }
}

TEST(CMemoryDataStream, WritesNeverGrowTheBlock)
{
    // The stream is told of 10 bytes out of 12, so the last two reveal a write past its end.
    uint8_t block[12] = {};
    Core::CMemoryDataStream stream(block, 10, Core::CMemoryDataStream::kBorrowed);
    uint8_t source[20];
    std::memset(source, 0x5A, sizeof source);
    EXPECT_EQ(stream.write(source, 20), 10);
    EXPECT_EQ(block[9], 0x5A);
    EXPECT_EQ(block[10], 0);
    EXPECT_EQ(stream.write(source, 1), 0);
    EXPECT_TRUE(stream.at_end());
}

TEST(CMemoryDataStream, OwnershipReleasesByKind)
{
    // The test build's leak and allocator-mismatch checks catch a block released wrongly,
    // twice or not at all.
    {
        Core::CMemoryDataStream owned(std::malloc(32), 32, Core::CMemoryDataStream::kOwnedMalloc);
        EXPECT_EQ(owned.size(), 32);
    }
    {
        // The block holds 8 elements for 32 bytes. The kind must match the allocator, because the
        // destructor picks the release call from it.
        Core::CMemoryDataStream vector(Core::vec_alloc(8), 32, Core::CMemoryDataStream::kOwnedVector);
        EXPECT_EQ(vector.size(), 32);
    }
    void* borrowed = std::malloc(16);
    {
        Core::CMemoryDataStream stream(borrowed, 16, Core::CMemoryDataStream::kBorrowed);
    }
    std::free(borrowed);
}

TEST(CMemoryDataStream, ResetLeavesTheOldBlockToTheCaller)
{
    void* first = std::malloc(4);
    std::memcpy(first, "abcd", 4);
    void* second = std::malloc(6);
    std::memcpy(second, "uvwxyz", 6);
    {
        Core::CMemoryDataStream stream(first, 4, Core::CMemoryDataStream::kOwnedMalloc);
        uint8_t out[8];
        EXPECT_EQ(stream.read(out, 2), 2);
        // The new block is read from its start, although two bytes of the old one had been
        // consumed. The stream keeps its malloc kind, so it frees second, and first must be freed
        // by the test.
        stream.reset(second, 6);
        EXPECT_EQ(stream.size(), 6);
        EXPECT_EQ(stream.read(out, 8), 6);
        EXPECT_EQ(std::memcmp(out, "uvwxyz", 6), 0);
    }
    // The stream released the second block; the first is still ours.
    EXPECT_EQ(std::memcmp(first, "abcd", 4), 0);
    std::free(first);
}
