/*
 * Drives the effect base class through a small derived block that halves its input. The block
 * writes its output and hands it to trackSilence, which updates a counter of silent frames;
 * isTailRunning then compares that counter with the tail length. The tests either go through
 * process or set the counter directly to reach states that would take long to play. Mode 1
 * bypasses the block and copies input to output.
 */
#include "libFX/CFXBase.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/TestSupport.h"

namespace {

// A minimal block: halves its input unless bypassed, and tracks its tail like the real blocks.
class HalvingBlock : public libFX::CFXBase {
public:
    void process(float** input, float** output, int32_t frames, double /*value*/) override
    {
        // On bypass the helper has already filled the output, so the halving and the tracking
        // below are skipped.
        if (passThroughWhenBypassed(input, output, frames))
            return;
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i)
                output[c][i] = 0.5f * input[c][i];
        // Tracks the output, not the input, so a tail that still sounds after the input has
        // stopped keeps the block running.
        trackSilence(output, frames);
    }
    int32_t silenceCounter() const { return m_SilenceCounter; }
    void setSilenceCounter(int32_t value) { m_SilenceCounter = value; }
};

struct Pair {
    explicit Pair(std::vector<float> l, std::vector<float> r) : left(std::move(l)), right(std::move(r)) {}
    explicit Pair(size_t frames, float value = 0.0f) : left(frames, value), right(frames, value) {}
    // Sets the pointers anew on every call, so a copied Pair never hands out the buffers of its
    // source. They are valid as long as this Pair lives and its vectors are not resized.
    float** channels()
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }
    std::vector<float> left;
    std::vector<float> right;
    float* pointers[2] = {};
};

}  // namespace

TEST(CFXBase, StartsWithTheBlockDefaults)
{
    HalvingBlock block;
    EXPECT_EQ(block.getMode(), 0);
    EXPECT_FLOAT_EQ(block.getTempo(), 120.0f);
    EXPECT_FLOAT_EQ(block.getSampleRate(), 44100.0f);
    // Tail length 0: never running.
    EXPECT_FALSE(block.isTailRunning());
    block.setSampleRate(48000.0f);
    block.setTempo(90.0f);
    EXPECT_FLOAT_EQ(block.getSampleRate(), 48000.0f);
    EXPECT_FLOAT_EQ(block.getTempo(), 90.0f);
}

TEST(CFXBase, SilenceCounterCountsOnlyConsecutiveSilentFrames)
{
    struct Row {
        const char* name;
        std::vector<float> left;
        std::vector<float> right;
        int32_t before;
        int32_t after;
    } rows[] = {
        {"five silent frames then sound on the left", {0, 0, 0, 0, 0, 2e-10f}, {0, 0, 0, 0, 0, 0}, 0, 0},
        {"sound on the right only", {0, 0, 0}, {0, -2e-10f, 0}, 7, 0},
        {"exactly the threshold is silent", {1e-10f, -1e-10f, 0}, {-1e-10f, 1e-10f, 1e-10f}, 4, 7},
        {"silent block adds its length", {0, 0, 0, 0}, {0, 0, 0, 0}, 3, 7},
        {"sound first stops the count at zero", {0.5f, 0, 0}, {0, 0, 0}, 9, 0},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        HalvingBlock block;
        block.setSilenceCounter(row.before);
        Pair output(row.left, row.right);
        // A frame is silent when neither channel exceeds 1e-10 in magnitude. The threshold row
        // counts 4 + 3 = 7, while 2e-10 on one channel sets the count back to 0.
        block.trackSilence(output.channels(), int32_t(row.left.size()));
        EXPECT_EQ(block.silenceCounter(), row.after);
    }
    HalvingBlock block;
    block.setSilenceCounter(5);
    Pair empty(size_t(1));
    // Zero and negative frame counts leave the counter at 5 and must not touch the buffer, which
    // holds a single frame.
    block.trackSilence(empty.channels(), 0);
    block.trackSilence(empty.channels(), -3);
    EXPECT_EQ(block.silenceCounter(), 5);
}

TEST(CFXBase, TailRunsUntilTheOutputHasBeenSilentForTheTailLength)
{
    HalvingBlock block;
    block.setTailLength(10);
    EXPECT_TRUE(block.isTailRunning());
    Pair silence(size_t(9));
    Pair output(size_t(9));
    // Nine silent frames are one short of the tail length of 10; the single frame below completes
    // it.
    block.process(silence.channels(), output.channels(), 9, 0.0);
    EXPECT_TRUE(block.isTailRunning());
    Pair one(size_t(1));
    Pair oneOut(size_t(1));
    block.process(one.channels(), oneOut.channels(), 1, 0.0);
    EXPECT_FALSE(block.isTailRunning());

    Pair sound(size_t(1), 0.25f);
    // The block puts out 0.125, well above the threshold, so the counter falls to 0 and the tail
    // runs again.
    block.process(sound.channels(), oneOut.channels(), 1, 0.0);
    EXPECT_TRUE(block.isTailRunning());
}

TEST(CFXBase, ResetAndResetTailClearTheCounterAndReturnZero)
{
    HalvingBlock block;
    block.setTailLength(4);
    block.setSilenceCounter(20);
    EXPECT_FALSE(block.isTailRunning());
    EXPECT_EQ(block.reset(), 0);
    EXPECT_EQ(block.silenceCounter(), 0);
    EXPECT_TRUE(block.isTailRunning());
    block.setSilenceCounter(20);
    EXPECT_EQ(block.resetTail(), 0);
    EXPECT_EQ(block.silenceCounter(), 0);
}

TEST(CFXBase, LongSilenceDoesNotWrapTheCounter)
{
    HalvingBlock block;
    block.setTailLength(10);
    // Adding 64 here would overflow a signed 32-bit value. The counter has to stop at INT32_MAX,
    // since a negative count would make a long silent block look as if its tail were running.
    block.setSilenceCounter(INT32_MAX - 2);
    Pair silence(size_t(64));
    block.trackSilence(silence.channels(), 64);
    EXPECT_EQ(block.silenceCounter(), INT32_MAX);
    EXPECT_FALSE(block.isTailRunning());
}

TEST(CFXBase, ModeFlagPassesInputToOutputUnchanged)
{
    HalvingBlock block;
    Pair input(testsupport::noise(128, 1), testsupport::noise(128, 2));
    Pair output(size_t(128));
    block.process(input.channels(), output.channels(), 128, 0.0);
    // Confirms that the block alters the signal in mode 0, so the equality after setMode(1) has a
    // meaning.
    EXPECT_NE(output.left, input.left);

    block.setMode(1);
    EXPECT_EQ(block.getMode(), 1);
    block.process(input.channels(), output.channels(), 128, 0.0);
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);

    // In place, too.
    Pair inPlace(testsupport::noise(64, 3), testsupport::noise(64, 4));
    // A copy is needed because the same buffers serve as input and output.
    const std::vector<float> before = inPlace.left;
    block.process(inPlace.channels(), inPlace.channels(), 64, 0.0);
    EXPECT_EQ(inPlace.left, before);
}
