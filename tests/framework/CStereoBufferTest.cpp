/*
 * Takes a buffer of two float channels through its three ownership states: empty when constructed
 * or released, owning after resize, and borrowing another buffer's channels after copyConstruct.
 * The silence queries and clear are tried with counts below, at and beyond the frames there are. A
 * view writes into its owner's memory and frees none of it, so the owner has to outlive the use of
 * its views.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/CStereoBuffer.h"
#include "support/TestSupport.h"

namespace {

using Ostra::CStereoBuffer;

TEST(CStereoBufferTest, ConstructedEmptyAndResizedToZeroedAlignedChannels)
{
    CStereoBuffer buffer;
    EXPECT_EQ(buffer.left, nullptr);
    EXPECT_EQ(buffer.right, nullptr);
    EXPECT_EQ(buffer.frames, 0);
    EXPECT_EQ(buffer.ownership, CStereoBuffer::kEmpty);
    EXPECT_FALSE(buffer.isSilent(0)) << "an empty record has no channels to be silent";

    buffer.resize(37);
    ASSERT_NE(buffer.left, nullptr);
    ASSERT_NE(buffer.right, nullptr);
    EXPECT_EQ(buffer.frames, 37);
    // 37 floats of 4 bytes are 148, so bytes counts one channel and not both.
    EXPECT_EQ(buffer.bytes, 148);
    EXPECT_EQ(buffer.ownership, CStereoBuffer::kOwned);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.left) % 64, 0u);
    // 148 is no multiple of 64, so a right channel placed straight behind an aligned left one
    // would fail here.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.right) % 64, 0u);
    EXPECT_TRUE(testsupport::isSilent(buffer.left, 37, 0.0f));
    EXPECT_TRUE(testsupport::isSilent(buffer.right, 37, 0.0f));
    EXPECT_TRUE(buffer.isSilent(0));
    EXPECT_TRUE(buffer.isSilent(37));
}

TEST(CStereoBufferTest, SilenceThresholdIsOnTheSquaredSample)
{
    CStereoBuffer buffer;
    buffer.resize(16);
    struct Row {
        float sample;
        bool silent;
    };
    // 3e-6 squared is 9e-12, below the 1e-11 limit; 4e-6 squared is 1.6e-11, above it.
    const Row rows[] = {{0.0f, true}, {3e-6f, true}, {-3e-6f, true}, {4e-6f, false}, {-0.5f, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sample);
        for (int channel = 0; channel < 2; ++channel) {
            // Wipes both channels, so a loud sample from the round before cannot reach this one.
            buffer.clear(0);
            float* samples = channel == 0 ? buffer.left : buffer.right;
            // The last of 16 samples: a query over 16 includes it, one over 15 ends just before
            // it.
            samples[15] = row.sample;
            EXPECT_EQ(buffer.isChannelSilent(channel, 16), row.silent);
            EXPECT_TRUE(buffer.isChannelSilent(1 - channel, 16));
            EXPECT_EQ(buffer.isSilent(16), row.silent);
            EXPECT_TRUE(buffer.isSilent(15)) << "only the first n samples count";
        }
    }
}

TEST(CStereoBufferTest, SilenceQueriesRefuseWhatTheBufferCannotAnswer)
{
    CStereoBuffer buffer;
    buffer.resize(8);
    // Valid channels are 0 and 1, and there are 8 frames. A question out of range answers false,
    // which a caller cannot tell from sound, while zero frames of a valid channel count as silent.
    EXPECT_FALSE(buffer.isChannelSilent(2, 1));
    EXPECT_FALSE(buffer.isChannelSilent(-1, 1));
    EXPECT_FALSE(buffer.isChannelSilent(0, 9));
    EXPECT_FALSE(buffer.isSilent(9));
    EXPECT_TRUE(buffer.isChannelSilent(1, 0));
}

TEST(CStereoBufferTest, ClearZeroesTheFirstSamplesOrAll)
{
    CStereoBuffer buffer;
    buffer.resize(10);
    for (int i = 0; i < 10; ++i)
        buffer.left[i] = buffer.right[i] = 1.0f;
    // Zeroes indices 0 to 3 of both channels, so index 4 keeps its 1.0. A count of 0, used below,
    // means the whole buffer and not nothing.
    buffer.clear(4);
    EXPECT_TRUE(buffer.isSilent(4));
    EXPECT_EQ(buffer.left[4], 1.0f);
    EXPECT_EQ(buffer.right[9], 1.0f);
    buffer.clear(0);
    EXPECT_TRUE(buffer.isSilent(10));
    buffer.left[9] = 1.0f;
    buffer.clear(50);  // more than there is: clears what there is
    EXPECT_TRUE(buffer.isSilent(10));
}

TEST(CStereoBufferTest, BorrowedViewSharesChannelsAndFreesNothing)
{
    CStereoBuffer owner;
    owner.resize(32);
    {
        CStereoBuffer view;
        // The view covers the first 16 of 32 frames, hence 16 * 4 = 64 bytes, with both pointers
        // equal to the owner's.
        view.copyConstruct(owner, 16);
        EXPECT_EQ(view.left, owner.left);
        EXPECT_EQ(view.right, owner.right);
        EXPECT_EQ(view.frames, 16);
        EXPECT_EQ(view.bytes, 64);
        EXPECT_EQ(view.ownership, CStereoBuffer::kBorrowed);
        owner.left[3] = 0.25f;
        EXPECT_FALSE(view.isChannelSilent(0, 16));
        view.clear(0);
        EXPECT_EQ(owner.left[3], 0.0f) << "the view writes into the owner's channels";
        // On a view this only drops the pointers; the write to the owner's last sample after the
        // block relies on that.
        view.release();
        EXPECT_EQ(view.left, nullptr);
        EXPECT_EQ(view.ownership, CStereoBuffer::kEmpty);
    }
    // The owner's channels are intact (the address sanitizer sees a use after free otherwise).
    owner.left[31] = 1.0f;
    EXPECT_FALSE(owner.isSilent(32));
}

TEST(CStereoBufferTest, ViewNeverReachesPastTheViewedChannels)
{
    CStereoBuffer owner;
    owner.resize(8);
    CStereoBuffer view;
    // The count is held between 0 and the owner's 8 frames: 100 becomes 8, and -5 becomes 0.
    view.copyConstruct(owner, 100);
    EXPECT_EQ(view.frames, 8);
    EXPECT_TRUE(view.isSilent(8));
    EXPECT_FALSE(view.isSilent(9));
    view.copyConstruct(owner, -5);
    EXPECT_EQ(view.frames, 0);
}

TEST(CStereoBufferTest, ResizeReplacesOwnedChannels)
{
    CStereoBuffer buffer;
    buffer.resize(4);
    // A mark in the old channel: if resize carried old samples over, the silence check below would
    // fail.
    buffer.left[0] = 1.0f;
    buffer.resize(64);
    EXPECT_EQ(buffer.frames, 64);
    EXPECT_TRUE(buffer.isSilent(64)) << "new channels start at zero";

    CStereoBuffer other;
    other.resize(4);
    buffer.copyConstruct(other, 4);  // the owned channels go first, nothing leaks
    EXPECT_EQ(buffer.ownership, CStereoBuffer::kBorrowed);
}

TEST(CStereoBufferTest, FailedAllocationLeavesNullChannels)
{
    CStereoBuffer buffer;
    // 2^29 samples are 2 GiB per channel, beyond what the aligned allocator hands out.
    buffer.resize(1 << 29);
    EXPECT_EQ(buffer.left, nullptr);
    EXPECT_EQ(buffer.right, nullptr);
    // frames keeps the requested count although both pointers are null, so test the pointers and
    // not frames before touching samples. Only release brings the count back to 0.
    EXPECT_EQ(buffer.frames, 1 << 29);
    EXPECT_FALSE(buffer.isSilent(0));
    EXPECT_FALSE(buffer.isChannelSilent(0, 0));
    buffer.clear(0);  // writes nothing
    buffer.release();
    EXPECT_EQ(buffer.frames, 0);
}

}  // namespace
