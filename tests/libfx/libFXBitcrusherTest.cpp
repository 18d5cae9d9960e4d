/*
 * Drives the bitcrusher through its parameters and getters and through short renders. The usual
 * path is a fresh block, a few parameters, one signal through render, then a comparison with exact
 * values, with the input itself or with the hold lengths that holdPeriods reads from a ramp. A
 * block keeps its phase and held sample between renders, which the reset test depends on. The
 * noise generator belongs to the class rather than to a block, so its state also passes from one
 * test to the next within a process.
 */
#include "libFX/libFXBitcrusher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EffectBlockTestSupport.h"
#include "libFX/NoiseMultiplierTable.h"
#include "platform/os/OsProcessClock.h"
#include "support/TestSupport.h"

using libFX::libFXBitcrusher;

namespace {

// Feeds one signal to both channels and requires equal outputs, so the returned left channel
// stands for both.
std::vector<float> render(libFXBitcrusher& block, const std::vector<float>& input)
{
    fxblocktest::StereoSignal in{input, input};
    const fxblocktest::StereoSignal out = fxblocktest::processInBlocks(block, in);
    EXPECT_EQ(out.left, out.right);
    return out.left;
}

// A rising ramp makes every taken sample distinct, so the hold periods can be read off the
// output: the frames between two changes.
std::vector<int> holdPeriods(const std::vector<float>& out)
{
    std::vector<int> periods;
    size_t last = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i] != out[i - 1]) {
            // The run before the first change is dropped because no change marks its start, and
            // the run after the last one is never pushed. Output 0, 0, 5, 5, 5, 8 changes at
            // frames 2 and 5 and gives the single period 3.
            if (last > 0)
                periods.push_back(int(i - last));
            last = i;
        }
    }
    return periods;
}

// Runs from 1/frames up to 1. With 20000 frames neighbours differ by 5e-5, far above the float
// spacing near 1, so no two samples are equal.
std::vector<float> ramp(size_t frames)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = float(i + 1) / float(frames);
    return out;
}

// An empty list gives 0 instead of a division by zero, so a render without changes fails the
// period checks.
double mean(const std::vector<int>& values)
{
    double sum = 0.0;
    for (int v : values)
        sum += v;
    return values.empty() ? 0.0 : sum / double(values.size());
}

}  // namespace

TEST(libFXBitcrusher, ResolutionAndRateMappings)
{
    struct Case {
        float bits;
        float levels;
    };
    // The middle case pins the curve between the ends: a straight line would give 8002 levels at
    // 0.5.
    for (const Case& c : {Case{1.0f, 16002.0f}, Case{0.5f, 33.87f}, Case{0.0f, 2.0f}}) {
        libFXBitcrusher block;
        block.setParameter(libFXBitcrusher::kBits, c.bits);
        EXPECT_NEAR(block.getLevels(), c.levels, 0.01f) << c.bits;
    }
    struct RateCase {
        float rate;
        float increment;
    };
    // 39690 is nine tenths of 44100 yet gives 0.38125, so the increment is not proportional to the
    // rate.
    for (const RateCase& c : {RateCase{44100.0f, 1.0f}, RateCase{0.0f, 0.01f}, RateCase{39690.0f, 0.38125f}}) {
        libFXBitcrusher block;
        block.setParameter(libFXBitcrusher::kRate, c.rate);
        EXPECT_NEAR(block.getIncrement(), c.increment, 1e-5f) << c.rate;
    }
}

TEST(libFXBitcrusher, FullResolutionAndRatePassTheInput)
{
    libFXBitcrusher block;
    block.setParameter(libFXBitcrusher::kRate, 44100.0f);
    const auto input = testsupport::noise(1024, 3);
    EXPECT_EQ(render(block, input), input);
}

TEST(libFXBitcrusher, LowestResolutionTruncatesToHalves)
{
    libFXBitcrusher block;
    block.setParameter(libFXBitcrusher::kRate, 44100.0f);
    block.setParameter(libFXBitcrusher::kBits, 0.0f);
    const std::vector<float> input = {0.49f, -0.49f, 0.5f, 0.7f, -0.7f, 1.2f, -1.0f, 0.0f};
    // Two levels per unit, truncated towards zero: -0.7 x 2 = -1.4 becomes -1 and gives -0.5,
    // where rounding down would give -1.
    const std::vector<float> expected = {0.0f, 0.0f, 0.5f, 0.5f, -0.5f, 1.0f, -1.0f, 0.0f};
    EXPECT_EQ(render(block, input), expected);
}

TEST(libFXBitcrusher, RateZeroTakesASampleEveryHundredFrames)
{
    libFXBitcrusher block;
    block.setParameter(libFXBitcrusher::kRate, 0.0f);
    const auto periods = holdPeriods(render(block, ramp(10000)));
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_GT(periods.size(), 90u);
    // The phase adds 0.01 in single precision: a period may come out one frame longer.
    for (int p : periods) {
        EXPECT_GE(p, 100);
        EXPECT_LE(p, 101);
    }
    EXPECT_NEAR(mean(periods), 100.0, 0.6);
}

TEST(libFXBitcrusher, DoubleSampleRateHoldsTwiceAsManyFrames)
{
    libFXBitcrusher base;
    libFXBitcrusher doubled;
    doubled.setSampleRate(88200.0f);
    EXPECT_EQ(doubled.getRateFactor(), 0.5f);
    for (libFXBitcrusher* block : {&base, &doubled})
        block->setParameter(libFXBitcrusher::kRate, 22050.0f);
    const double period = mean(holdPeriods(render(base, ramp(20000))));
    const double doubledPeriod = mean(holdPeriods(render(doubled, ramp(20000))));
    // 0.071875 is the increment at 22050, so a hold lasts 13.91 frames on average. Single holds
    // are whole frames, hence the comparison of means.
    EXPECT_NEAR(period, 1.0 / 0.071875, 0.05);
    EXPECT_NEAR(doubledPeriod / period, 2.0, 0.01);
}

TEST(libFXBitcrusher, StrongJitterCanTakeAtOnceAfterATake)
{
    libFXBitcrusher block;
    block.setParameter(libFXBitcrusher::kRate, 0.0f);
    block.setParameter(libFXBitcrusher::kJitter, 1.0f);
    block.setParameter(libFXBitcrusher::kJitterSpeed, 1.0f);
    const auto input = ramp(20000);
    const auto out = render(block, input);
    const auto periods = holdPeriods(out);
    // The offset reaches -0.02 per frame: a phase pushed below 0 right after a take wraps above 1.
    int immediate = 0;
    // A period of 1 means takes on two frames in a row; without jitter this rate holds for at
    // least 100 frames.
    for (int p : periods)
        immediate += p == 1;
    EXPECT_GT(immediate, 10);
    // Every output is still an input sample taken at or before its frame.
    for (size_t i = 200; i < out.size(); i += 97) {
        const auto taken = std::lower_bound(input.begin(), input.end(), out[i]);
        ASSERT_NE(taken, input.end());
        EXPECT_EQ(*taken, out[i]);
        EXPECT_LE(size_t(taken - input.begin()), i);
    }
}

TEST(libFXBitcrusher, MixZeroGivesTheInput)
{
    libFXBitcrusher block;
    block.setParameter(libFXBitcrusher::kBits, 0.1f);
    block.setParameter(libFXBitcrusher::kRate, 300.0f);
    block.setParameter(libFXBitcrusher::kJitter, 0.7f);
    block.setParameter(libFXBitcrusher::kMix, 0.0f);
    // Bits, rate and jitter are all far from neutral, so any wet signal leaking through breaks the
    // exact match.
    const auto input = testsupport::noise(2048, 6);
    EXPECT_EQ(render(block, input), input);
}

TEST(libFXBitcrusher, ResetReleasesTheHeldSample)
{
    libFXBitcrusher block;
    block.setParameter(libFXBitcrusher::kRate, 0.0f);
    // At 0.01 per frame the first take comes near frame 100 and the next near 200, so frame 151
    // still gives the held 0.8.
    render(block, std::vector<float>(150, 0.8f));
    EXPECT_EQ(render(block, std::vector<float>(1, 0.0f))[0], 0.8f);
    EXPECT_EQ(block.reset(), 0);
    EXPECT_EQ(block.getPhase(), 0.0f);
    // With the phase back at 0 the input 0.5 is not taken yet, and the output is the cleared hold.
    EXPECT_EQ(render(block, std::vector<float>(1, 0.5f))[0], 0.0f);
}

TEST(libFXBitcrusher, SampleRateSetsATailOfOneFrame)
{
    libFXBitcrusher block;
    EXPECT_FALSE(block.isTailRunning());
    block.setSampleRate(48000.0f);
    EXPECT_TRUE(block.isTailRunning());
    EXPECT_NEAR(block.getRateFactor(), 44100.0f / 48000.0f, 1e-7f);
}

TEST(libFXBitcrusher, FirstProcessSeedsFromTheProcessClock)
{
    // ctest runs every test in a process of its own; a whole-binary run may have seeded already.
    if (libFXBitcrusher::getSharedNoise().multiplier != 0)
        GTEST_SKIP() << "the generator was seeded earlier in this process";
    libFXBitcrusher block;
    // The seed is read somewhere between these two clock readings, so every millisecond in the
    // range is tried. The one rendered frame then advances the seeded state once, which is the
    // last step in the comparison.
    const uint32_t before = os::processClockMs();
    render(block, std::vector<float>(1, 0.0f));
    const uint32_t after = os::processClockMs();
    const auto noise = libFXBitcrusher::getSharedNoise();
    bool matched = false;
    for (uint32_t c = before; c <= after && !matched; ++c) {
        const uint32_t state = c * libFX::kNoiseMultiplierTable[c % 64u];
        const uint32_t multiplier = libFX::kNoiseMultiplierTable[state % 64u];
        matched = noise.multiplier == multiplier && noise.state == state * multiplier + 1u;
    }
    EXPECT_TRUE(matched);
}

TEST(libFXBitcrusher, InstancesShareOneNoiseGenerator)
{
    libFXBitcrusher::seedSharedNoise(1234u);
    const auto seeded = libFXBitcrusher::getSharedNoise();
    EXPECT_EQ(seeded.state, 1234u * libFX::kNoiseMultiplierTable[1234u % 64u]);
    EXPECT_EQ(seeded.multiplier, libFX::kNoiseMultiplierTable[seeded.state % 64u]);

    // A process after seeding does not seed again; each frame of each instance advances it.
    libFXBitcrusher a;
    libFXBitcrusher b;
    render(a, std::vector<float>(10, 0.1f));
    render(b, std::vector<float>(7, 0.1f));
    // 10 + 7 frames make 17 steps: one per stereo frame, not one per channel, with the uint32_t
    // arithmetic wrapping.
    uint32_t expected = seeded.state;
    for (int i = 0; i < 17; ++i)
        expected = expected * seeded.multiplier + 1u;
    EXPECT_EQ(libFXBitcrusher::getSharedNoise().state, expected);
}

TEST(libFXBitcrusher, ModeFlagPassesTheInput)
{
    libFXBitcrusher block;
    block.setParameter(libFXBitcrusher::kBits, 0.0f);
    // Bits at 0 would truncate the noise to halves, so an exact match shows that the flag bypasses
    // the crusher.
    block.setMode(1);
    const auto input = testsupport::noise(64, 1);
    EXPECT_EQ(render(block, input), input);
}
