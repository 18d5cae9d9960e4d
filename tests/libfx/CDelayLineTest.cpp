#include "libFX/CDelayLine.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"

using DSP::DELAY::CDelayLine;

namespace {

// Delay in whole steps of a line at a fixed distance, measured with a noise input.
int measuredDelay(CDelayLine& line, float distance, size_t frames)
{
    const std::vector<float> in = testsupport::noise(frames, 11);
    std::vector<float> out(frames);
    for (size_t n = 0; n < frames; ++n)
        out[n] = line.step(in[n], distance);
    for (int delay = 0; delay <= line.length + 1; ++delay) {
        bool match = true;
        for (size_t n = static_cast<size_t>(line.length) + 2; n < frames && match; ++n)
            match = out[n] == in[n - static_cast<size_t>(delay)];
        if (match)
            return delay;
    }
    return -1;
}

}  // namespace

TEST(CDelayLine, WholeDistancesDelayByOneStepMore)
{
    struct Case {
        int32_t length;
        float distance;
        int delay;
    };
    // The step reads before it writes: distance d is a delay of d + 1, distance length aliases 0.
    const Case cases[] = {{4, 2, 3}, {4, 0, 1}, {4, 3, 4}, {4, 4, 1}, {2000, 1999, 2000}, {2000, 10, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " distance " << c.distance);
        CDelayLine line;
        line.init(c.length);
        EXPECT_EQ(measuredDelay(line, c.distance, 3 * static_cast<size_t>(c.length) + 50), c.delay);
        line.release();
    }
}

TEST(CDelayLine, FractionalDistanceInterpolatesAcrossTheWrap)
{
    CDelayLine line;
    line.init(8);
    // A ramp makes linear interpolation exact: the output is the input 2.25 steps ago.
    for (int n = 0; n < 100; ++n) {
        const float out = line.step(float(n), 1.25f);
        if (n >= 10) {
            ASSERT_FLOAT_EQ(out, float(n) - 2.25f) << n;
        }
    }
    line.release();
}

TEST(CDelayLine, EveryDistanceReadsInsideTheRingFromTheFirstStep)
{
    // Distances up to length, also in the first step after init and after clear (write position 0):
    // the ring holds silence then, and the sanitizer build catches any read outside it.
    const float distances[] = {0.0f, 0.5f, 3.0f, 3.5f, 3.999f, 4.0f};
    for (float d : distances) {
        SCOPED_TRACE(d);
        CDelayLine line;
        line.init(4);
        EXPECT_EQ(line.step(1.0f, d), 0.0f);
        for (int n = 0; n < 20; ++n)
            line.step(1.0f, d);
        line.clear();
        EXPECT_EQ(line.writePos, 0);
        EXPECT_EQ(line.step(1.0f, d), 0.0f);
        line.release();
    }
}

TEST(CDelayLine, ClearSilencesTheRingUntilNewSamplesArrive)
{
    CDelayLine line;
    line.init(16);
    for (int n = 0; n < 40; ++n)
        line.step(0.75f, 5.0f);
    line.clear();
    std::vector<float> out;
    for (int n = 0; n < 10; ++n)
        out.push_back(line.step(0.5f, 5.0f));
    // Delay 6: five silent outputs after the clear, then the new input.
    EXPECT_TRUE(testsupport::isSilent(out.data(), 6, 0.0f));
    EXPECT_EQ(out[6], 0.5f);
    line.release();
}

TEST(CDelayLine, BlockFormLimitsTheDistanceAndNeedsARing)
{
    CDelayLine blockLine;
    blockLine.init(8);
    CDelayLine stepLine;
    stepLine.init(8);
    const std::vector<float> in = testsupport::noise(64, 3);
    std::vector<float> out(64);
    blockLine.processBlock(in.data(), out.data(), 8.0f + 5.0f, 64);
    for (size_t n = 0; n < 64; ++n)
        ASSERT_EQ(out[n], stepLine.step(in[n], 7.0f)) << n;  // length + 5 reads at length - 1

    CDelayLine empty;
    std::vector<float> untouched(4, 9.0f);
    empty.processBlock(in.data(), untouched.data(), 2.0f, 4);
    EXPECT_EQ(untouched, std::vector<float>(4, 9.0f));
    blockLine.release();
    stepLine.release();
}

TEST(CDelayLine, InitGivesAZeroedRingAndReleaseForgetsIt)
{
    CDelayLine line;
    line.init(5);
    EXPECT_EQ(line.length, 5);
    EXPECT_EQ(line.writePos, 0);
    EXPECT_EQ(line.currentDelay, 0.0f);
    EXPECT_TRUE(testsupport::isSilent(line.buffer, 7, 0.0f));
    line.init(3);  // a second init replaces the ring without leaking the first
    EXPECT_EQ(line.length, 3);
    line.release();
    EXPECT_EQ(line.buffer, nullptr);
    line.release();
}
