/*
 * Checks a two-channel delay line against results that can be worked out by hand: shifted copies
 * of the input for whole delays, weighted pairs of neighbouring frames for fractional ones. A
 * delay of d puts the output d + 1 frames behind the input, and the expectations are built on that
 * extra frame. Buffers go through run and are compared with late or with single samples. The line
 * keeps its history between calls, so a test that needs silence in front builds a new line or
 * calls clear.
 */
#include "source/fx/CStereoDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct Stereo {
    std::vector<float> left, right;
};

// The line keeps its history, so a second run on it continues where the first ended. inR must be
// at least as long as inL, whose size sets the frame count for both channels.
Stereo run(CStereoDelayLine& line, const std::vector<float>& inL, const std::vector<float>& inR, float delayL,
           float delayR)
{
    Stereo out{std::vector<float>(inL.size()), std::vector<float>(inR.size())};
    line.process(inL.data(), inR.data(), out.left.data(), out.right.data(), delayL, delayR, int32_t(inL.size()));
    return out;
}

// The input moved later by `frames`, with silence in front.
std::vector<float> late(const std::vector<float>& input, size_t frames)
{
    // Starts as silence, so a shift by the whole length or more gives zeros throughout: the loop
    // below is then not entered.
    std::vector<float> out(input.size(), 0.0f);
    for (size_t i = frames; i < input.size(); ++i)
        out[i] = input[i - frames];
    return out;
}

}  // namespace

TEST(CStereoDelayLine, IntegerDelaysGiveOneFrameMoreAndChannelsAreIndependent)
{
    const std::vector<float> inL = testsupport::noise(3000, 1);
    const std::vector<float> inR = testsupport::noise(3000, 2);
    struct Case {
        int32_t capacity;
        float delayL, delayR;
    };
    // 63 is the largest delay a capacity of 64 takes, and it comes out 64 frames late. The 3000
    // frames go round the capacities of 64 and 1024 more than once but do not fill the one of
    // 5760.
    for (const Case& c : {Case{1024, 0, 7}, Case{1024, 100, 3}, Case{64, 63, 0}, Case{5760, 1000, 2500}}) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.delayL << " " << c.delayR);
        CStereoDelayLine line(c.capacity);
        const Stereo out = run(line, inL, inR, c.delayL, c.delayR);
        // Compared bit for bit: a whole delay has a fraction of 0, and interpolating with it must
        // not disturb the samples.
        EXPECT_EQ(out.left, late(inL, size_t(c.delayL) + 1));
        EXPECT_EQ(out.right, late(inR, size_t(c.delayR) + 1));
    }
}

TEST(CStereoDelayLine, FractionalDelaysInterpolateLinearly)
{
    CStereoDelayLine line(16);
    std::vector<float> in(40, 0.0f);
    in[5] = 1.0f;
    in[6] = 3.0f;
    in[25] = 1.0f;  // once more after the storage has wrapped
    in[26] = 3.0f;
    const Stereo out = run(line, in, in, 1.5f, 0.25f);
    for (size_t at : {size_t(5), size_t(25)}) {
        SCOPED_TRACE(at);
        // 1.5 is the mean of the inputs two and three frames back.
        EXPECT_FLOAT_EQ(out.left[at + 2], 0.5f);
        // Inputs 6 and 5 count half each: 0.5 * 3 + 0.5 * 1 = 2.
        EXPECT_FLOAT_EQ(out.left[at + 3], 2.0f);
        EXPECT_FLOAT_EQ(out.left[at + 4], 1.5f);
        // 0.25 is a quarter of the way from one frame back to two.
        EXPECT_FLOAT_EQ(out.right[at + 1], 0.75f);
        // 0.75 * 3 + 0.25 * 1 = 2.5, the nearer frame having the larger weight.
        EXPECT_FLOAT_EQ(out.right[at + 2], 2.5f);
        EXPECT_FLOAT_EQ(out.right[at + 3], 0.75f);
    }
}

TEST(CStereoDelayLine, FirstFrameAfterClearInterpolatesLikeAnyOther)
{
    // An impulse at frame 0 reads out the two interpolation weights. For 14.75 they are 0.25 at
    // frame 15 and 0.75 at frame 16, so the older of the two frames lies a full capacity of 16
    // back.
    for (float delay : {0.5f, 2.25f, 14.75f}) {
        SCOPED_TRACE(delay);
        CStereoDelayLine line(16);
        line.clear();
        std::vector<float> in(40, 0.0f);
        in[0] = 1.0f;
        const Stereo out = run(line, in, in, delay, delay);
        const size_t whole = size_t(delay) + 1;
        const float fraction = delay - std::floor(delay);
        EXPECT_FLOAT_EQ(out.left[whole], 1.0f - fraction);
        EXPECT_FLOAT_EQ(out.left[whole + 1], fraction);
        EXPECT_FLOAT_EQ(out.right[whole], 1.0f - fraction);
    }
}

TEST(CStereoDelayLine, FrameByFrameEqualsTheBlockCall)
{
    const std::vector<float> in = testsupport::sine(700.0, 44100.0, 2000, 0.8f);
    for (float delay : {0.0f, 12.0f, 37.3f}) {
        SCOPED_TRACE(delay);
        CStereoDelayLine block(200);
        // A second line is needed because each carries its own history; sharing one would mix the
        // two renderings.
        CStereoDelayLine frames(200);
        const Stereo whole = run(block, in, in, delay, delay * 0.5f);
        Stereo single{std::vector<float>(in.size()), std::vector<float>(in.size())};
        // 2000 calls of one frame must carry position and history over exactly, or the bitwise
        // comparison below fails.
        for (size_t i = 0; i < in.size(); ++i)
            frames.process(&in[i], &in[i], &single.left[i], &single.right[i], delay, delay * 0.5f, 1);
        EXPECT_EQ(single.left, whole.left);
        EXPECT_EQ(single.right, whole.right);
    }
}

TEST(CStereoDelayLine, ClearGivesDelayPlusOneZerosFirst)
{
    CStereoDelayLine line(500);
    // 777 frames overfill the capacity of 500, so noise left behind by clear would show up among
    // the zeros expected below.
    run(line, testsupport::noise(777, 5), testsupport::noise(777, 6), 250.0f, 99.0f);
    line.clear();
    const std::vector<float> ones(400, 1.0f);
    const Stereo out = run(line, ones, ones, 250.0f, 99.0f);
    for (size_t i = 0; i < ones.size(); ++i) {
        // 250 + 1 = 251 zeros on the left, 99 + 1 = 100 on the right.
        ASSERT_EQ(out.left[i], i < 251 ? 0.0f : 1.0f) << i;
        ASSERT_EQ(out.right[i], i < 100 ? 0.0f : 1.0f) << i;
    }
}

TEST(CStereoDelayLine, DelaysOutsideTheCapacityStayInsideTheStorage)
{
    // Capacity M allows at most M - 1, which is M samples: the longest pre-delay of a line that
    // is exactly as long as it. Anything beyond reads as that, anything negative or not finite
    // as 0.
    constexpr int32_t kCapacity = 441;
    const std::vector<float> inL = testsupport::noise(2000, 11);
    const std::vector<float> inR = testsupport::noise(2000, 12);
    struct Case {
        float delay;
        size_t frames;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 441 and 446 both come down to 440, which is 440 + 1 = 441 frames. Positive infinity ends at
    // one frame like NaN and is not treated as a very long delay.
    for (const Case& c : {Case{float(kCapacity), kCapacity}, Case{float(kCapacity + 5), kCapacity}, Case{-3.0f, 1},
                          Case{nan, 1}, Case{inf, 1}, Case{-inf, 1}}) {
        SCOPED_TRACE(c.delay);
        CStereoDelayLine line(kCapacity);
        const Stereo out = run(line, inL, inR, c.delay, c.delay);
        EXPECT_EQ(out.left, late(inL, c.frames));
        EXPECT_EQ(out.right, late(inR, c.frames));
    }
}

TEST(CStereoDelayLine, SingleChannelLoopMatchesTheLeftChannel)
{
    const std::vector<float> in = testsupport::noise(600, 21);
    CStereoDelayLine line(100);
    const Stereo out = run(line, in, in, 42.5f, 0.0f);
    // Zeros match the history of a new line. The buffer has two floats more than the capacity of
    // 100 handed to processChannel.
    std::vector<float> storage(102, 0.0f);
    std::vector<float> single(in.size());
    int32_t position = 0;
    CStereoDelayLine::processChannel(storage.data(), 100, position, in.data(), single.data(), 42.5f, int32_t(in.size()));
    EXPECT_EQ(single, out.left);
}

TEST(CStereoDelayLine, FreedLineDoesNothing)
{
    CStereoDelayLine line(32);
    line.free();
    // Neither the ones fed in nor silence could turn into 7, so finding it again shows that the
    // outputs were not written, not even with zeros.
    std::vector<float> in(16, 1.0f), outL(16, 7.0f), outR(16, 7.0f);
    line.process(in.data(), in.data(), outL.data(), outR.data(), 3.0f, 3.0f, 16);
    EXPECT_EQ(outL, std::vector<float>(16, 7.0f));
    line.clear();
    EXPECT_EQ(outR, std::vector<float>(16, 7.0f));
}
