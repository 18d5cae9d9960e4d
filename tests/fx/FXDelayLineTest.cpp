#include "source/fx/FXDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A ramp through the line in uneven blocks comes out d frames late, zeros first.
TEST(FXDelayLine, ReturnsItsInputDelayedAcrossBlocks)
{
    for (int32_t delay : {1, 3, 17, 1999}) {
        SCOPED_TRACE(delay);
        FXDelayLine line;
        line.setDelay(delay);
        const int32_t total = 2 * delay + 50;
        std::vector<float> left(static_cast<size_t>(total)), right(static_cast<size_t>(total));
        for (int32_t i = 0; i < total; ++i) {
            left[size_t(i)] = float(i + 1);
            right[size_t(i)] = -float(i + 1);
        }
        std::vector<float> outLeft = left, outRight = right;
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
    line.setDelay(2);
    float silentLeft[2] = {};
    float silentRight[2] = {};
    line.process(silentLeft, silentRight, 2);
    EXPECT_EQ(silentLeft[0] + silentLeft[1] + silentRight[0] + silentRight[1], 0.0f);
}

}  // namespace
