#include "source/fx/CCombReverbEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

Stereo combSilence(size_t frames)
{
    return {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
}

Stereo noise(size_t frames, uint32_t seed)
{
    return {testsupport::noise(frames, seed, 0.5f), testsupport::noise(frames, seed + 1, 0.5f)};
}

// Renders the whole input into separate buffers in blocks of `block` frames.
Stereo render(CCombReverbEngine& engine, const Stereo& in, size_t block = 64)
{
    Stereo out = combSilence(in.left.size());
    for (size_t start = 0; start < in.left.size(); start += block) {
        const int32_t n = int32_t(std::min(block, in.left.size() - start));
        engine.process(in.left.data() + start, in.right.data() + start, out.left.data() + start,
                       out.right.data() + start, n);
    }
    return out;
}

void renderSilence(CCombReverbEngine& engine, size_t frames)
{
    render(engine, combSilence(frames), 512);
}

std::unique_ptr<CCombReverbEngine> makeEngine()
{
    return std::make_unique<CCombReverbEngine>(44100);
}

// First frame whose magnitude exceeds the threshold; -1 when none.
int64_t combFirstAbove(const std::vector<float>& samples, float threshold, size_t from = 0)
{
    for (size_t i = from; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold)
            return int64_t(i);
    return -1;
}

double rmsOf(const std::vector<float>& samples, size_t start, size_t count)
{
    return testsupport::rms(samples.data() + start, count);
}

float combLargestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

constexpr int32_t kShortestLeftComb = 1116;
constexpr int32_t kShortestRightComb = 1139;
// With depth 0 a comb's line holds 10 samples, and its read comes one step after its write.
constexpr int32_t kCombLineDelay = 10 + 1;
// An impulse of 1 enters the combs at 0.015 (the input gain); the line's settled delay sits a
// hair below its target, which leaks well under 1e-3 into the sample before the arrival.
constexpr float kArrival = 1e-3f;

}  // namespace

TEST(CCombReverbEngine, PreDelayGlidesToItsTargetPlusOneSample)
{
    struct Row {
        const char* name;
        int32_t target;
        int64_t earliest;  // extra delay of the first arrival
        int64_t latest;
    } rows[] = {
        {"none feeds the combs directly", 0, 0, 0},
        {"1000 samples", 1000, 1001, 1001},
        // Held at the line's length: the last step of the glide stops within half a sample of it.
        {"the line's length", 44100, 44099, 44100},
        {"beyond the line", 60000, 44099, 44100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto engine = makeEngine();
        engine->setModulationDepth(0.0f);
        engine->setPreDelaySamples(row.target);
        // Both smoothers of a 44,100-sample glide settle to well within a sample in 6,000 frames.
        renderSilence(*engine, 6000);

        Stereo in = combSilence(size_t(row.latest) + 1400);
        in.left[0] = 1.0f;
        const Stereo out = render(*engine, in);
        const int64_t left = combFirstAbove(out.left, kArrival);
        const int64_t right = combFirstAbove(out.right, kArrival);
        EXPECT_GE(left, row.earliest + kShortestLeftComb + kCombLineDelay);
        EXPECT_LE(left, row.latest + kShortestLeftComb + kCombLineDelay);
        EXPECT_GE(right, row.earliest + kShortestRightComb + kCombLineDelay);
        EXPECT_LE(right, row.latest + kShortestRightComb + kCombLineDelay);
        // Nothing comes through early: a collapsed line would let it out after about one sample.
        EXPECT_TRUE(testsupport::isSilent(out.left.data(), size_t(row.earliest + kShortestLeftComb), 1e-9f));
    }
}

TEST(CCombReverbEngine, DepthZeroSetsTheUnitLoopsAfterTheFirstUpdate)
{
    auto engine = makeEngine();
    engine->setModulationDepth(0.0f);
    EXPECT_EQ(engine->getModulationDepth(), 0.0f);
    renderSilence(*engine, 88);
    // Before the first update the targets keep their start of 2.
    EXPECT_EQ(engine->comb(0, 0).targetDelay, 2.0);
    renderSilence(*engine, 1);
    for (int32_t channel = 0; channel < 2; ++channel) {
        for (int32_t k = 0; k < CCombReverbEngine::kNumCombs; ++k)
            EXPECT_EQ(engine->comb(channel, k).targetDelay, 10.0) << channel << " " << k;
        for (int32_t k = 0; k < CCombReverbEngine::kNumAllpasses; ++k)
            EXPECT_EQ(engine->allpass(channel, k).targetDelay, 2.0) << channel << " " << k;
    }
    renderSilence(*engine, 4000);
    // The smoothed delays glide there at 0.005 per sample.
    EXPECT_NEAR(engine->comb(1, 7).line.currentDelay, 10.0f, 1e-3f);
    EXPECT_NEAR(engine->allpass(1, 3).line.currentDelay, 2.0f, 1e-3f);
}

TEST(CCombReverbEngine, ColourOneLeavesOnlyTheDryPath)
{
    const Stereo in = noise(4000, 11);
    auto coloured = makeEngine();
    coloured->setDry(1.0f);
    coloured->setColor(1.0f);
    const Stereo out = render(*coloured, in);
    // The wet path gets the input minus itself: only the denormal guards' dust remains.
    EXPECT_LT(combLargestDifference(out.left, in.left), 1e-7f);
    EXPECT_LT(combLargestDifference(out.right, in.right), 1e-7f);

    auto plain = makeEngine();
    plain->setDry(1.0f);
    const Stereo reverb = render(*plain, in);
    EXPECT_GT(combLargestDifference(reverb.left, in.left), 1e-3f);
}

TEST(CCombReverbEngine, FreezeKeepsTheTailWithoutNewInputAndIgnoresMute)
{
    const Stereo fill = noise(3000, 5);
    auto a = makeEngine();
    auto b = makeEngine();
    auto unfrozen = makeEngine();
    for (CCombReverbEngine* engine : {a.get(), b.get(), unfrozen.get()})
        render(*engine, fill);
    a->setMode(1.0f);
    b->setMode(1.0f);

    // Frozen, the input no longer matters, and mute leaves the circulating tail alone.
    const Stereo loud = noise(20000, 77);
    b->mute();
    const Stereo fromA = render(*a, loud);
    const Stereo fromB = render(*b, combSilence(20000));
    EXPECT_EQ(combLargestDifference(fromA.left, fromB.left), 0.0f);
    EXPECT_EQ(combLargestDifference(fromA.right, fromB.right), 0.0f);

    const double early = rmsOf(fromB.left, 0, 2000);
    const double late = rmsOf(fromB.left, 18000, 2000);
    ASSERT_GT(early, 1e-4);
    EXPECT_GT(late, 0.5 * early);
    // The same tail without freeze loses about 16 % per pass through a comb: some 14 passes.
    const Stereo decaying = render(*unfrozen, combSilence(20000));
    EXPECT_LT(rmsOf(decaying.left, 18000, 2000), 0.2 * rmsOf(decaying.left, 0, 2000));

    // Out of freeze, mute silences everything at once.
    b->setMode(0.0f);
    b->mute();
    const Stereo after = render(*b, combSilence(3000));
    EXPECT_TRUE(testsupport::isSilent(after.left, 1e-9f));
    EXPECT_TRUE(testsupport::isSilent(after.right, 1e-9f));
}

TEST(CCombReverbEngine, WidthOneKeepsTheChannelsApartWidthZeroIsMono)
{
    const Stereo in = noise(3000, 23);
    auto wide = makeEngine();
    auto mono = makeEngine();
    mono->setWidth(0.0f);
    const Stereo apart = render(*wide, in);
    const Stereo mixed = render(*mono, in);

    EXPECT_EQ(combLargestDifference(mixed.left, mixed.right), 0.0f);
    EXPECT_GT(combLargestDifference(apart.left, apart.right), 1e-3f);
    // Width 0 gives each side half of both networks that width 1 keeps apart.
    for (size_t i = 0; i < in.left.size(); ++i)
        ASSERT_NEAR(mixed.left[i], 0.5f * (apart.left[i] + apart.right[i]), 1e-6f) << i;
}

TEST(CCombReverbEngine, RoomLawAndFreezeReachEveryComb)
{
    auto engine = makeEngine();
    EXPECT_NEAR(engine->getRoomSize(), 0.84f, 1e-6f);
    engine->setRoomSize(-0.2f);
    EXPECT_NEAR(engine->getRoomSize(), 0.644f, 1e-6f);
    engine->setDamping(1.0f);
    for (int32_t channel = 0; channel < 2; ++channel) {
        for (int32_t k = 0; k < CCombReverbEngine::kNumCombs; ++k) {
            EXPECT_NEAR(engine->comb(channel, k).feedback, 0.644f, 1e-6f);
            EXPECT_NEAR(engine->comb(channel, k).damp1, 0.4f, 1e-6f);
        }
    }
    engine->setMode(0.5f);
    EXPECT_EQ(engine->comb(1, 3).feedback, 1.0f);
    EXPECT_EQ(engine->comb(1, 3).damp1, 0.0f);
    EXPECT_EQ(engine->comb(1, 3).damp2, 1.0f);
    engine->setMode(0.49f);
    EXPECT_NEAR(engine->comb(1, 3).feedback, 0.644f, 1e-6f);
    for (int32_t k = 0; k < CCombReverbEngine::kNumAllpasses; ++k)
        EXPECT_EQ(engine->allpass(0, k).feedback, 0.5f);
}

TEST(CCombReverbEngine, SpreadGivesEachUnitItsPhaseOffset)
{
    auto engine = makeEngine();
    engine->setSpread(30208.5f);
    const int32_t combs[] = {0, 30208, 60417, 90625, 120834, 151042, 181251, 211459};
    const int32_t allpasses[] = {0, 30208, 60417, 90625};
    for (int32_t channel = 0; channel < 2; ++channel) {
        for (int32_t k = 0; k < CCombReverbEngine::kNumCombs; ++k)
            EXPECT_EQ(engine->comb(channel, k).phaseOffset, combs[k]) << channel << " " << k;
        for (int32_t k = 0; k < CCombReverbEngine::kNumAllpasses; ++k)
            EXPECT_EQ(engine->allpass(channel, k).phaseOffset, allpasses[k]) << channel << " " << k;
    }
    // A spread whose products leave the int range is held to it.
    engine->setSpread(std::numeric_limits<float>::max());
    EXPECT_EQ(engine->comb(0, 7).phaseOffset, std::numeric_limits<int32_t>::max());
    engine->setSpread(std::nanf(""));
    EXPECT_EQ(engine->comb(0, 7).phaseOffset, 0);
}

TEST(CCombReverbEngine, SilenceCounterRestartsOnAnyReverbSampleBeyondTheThreshold)
{
    struct Row {
        const char* name;
        float impulse;
        bool restarts;
    } rows[] = {
        {"far below the threshold", 1e-12f, false},
        {"a small positive one", 1e-6f, true},
        {"a negative one", -1e-6f, true},
        {"a loud one", 1.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto engine = makeEngine();
        renderSilence(*engine, 500);
        EXPECT_EQ(engine->getSilenceCounter(), 500);
        Stereo in = combSilence(1500);
        in.left[0] = row.impulse;
        render(*engine, in, 37);
        if (row.restarts) {
            // The reverb is still sounding at the end of the block.
            EXPECT_LT(engine->getSilenceCounter(), 100);
        } else {
            EXPECT_EQ(engine->getSilenceCounter(), 2000);
        }
    }
}

TEST(CCombReverbEngine, SilenceCounterStopsAtTheTopAndTailThresholdFollowsThePreDelay)
{
    auto engine = makeEngine();
    EXPECT_EQ(engine->getTailThreshold(), 100);
    engine->setPreDelaySamples(441);
    EXPECT_EQ(engine->getTailThreshold(), 541);
    engine->setPreDelaySamples(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(engine->getTailThreshold(), std::numeric_limits<int32_t>::max());

    engine->setSilenceCounter(std::numeric_limits<int32_t>::max() - 3);
    renderSilence(*engine, 10);
    EXPECT_EQ(engine->getSilenceCounter(), std::numeric_limits<int32_t>::max());
    engine->setSilenceCounter(0);
    EXPECT_EQ(engine->getSilenceCounter(), 0);
}

TEST(CCombReverbEngine, InPlaceAndAnyBlockSizeGiveTheSameOutput)
{
    const Stereo in = noise(3000, 3);
    auto configure = [](CCombReverbEngine& engine) {
        engine.setPreDelaySamples(300);
        engine.setModulationDepth(0.5f);
        engine.setSpread(1234.5f);
        engine.setColor(0.3f);
        engine.setDry(0.5f);
        engine.setWidth(0.7f);
        engine.setDamping(0.8f);
    };
    auto separate = makeEngine();
    configure(*separate);
    const Stereo expected = render(*separate, in, in.left.size());

    for (size_t block : {size_t(1), size_t(37), size_t(64)}) {
        SCOPED_TRACE(block);
        auto inPlace = makeEngine();
        configure(*inPlace);
        Stereo buffers = in;
        for (size_t start = 0; start < in.left.size(); start += block) {
            const int32_t n = int32_t(std::min(block, in.left.size() - start));
            inPlace->process(buffers.left.data() + start, buffers.right.data() + start, buffers.left.data() + start,
                             buffers.right.data() + start, n);
        }
        EXPECT_EQ(combLargestDifference(buffers.left, expected.left), 0.0f);
        EXPECT_EQ(combLargestDifference(buffers.right, expected.right), 0.0f);
    }
    EXPECT_TRUE(testsupport::allFinite(expected.left));
    EXPECT_GT(testsupport::rms(expected.left), 0.01);
}

TEST(CCombReverbEngine, ProcessMixAddsTheSameNetworkWithAStride)
{
    const Stereo in = noise(2000, 9);
    auto planar = makeEngine();
    planar->setDry(0.25f);
    const Stereo expected = render(*planar, in);

    // Interleaved frames: both inputs and both outputs step by two.
    std::vector<float> input(2 * in.left.size());
    for (size_t i = 0; i < in.left.size(); ++i) {
        input[2 * i] = in.left[i];
        input[2 * i + 1] = in.right[i];
    }
    std::vector<float> output(input.size(), 0.5f);
    auto mixing = makeEngine();
    mixing->setDry(0.25f);
    mixing->processMix(input.data(), input.data() + 1, output.data(), output.data() + 1, int32_t(in.left.size()), 2);
    for (size_t i = 0; i < in.left.size(); ++i) {
        // The colour stage it lacks only removes the denormal guard's dust at coefficient 0.
        ASSERT_NEAR(output[2 * i] - 0.5f, expected.left[i], 1e-6f) << i;
        ASSERT_NEAR(output[2 * i + 1] - 0.5f, expected.right[i], 1e-6f) << i;
    }
    EXPECT_EQ(mixing->getSilenceCounter(), 0);
}

TEST(CCombReverbEngine, MuteSilencesTheNetworkButKeepsTheModulation)
{
    auto engine = makeEngine();
    engine->setModulationDepth(0.7f);
    engine->setSpread(500.0f);
    engine->setPreDelaySamples(200);
    render(*engine, noise(3000, 31));
    const double target = engine->comb(0, 5).targetDelay;
    const float smoothed = engine->comb(0, 5).line.currentDelay;
    const int64_t counter = engine->allpass(1, 2).sampleCounter;

    engine->mute();
    EXPECT_EQ(engine->comb(0, 5).targetDelay, target);
    EXPECT_EQ(engine->comb(0, 5).line.currentDelay, smoothed);
    EXPECT_EQ(engine->allpass(1, 2).sampleCounter, counter);
    const Stereo after = render(*engine, combSilence(3000));
    EXPECT_TRUE(testsupport::isSilent(after.left, 1e-9f));
    EXPECT_TRUE(testsupport::isSilent(after.right, 1e-9f));
}

TEST(CCombReverbEngine, SilenceBuildsNoOffsetAtFullRoomWithoutColour)
{
    // Through combs near full feedback an offset is multiplied some 400 times; a colour stage
    // that integrated its denormal guard at coefficient 0 would grow one here by about 4e-17
    // per second until the counter could no longer count.
    auto engine = makeEngine();
    engine->setRoomSize(1.0f);
    Stereo out;
    for (int32_t block = 0; block < 25; ++block)
        out = render(*engine, combSilence(4096), 4096);
    EXPECT_TRUE(testsupport::isSilent(out.left, 1e-14f));
    EXPECT_TRUE(testsupport::isSilent(out.right, 1e-14f));
    EXPECT_EQ(engine->getSilenceCounter(), 25 * 4096);
}
