/*
 * Compares an FFT convolver that cuts its impulse into partitions with a plain time-domain
 * convolution, and checks the channel buffer and the ring of past entries on their own. Signals
 * and impulses are seeded noise; an engine renders them in calls of uneven size, either without
 * latency or deferred by one transform length, and the result is held against a reference delayed
 * by the same amount. Later tests cover the engine's states: no impulse passes the input through,
 * an empty impulse makes it not ready, and a reset drops the history but keeps the impulse. The
 * output gain must be set to 1 before a result can match the reference.
 */
#include "source/fx/CPartitionedConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "source/fx/CCircFFTBuffer.h"
#include "source/fx/CNChannelBuffer.h"
#include "support/ConvolutionTestSupport.h"
#include "support/TestSupport.h"

using testsupport::StereoSignal;

namespace {

// A partition is half the transform: 1024 frames for the head and 8192 for the tail. The deferred
// path is two such periods late, for the tail 2 * 8192 = 16384 frames.
constexpr int32_t kHeadSize = 2048;
constexpr int32_t kTailSize = 16384;
constexpr size_t kTailLatency = 16384;
// Float transforms of up to 16,384 points against a double reference.
constexpr double kTolerance = 1e-5;

// Odd sizes, a size of one and sizes beyond a partition, so that calls split at period ends.
const std::vector<int32_t> kCallSizes = {64, 1, 777, 9000, 13, 1024, 2500};

StereoSignal noiseSignal(size_t frames, uint32_t seed)
{
    // The right channel gets its own seed, so that swapped or mixed channels would show up as an
    // error.
    return {testsupport::noise(frames, seed), testsupport::noise(frames, seed + 1)};
}

// Noise over the first 300 frames and around the tail's first period end, silence between: the
// periods meet history both ways, and the reference stays cheap.
StereoSignal burstSignal(size_t frames, uint32_t seed)
{
    StereoSignal s = noiseSignal(frames, seed);
    // The min keeps the loop inside signals shorter than 8000 frames. The burst left from 8000 to
    // 8499 straddles the tail's period end at 8192.
    for (size_t i = 300; i < std::min<size_t>(frames, 8000); ++i)
        s.left[i] = s.right[i] = 0.0f;
    for (size_t i = 8500; i < frames; ++i)
        s.left[i] = s.right[i] = 0.0f;
    return s;
}

// Builds an engine at unit gain, since the gain it is constructed with would scale the output away
// from the reference. The left channel's size is taken as the length of both, so the right one
// must not be shorter.
struct Engine {
    Engine(int32_t fftSize, const StereoSignal& impulse, bool worker = false)
    {
        const float* channels[2] = {impulse.left.data(), impulse.right.data()};
        engine = std::make_unique<CPartitionedConvolver>(fftSize, channels, int32_t(impulse.left.size()), worker);
        engine->setOutputGain(1.0f);
    }
    std::unique_ptr<CPartitionedConvolver> engine;
};

// The input's convolution with the impulse, `latency` frames late.
StereoSignal expected(const StereoSignal& input, const StereoSignal& impulse, size_t frames, size_t latency)
{
    return {testsupport::delayed(testsupport::directConvolution(input.left, impulse.left, frames), latency),
            testsupport::delayed(testsupport::directConvolution(input.right, impulse.right, frames), latency)};
}

}  // namespace

TEST(CNChannelBuffer, ChannelsExistOnlyInsideTheCounts)
{
    CNChannelBuffer buffer;
    EXPECT_EQ(buffer.channel(0), nullptr);
    buffer.clear();  // no table: nothing to do
    // Five frames in two channels: index 4 is the last valid sample, and channel numbers 2 and -1
    // are answered with null.
    ASSERT_TRUE(buffer.resize(5, 2));
    ASSERT_NE(buffer.channel(1), nullptr);
    EXPECT_EQ(buffer.channel(2), nullptr);
    EXPECT_EQ(buffer.channel(-1), nullptr);
    buffer.channel(1)[4] = 3.0f;
    EXPECT_EQ(buffer.channel(0)[4], 0.0f);
    buffer.clear();
    EXPECT_EQ(buffer.channel(1)[4], 0.0f);
    // A refused resize does not keep the earlier channels: the count drops to 0 and the lookups
    // give null again.
    EXPECT_FALSE(buffer.resize(0, 2));
    EXPECT_EQ(buffer.channel(0), nullptr);
    EXPECT_EQ(buffer.getChannelCount(), 0);
}

TEST(CCircFFTBuffer, AgesCountBackFromTheNewestPush)
{
    CCircFFTBuffer ring;
    EXPECT_EQ(ring.get(0), nullptr);
    EXPECT_EQ(ring.pushOrGet(nullptr, 0), nullptr);
    EXPECT_FALSE(ring.allocate(0, 4));
    // Three entries of two floats. The fourth push overwrites the entry holding 1, which leaves 4,
    // 3 and 2 at ages 0, 1 and 2.
    ASSERT_TRUE(ring.allocate(3, 2));
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) {
        const float entry[2] = {v, -v};
        ring.push(entry);
    }
    EXPECT_EQ(ring.get(0)[0], 4.0f);
    EXPECT_EQ(ring.get(1)[0], 3.0f);
    EXPECT_EQ(ring.get(2)[1], -2.0f);
    // A non-zero age only reads; age 0 pushes and returns the new newest entry.
    const float five[2] = {5.0f, -5.0f};
    EXPECT_EQ(ring.pushOrGet(five, 1)[0], 3.0f);
    EXPECT_EQ(ring.pushOrGet(five, 0)[0], 5.0f);
    // Finding 4 here also proves that the read at age 1 pushed nothing; otherwise a second 5 would
    // sit in this place.
    EXPECT_EQ(ring.get(1)[0], 4.0f);
    ring.clear();
    EXPECT_EQ(ring.get(0)[0], 0.0f);
}

// Every path against the direct convolution, for impulses shorter than, equal to and longer than
// a partition and the head's split point.
TEST(CPartitionedConvolver, PathsMatchDirectConvolution)
{
    struct Path {
        const char* name;
        int32_t fftSize;
        bool zeroLatency;
        size_t latency;
    };
    const Path paths[] = {{"head, zero latency", kHeadSize, true, 0},
                          {"tail, deferred", kTailSize, false, kTailLatency}};
    const StereoSignal input = burstSignal(9000, 11);
    // For the head, 1024 fills one partition exactly and 1025 spills a single sample into a second
    // one. 16384 takes 16 head or 2 tail partitions, and 20000 takes 20 or 3, the last one partly
    // filled.
    for (int32_t length : {1, 1024, 1025, 16384, 20000}) {
        const StereoSignal impulse = noiseSignal(size_t(length), 100 + uint32_t(length));
        for (const Path& path : paths) {
            SCOPED_TRACE(testing::Message() << path.name << ", impulse " << length);
            // Long enough for the whole result: the convolution ends after input + impulse - 1
            // frames, and the latency is added in front.
            const size_t frames = path.latency + input.left.size() + size_t(length);
            // A new engine for each combination, so that no history carries over from the path
            // before.
            Engine e(path.fftSize, impulse);
            ASSERT_TRUE(e.engine->isReady());
            const StereoSignal out = testsupport::renderConvolver(*e.engine, input, frames, path.zeroLatency, kCallSizes);
            const StereoSignal reference = expected(input, impulse, frames, path.latency);
            EXPECT_LT(testsupport::relativeError(out.left, reference.left), kTolerance);
            EXPECT_LT(testsupport::relativeError(out.right, reference.right), kTolerance);
        }
    }
}

// The effect's split: a short head engine and a long tail engine add up to the full convolution.
TEST(CPartitionedConvolver, HeadAndTailTogetherGiveTheWholeConvolutionWithoutLatency)
{
    const StereoSignal impulse = noiseSignal(24000, 5);
    const StereoSignal headPart{{impulse.left.begin(), impulse.left.begin() + 16384},
                                {impulse.right.begin(), impulse.right.begin() + 16384}};
    // The cut lies at 16384 because that equals the tail engine's latency: its output arrives late
    // by just the distance its part was moved forward, so the two outputs can be added without a
    // further delay.
    const StereoSignal tailPart{{impulse.left.begin() + 16384, impulse.left.end()},
                                {impulse.right.begin() + 16384, impulse.right.end()}};
    Engine head(kHeadSize, headPart), tail(kTailSize, tailPart);
    const StereoSignal input = noiseSignal(800, 9);
    const size_t frames = input.left.size() + impulse.left.size();
    const StereoSignal a = testsupport::renderConvolver(*head.engine, input, frames, true, kCallSizes);
    const StereoSignal b = testsupport::renderConvolver(*tail.engine, input, frames, false, kCallSizes);
    StereoSignal sum = a;
    for (size_t i = 0; i < frames; ++i) {
        sum.left[i] += b.left[i];
        sum.right[i] += b.right[i];
    }
    // The reference has no latency, although half of the sum comes from the deferred path.
    const StereoSignal reference = expected(input, impulse, frames, 0);
    EXPECT_LT(testsupport::relativeError(sum.left, reference.left), kTolerance);
    EXPECT_LT(testsupport::relativeError(sum.right, reference.right), kTolerance);
}

TEST(CPartitionedConvolver, UnitImpulseComesBackInTheSameCallOrOneTailLatencyLater)
{
    const StereoSignal unit{{1.0f}, {1.0f}};
    const StereoSignal input = noiseSignal(500, 3);

    Engine head(kHeadSize, unit);
    std::vector<float> outL(500), outR(500);
    head.engine->process(input.left.data(), input.right.data(), outL.data(), outR.data(), 500, true);
    for (size_t i = 0; i < 500; ++i) {
        EXPECT_NEAR(outL[i], input.left[i], 1e-6f) << i;
        EXPECT_NEAR(outR[i], input.right[i], 1e-6f) << i;
    }

    Engine tail(kTailSize, unit);
    const StereoSignal out = testsupport::renderConvolver(*tail.engine, input, kTailLatency + 500, false, {4096});
    // The threshold is exactly zero: before the latency has passed, not even rounding noise may
    // come out.
    EXPECT_TRUE(testsupport::isSilent(out.left.data(), kTailLatency, 0.0f));
    for (size_t i = 0; i < 500; ++i)
        EXPECT_NEAR(out.left[kTailLatency + i], input.left[i], 1e-6f) << i;
}

// Chunking changes nothing but rounding on the zero-latency path, and nothing at all on the
// deferred one, whose products do not depend on where calls end.
TEST(CPartitionedConvolver, LongAndPeriodCrossingCallsEqualOneFrameCalls)
{
    const StereoSignal impulse = noiseSignal(100, 21);  // N = 32: four partitions, the last one short
    const StereoSignal input = noiseSignal(300, 22);
    const size_t frames = 480;
    for (bool zeroLatency : {true, false}) {
        SCOPED_TRACE(zeroLatency ? "zero latency" : "deferred");
        // A transform of 64 gives periods of 32 frames, so the first call of 100 frames crosses
        // the period ends at 32, 64 and 96 in one go.
        Engine single(64, impulse), chunked(64, impulse);
        const StereoSignal one = testsupport::renderConvolver(*single.engine, input, frames, zeroLatency, {1});
        const StereoSignal many = testsupport::renderConvolver(*chunked.engine, input, frames, zeroLatency, {100, 7, 45, 33});
        if (zeroLatency) {
            EXPECT_LT(testsupport::relativeError(many.left, one.left), 1e-6);
            EXPECT_LT(testsupport::relativeError(many.right, one.right), 1e-6);
        } else {
            EXPECT_EQ(many.left, one.left);
            EXPECT_EQ(many.right, one.right);
        }
        // Two silent outputs would also be equal, so the signal has to be there.
        EXPECT_GT(testsupport::peak(one.left), 0.1f);
    }
}

TEST(CPartitionedConvolver, ClearedImpulsePassesTheInputUnscaledAndResetSilences)
{
    const StereoSignal impulse = noiseSignal(3000, 31);
    const StereoSignal input = noiseSignal(4000, 32);
    for (bool zeroLatency : {true, false}) {
        SCOPED_TRACE(zeroLatency ? "zero latency" : "deferred");
        // The gain is left as constructed here, which matters for the pass-through check at the
        // end.
        CPartitionedConvolver engine(kHeadSize, nullptr, 0, false);
        const float* channels[2] = {impulse.left.data(), impulse.right.data()};
        engine.setImpulse(3000, channels);
        ASSERT_EQ(engine.getPartitionCount(), 3);
        // The output is dropped; the call is there to fill the history. 4000 frames end 928 frames
        // into a period of 1024, so the reset also has to forget a partly filled one.
        testsupport::renderConvolver(engine, input, 4000, zeroLatency, {333});

        // Reset: nothing of the earlier input remains, the impulse does.
        engine.reset();
        // 6000 frames outlast the deferred latency of 2048 plus the 3000 samples of the impulse,
        // so anything left over would have come out by then.
        const StereoSignal silence{std::vector<float>(6000, 0.0f), std::vector<float>(6000, 0.0f)};
        const StereoSignal quiet = testsupport::renderConvolver(engine, silence, 6000, zeroLatency, {333});
        EXPECT_TRUE(testsupport::isSilent(quiet.left, 0.0f));
        EXPECT_TRUE(testsupport::isSilent(quiet.right, 0.0f));
        const StereoSignal again = testsupport::renderConvolver(engine, input, 8000, zeroLatency, {333});
        EXPECT_GT(testsupport::peak(again.left), 0.0f);

        engine.clearImpulse();
        EXPECT_TRUE(engine.isReady());
        EXPECT_EQ(engine.getPartitionCount(), 0);
        const StereoSignal passed = testsupport::renderConvolver(engine, input, 4000, zeroLatency, {333});
        // Exact equality on both paths: without an impulse the input skips the gain as well as the
        // deferred path's latency.
        EXPECT_EQ(passed.left, input.left);
        EXPECT_EQ(passed.right, input.right);
    }
}

TEST(CPartitionedConvolver, EmptyImpulseLeavesTheEngineNotReadyAndTheBuffersUntouched)
{
    CPartitionedConvolver engine(kHeadSize, nullptr, 0, false);
    EXPECT_TRUE(engine.isReady());
    // Compared as bits, so that a change in the last digit fails too.
    EXPECT_EQ(std::bit_cast<uint32_t>(engine.outputGain()), 0x3D4C509Bu);

    const std::vector<float> in(256, 0.5f);
    std::vector<float> outL(256, 7.0f), outR(256, 7.0f);
    // Ready without an impulse: the input passes through.
    engine.process(in.data(), in.data(), outL.data(), outR.data(), 256, true);
    EXPECT_EQ(outL, in);

    const std::vector<float> none;
    const float* channels[2] = {none.data(), none.data()};
    // An impulse of length zero is not the same as no impulse: the engine stops being ready, and
    // process then writes nothing at all.
    engine.setImpulse(0, channels);
    EXPECT_FALSE(engine.isReady());
    // The pass-through above has overwritten the buffers. 7 differs from both silence and the
    // input's 0.5, so either kind of write would be seen.
    std::fill(outL.begin(), outL.end(), 7.0f);
    std::fill(outR.begin(), outR.end(), 7.0f);
    for (bool zeroLatency : {true, false})
        engine.process(in.data(), in.data(), outL.data(), outR.data(), 256, zeroLatency);
    EXPECT_EQ(outL, std::vector<float>(256, 7.0f));
    EXPECT_EQ(outR, std::vector<float>(256, 7.0f));

    // A size that is no power of two never gets a transform.
    const StereoSignal impulse = noiseSignal(10, 1);
    const float* some[2] = {impulse.left.data(), impulse.right.data()};
    // The impulse itself is valid, which leaves the transform size as the reason for not being
    // ready.
    CPartitionedConvolver odd(1000, some, 10, false);
    EXPECT_FALSE(odd.isReady());
}

TEST(CPartitionedConvolver, OutputGainScalesTheWetSignal)
{
    const StereoSignal unit{{1.0f}, {1.0f}};
    const float* channels[2] = {unit.left.data(), unit.right.data()};
    CPartitionedConvolver engine(64, channels, 1, false);
    std::vector<float> in(40, 1.0f), outL(40), outR(40);
    engine.process(in.data(), in.data(), outL.data(), outR.data(), 40, true);
    // An input of 1 through a unit impulse shows the gain itself. Frame 39 lies past the period
    // end at 32, so the gain holds across it.
    EXPECT_NEAR(outL[39], 0.04988156f, 1e-7f);
    engine.setOutputGain(2.0f);
    engine.process(in.data(), in.data(), outL.data(), outR.data(), 40, true);
    // The new gain applies from the first frame of the next call, with no ramp and without waiting
    // for a period end: the call starts at frame 40, inside a period.
    EXPECT_NEAR(outR[0], 2.0f, 1e-6f);
}
