/*
 * Checks CSimpleMonoDelay against the plain definition of a delay: each input comes back unchanged
 * a fixed number of calls later, with zeros before that. The sample, block, in-place and
 * write-only calls all advance the same ring, so they can be mixed on one stream. Length changes,
 * clearing and rate changes are checked for what they keep and what they silence.
 */
#include "libFX/CMonoDelay.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"

using DSP::DELAY::CSimpleMonoDelay;

namespace {

// Exposes the ring so the allocation can be observed.
struct ProbedDelay : CSimpleMonoDelay {
    const float* ringStart() const { return ring; }
    int32_t allocated() const { return ringAllocated; }
};

// True when every output is the input of n calls before (0 before that).
bool delaysBy(CSimpleMonoDelay& delay, int32_t n, size_t frames)
{
    // Needs a delay holding only silence, since the first n outputs must be 0. Samples are
    // compared exactly, which works because the delay copies them without arithmetic.
    const std::vector<float> in = testsupport::noise(frames, 7);
    for (size_t i = 0; i < frames; ++i) {
        const float expected = i < size_t(n) ? 0.0f : in[i - size_t(n)];
        if (delay.delaySample(in[i]) != expected)
            return false;
    }
    return true;
}

}  // namespace

TEST(CMonoDelay, DelaysByExactlyItsLength)
{
    for (int32_t n : {1, 2, 5, 442, 1000}) {
        SCOPED_TRACE(n);
        CSimpleMonoDelay delay;
        delay.setDelaySamples(n);
        // Five lengths and three frames more run well past the 2n + 1 floats the ring takes, so
        // wrapping is covered.
        EXPECT_TRUE(delaysBy(delay, n, size_t(n) * 5 + 3));
    }
}

TEST(CMonoDelay, MillisecondsAddOneSample)
{
    CSimpleMonoDelay delay;
    delay.setDelayMs(10.0f);
    // 10 ms is 441 samples at 44100 Hz, plus the one. The time reads back as the 10 ms that was
    // set, not as 442 samples converted.
    EXPECT_EQ(delay.getDelaySamples(), 442);
    EXPECT_EQ(delay.getDelayMs(), 10.0f);
    EXPECT_TRUE(delaysBy(delay, 442, 2000));
}

TEST(CMonoDelay, SampleRateChangeScalesLengthAndRestarts)
{
    CSimpleMonoDelay delay;
    delay.setDelaySamples(441);
    for (int i = 0; i < 100; ++i)
        delay.delaySample(1.0f);
    delay.clear();
    delay.setSampleRate(88200.0f);
    EXPECT_EQ(delay.getSampleRate(), 88200.0f);
    EXPECT_EQ(delay.getDelaySamples(), 882);
    EXPECT_TRUE(delaysBy(delay, 882, 3000));

    // A rate of 0 is ignored; scaling by it would wipe out the length.
    delay.setSampleRate(0.0f);
    EXPECT_EQ(delay.getSampleRate(), 88200.0f);
    EXPECT_EQ(delay.getDelaySamples(), 882);
}

TEST(CMonoDelay, ShorterLengthKeepsTheAllocation)
{
    ProbedDelay delay;
    delay.setDelaySamples(100);
    const float* ring = delay.ringStart();
    // Twice the length plus one: 2 x 100 + 1.
    EXPECT_EQ(delay.allocated(), 201);
    delay.setDelaySamples(30);
    EXPECT_EQ(delay.ringStart(), ring);
    EXPECT_EQ(delay.allocated(), 201);
    delay.clear();
    EXPECT_TRUE(delaysBy(delay, 30, 400));
    delay.setDelaySamples(150);
    EXPECT_EQ(delay.allocated(), 301);
    EXPECT_TRUE(delaysBy(delay, 150, 800));
}

TEST(CMonoDelay, ClearSilencesTheRing)
{
    CSimpleMonoDelay delay;
    delay.setDelaySamples(8);
    for (int i = 0; i < 5; ++i)
        delay.delaySample(1.0f);
    // Without this the five ones would surface within the next eight calls.
    delay.clear();
    delay.setDelaySamples(8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(delay.delaySample(0.5f), 0.0f);
    EXPECT_EQ(delay.delaySample(0.0f), 0.5f);
}

TEST(CMonoDelay, BlockVariantsMatchTheSampleDelay)
{
    const std::vector<float> in = testsupport::noise(300, 3);
    CSimpleMonoDelay reference;
    reference.setDelaySamples(17);
    std::vector<float> expected(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        expected[i] = reference.delaySample(in[i]);

    CSimpleMonoDelay block;
    block.setDelaySamples(17);
    std::vector<float> out(in.size());
    block.processBlock(in.data(), out.data(), 100);
    // The split at 100 is no multiple of 17, so the position must carry over between calls.
    block.processBlock(in.data() + 100, out.data() + 100, 200);
    EXPECT_EQ(out, expected);

    CSimpleMonoDelay inPlace;
    inPlace.setDelaySamples(17);
    std::vector<float> buffer = in;
    inPlace.processBlockInPlace(buffer.data(), 1);
    inPlace.delayBlockInPlace(buffer.data() + 1, 299);
    EXPECT_EQ(buffer, expected);
}

TEST(CMonoDelay, WriteBlockFeedsWithoutChangingTheDelay)
{
    CSimpleMonoDelay delay;
    delay.setDelaySamples(10);
    const float ramp[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    delay.writeBlock(ramp, 4);
    // The four written samples already count towards the delay of 10, which leaves six calls of
    // silence.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(delay.delaySample(0.0f), 0.0f);
    for (float v : ramp)
        EXPECT_EQ(delay.delaySample(0.0f), v);
}

TEST(CMonoDelay, ZeroAndNegativeLengthsPassThrough)
{
    CSimpleMonoDelay unsized;
    EXPECT_EQ(unsized.delaySample(0.25f), 0.25f);
    CSimpleMonoDelay negative;
    negative.setDelaySamples(-5);
    EXPECT_EQ(negative.getDelaySamples(), 0);
    EXPECT_EQ(negative.delaySample(0.75f), 0.75f);
    negative.setDelaySamples(4);
    // The 0.75 passed through at length 0 must not reappear here.
    EXPECT_TRUE(delaysBy(negative, 4, 50));
}

TEST(CMonoDelay, BaseProcessSampleIsSilentByDesign)
{
    // The per-sample slot of the object interface does nothing; only delaySample delays.
    CSimpleMonoDelay delay;
    delay.setDelaySamples(2);
    // A marker value, to tell an untouched output from one written as 0.
    float out = 9.0f;
    const float in = 1.0f;
    delay.processSample(&in, &out);
    EXPECT_EQ(out, 9.0f);
    EXPECT_EQ(delay.getLatency(), 0);
}
