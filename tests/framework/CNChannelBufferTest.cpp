/*
 * Checks the channel buffer with 3 channels of 8 frames, each channel holding its own constant, so
 * that a sample wrongly changed or wrongly kept shows up in a comparison. The tests go through
 * allocation, clearing, copying in and out, release and locking. Whole channels are compared as
 * vectors taken through the fixture's helper. Tests that need the starting values a second time
 * call SetUp again in the middle of the body.
 */
#include "framework/CNChannelBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

using Ostra::CNChannelBuffer;

namespace {

// A buffer of 3 channels x 8 frames filled with 1 + channel.
class CNChannelBufferTest : public ::testing::Test {
protected:
    // Tests also call this by hand to start over: allocate replaces the storage and the loops
    // rewrite all 24 samples.
    void SetUp() override
    {
        buffer.allocate(8, 3);
        for (size_t c = 0; c < 3; ++c)
            for (size_t i = 0; i < 8; ++i)
                buffer.getChannel(c)[i] = float(1 + c);
    }

    // Returns a copy, so the result does not follow later changes to the buffer. The index must
    // name an existing channel, because the pointer is used unchecked.
    std::vector<float> channel(size_t index) const
    {
        const float* data = buffer.getChannel(index);
        return std::vector<float>(data, data + buffer.getFrameCount());
    }

    CNChannelBuffer buffer;
};

TEST_F(CNChannelBufferTest, AllocatesZeroedAlignedChannels)
{
    CNChannelBuffer fresh;
    // Frames come first, channels second.
    fresh.allocate(100, 4);
    EXPECT_EQ(fresh.getChannelCount(), 4u);
    EXPECT_EQ(fresh.getFrameCount(), 100u);
    for (size_t c = 0; c < 4; ++c) {
        const float* data = fresh.getChannel(c);
        ASSERT_NE(data, nullptr);
        // Checked for each channel, not just the first: 100 floats take 400 bytes, and 400 % 64 is
        // 16, so channels packed back to back would miss the boundary from the second one on.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 64, 0u);
        for (size_t i = 0; i < 100; ++i)
            ASSERT_EQ(data[i], 0.0f);
    }
    // A second allocate replaces the storage wholesale.
    fresh.allocate(3, 1);
    EXPECT_EQ(fresh.getChannelCount(), 1u);
    EXPECT_EQ(fresh.getFrameCount(), 3u);
}

TEST_F(CNChannelBufferTest, ZeroChannelsKeepsTheFrameCount)
{
    CNChannelBuffer empty;
    empty.allocate(512, 0);
    EXPECT_EQ(empty.getChannelCount(), 0u);
    EXPECT_EQ(empty.getFrameCount(), 512u);
    // Nothing to compare here; the call only has to return with no channel to write to.
    empty.clear();
}

TEST_F(CNChannelBufferTest, ClearsWholeOrLeadingFrames)
{
    buffer.clearFrames(3);
    EXPECT_EQ(channel(1), (std::vector<float>{0, 0, 0, 2, 2, 2, 2, 2}));
    buffer.clearFrames(100);  // limited to the frame count
    EXPECT_EQ(channel(2), std::vector<float>(8, 0.0f));
}

TEST_F(CNChannelBufferTest, ClearRangeStaysInsideTheBuffer)
{
    struct Row {
        const char* name;
        size_t start;
        size_t frames;
        std::vector<float> expected;
    };
    // The last row guards the end calculation: 5 + SIZE_MAX wraps to 4, which would put the end
    // before the start.
    const std::vector<Row> rows{
        {"middle", 2, 3, {1, 1, 0, 0, 0, 1, 1, 1}},
        {"past the end", 6, 10, {1, 1, 1, 1, 1, 1, 0, 0}},
        {"start beyond", 9, 2, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"huge length", 5, SIZE_MAX, {1, 1, 1, 1, 1, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        buffer.clearRange(row.start, row.frames);
        EXPECT_EQ(channel(0), row.expected);
        // Channel 2 starts at 3 where channel 0 starts at 1, hence the factor.
        for (size_t i = 0; i < 8; ++i)  // every channel gets the same range
            EXPECT_EQ(channel(2)[i], row.expected[i] * 3.0f) << "frame " << i;
    }
}

TEST_F(CNChannelBufferTest, CopyInTakesOnlyTheChannelsBothSidesHave)
{
    std::vector<float> a(8, 7.0f), b(8, 8.0f), c(8, 9.0f), d(8, 10.0f);
    const float* four[] = {a.data(), b.data(), c.data(), d.data()};
    buffer.copyIn(four, 4, 8);
    EXPECT_EQ(channel(0), a);
    EXPECT_EQ(channel(2), c);

    SetUp();
    const float* one[] = {d.data()};
    // One source channel and 5 frames: frames 5 to 7 of channel 0 and all of channel 1 must keep
    // their values.
    buffer.copyIn(one, 1, 5);
    EXPECT_EQ(channel(0), (std::vector<float>{10, 10, 10, 10, 10, 1, 1, 1}));
    EXPECT_EQ(channel(1), std::vector<float>(8, 2.0f));
}

TEST_F(CNChannelBufferTest, CopyOutIsTheReverseAndNeverOverrunsTheBuffer)
{
    // Two elements longer than the buffer's 8 frames, so the -1 markers at 8 and 9 reveal a write
    // past the held frames.
    std::vector<float> left(10, -1.0f), right(10, -1.0f);
    float* out[] = {left.data(), right.data()};
    buffer.copyOut(out, 2, 10);  // asks for more frames than the buffer holds
    EXPECT_EQ(left, (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1, -1, -1}));
    EXPECT_EQ(right[7], 2.0f);
    EXPECT_EQ(right[8], -1.0f);
}

TEST_F(CNChannelBufferTest, AfterReleaseEverythingIsANoOp)
{
    buffer.release();
    EXPECT_EQ(buffer.getChannelCount(), 0u);
    EXPECT_EQ(buffer.getFrameCount(), 0u);
    EXPECT_EQ(buffer.getChannels(), nullptr);
    buffer.clear();
    buffer.clearFrames(4);
    buffer.clearRange(0, 4);
    std::vector<float> data(4, 3.0f);
    float* out[] = {data.data()};
    buffer.copyOut(out, 1, 4);
    EXPECT_EQ(data, std::vector<float>(4, 3.0f));
}

TEST_F(CNChannelBufferTest, TryLockFailsOnAnotherThreadWhileHeld)
{
    ASSERT_TRUE(buffer.tryLock());
    // Starts as true so that the later false can only come from the thread.
    bool otherGotIt = true;
    std::thread other([&] {
        otherGotIt = buffer.tryLock();
        if (otherGotIt)
            buffer.unlock();
    });
    // The join must come before the flag is read; it makes the thread's write visible here.
    other.join();
    EXPECT_FALSE(otherGotIt);
    buffer.unlock();
    std::thread later([&] {
        otherGotIt = buffer.tryLock();
        if (otherGotIt)
            buffer.unlock();
    });
    later.join();
    EXPECT_TRUE(otherGotIt);
}

}  // namespace
