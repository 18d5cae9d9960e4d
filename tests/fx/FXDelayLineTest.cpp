/*
 * Feeds ramps and constant levels through FXDelayLine, which delays a stereo pair in place, and
 * compares what comes out with what went in. setDelay chooses the length and empties the span it
 * will read, and process then swaps new frames for held ones. The tests cover block boundaries,
 * the limits of the delay, changes of delay while samples are held, and the memory a line without
 * delay touches.
 */
#include "source/fx/FXDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "support/PageWriteCounter.h"

namespace {

// A ramp through the line in uneven blocks comes out d frames late, zeros first.
TEST(FXDelayLine, ReturnsItsInputDelayedAcrossBlocks)
{
    // 1 is the shortest delay that holds a sample and 1999 the longest the line accepts.
    for (int32_t delay : {1, 3, 17, 1999}) {
        SCOPED_TRACE(delay);
        FXDelayLine line;
        line.setDelay(delay);
        // More than twice the delay, so the positions go round the ring more than once.
        const int32_t total = 2 * delay + 50;
        std::vector<float> left(static_cast<size_t>(total)), right(static_cast<size_t>(total));
        for (int32_t i = 0; i < total; ++i) {
            // The ramp starts at 1, so a zero in the output means silence and not frame 0. The
            // right side is negated, so swapped channels would show.
            left[size_t(i)] = float(i + 1);
            right[size_t(i)] = -float(i + 1);
        }
        std::vector<float> outLeft = left, outRight = right;
        // Uneven lengths move the block boundaries across the ring's end at changing places.
        const int32_t blocks[] = {1, 7, 64, 5};
        for (int32_t at = 0, b = 0; at < total; ++b) {
            const int32_t n = std::min(blocks[b % 4], total - at);
            line.process(outLeft.data() + at, outRight.data() + at, n);
            at += n;
        }
        for (int32_t i = 0; i < total; ++i) {
            const float expected = i < delay ? 0.0f : left[size_t(i - delay)];
            ASSERT_EQ(outLeft[size_t(i)], expected) << "frame " << i;
            ASSERT_EQ(outRight[size_t(i)], -expected) << "frame " << i;
        }
    }
}

TEST(FXDelayLine, ClampsAndPassesThroughAtZero)
{
    FXDelayLine line;
    line.setDelay(2500);
    // A delay of 2500 is cut to 1999, and the gap between write and read index is the delay
    // itself.
    EXPECT_EQ(line.wrapLimit, 1999);
    EXPECT_EQ(line.writeIndex, 1999);
    EXPECT_EQ(line.readIndex, 0);
    line.setDelay(-4);
    EXPECT_EQ(line.wrapLimit, 0);

    float left[3] = {1.0f, 2.0f, 3.0f};
    float right[3] = {4.0f, 5.0f, 6.0f};
    line.process(left, right, 3);
    EXPECT_EQ(left[2], 3.0f);
    EXPECT_EQ(right[0], 4.0f);
}

TEST(FXDelayLine, NewDelayDropsWhatWasHeld)
{
    FXDelayLine line;
    line.setDelay(2);
    float left[2] = {1.0f, 1.0f};
    float right[2] = {1.0f, 1.0f};
    line.process(left, right, 2);
    // Setting the same delay again still empties the line. If it did not, the two ones just fed
    // would come out in the next two frames.
    line.setDelay(2);
    float silentLeft[2] = {};
    float silentRight[2] = {};
    line.process(silentLeft, silentRight, 2);
    EXPECT_EQ(silentLeft[0] + silentLeft[1] + silentRight[0] + silentRight[1], 0.0f);
}

// Shortening clears only the ring positions the shorter delay reads; lengthening again clears
// the longer span, so nothing held before the changes comes out.
TEST(FXDelayLine, DelayChangesNeverReplayOldSamples)
{
    FXDelayLine line;
    // Returns the loudest output sample of either channel. Taking absolute values keeps the
    // opposite signs from cancelling or hiding a replayed sample.
    auto feed = [&line](float value, int32_t frames) {
        std::vector<float> left(size_t(frames), value), right(size_t(frames), -value);
        line.process(left.data(), right.data(), frames);
        float heard = 0.0f;
        for (int32_t i = 0; i < frames; ++i)
            heard = std::max({heard, std::abs(left[size_t(i)]), std::abs(right[size_t(i)])});
        return heard;
    };
    line.setDelay(40);
    // 100 frames overwrite the whole span in use for a delay of 40, so a position left uncleared
    // later would give itself away.
    feed(1.0f, 100);
    line.setDelay(3);
    EXPECT_EQ(feed(0.0f, 3), 0.0f) << "the shortened line starts silent";
    feed(2.0f, 10);
    // Positions beyond the short span can still hold ones from the first feed, and those inside it
    // hold twos. Both must be gone once the longer delay reads them again.
    line.setDelay(40);
    EXPECT_EQ(feed(0.0f, 41), 0.0f) << "the lengthened line starts silent";
}

// A line that never delays writes none of its ring: the buses' and routes' lines (48 of 16 KB)
// cost memory only where a latency needs them.
TEST(FXDelayLine, ALineAtZeroDelayLeavesItsRingUntouched)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    const long written = testsupport::pagesWrittenInFreshPages(sizeof(FXDelayLine), [](void* place) {
        // The constructor and clear() run inside the counted stretch, so neither may fill the ring
        // with zeros.
        auto* line = new (place) FXDelayLine;
        line->setDelay(0);
        line->clear();
        float left[64] = {1.0f};
        float right[64] = {2.0f};
        line->process(left, right, 64);
        EXPECT_EQ(left[0] + right[0], 3.0f) << "passed through";
        // An object made by placement new has to be destroyed by hand, since the pages under it
        // are not freed through delete.
        line->~FXDelayLine();
    });
    ASSERT_GE(written, 0) << "no fresh pages";
    EXPECT_LE(written, 1) << "of 5: at most the page of the indexes";
}

}  // namespace
