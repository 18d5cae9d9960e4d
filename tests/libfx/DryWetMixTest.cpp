/*
 * Checks the two block mixers that work on a DryWetMix, where `target` is the wanted wet share and
 * `current` the share reached so far. Each test fills a Blocks fixture, runs a mixer that writes
 * its result over the wet vectors, and then reads those same vectors. The glide lives in the mix,
 * so it carries on from block to block while fresh Blocks supply the signal.
 */
#include "libFX/DryWetMix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/TestSupport.h"

namespace {

// Wet and dry stereo blocks of constant, distinguishable levels.
struct Blocks {
    // Right channels carry the negated level, so swapped channels show up as a wrong sign.
    explicit Blocks(size_t frames, float wetLevel = 1.0f, float dryLevel = 0.25f)
        : wetL(frames, wetLevel), wetR(frames, -wetLevel), dryL(frames, dryLevel), dryR(frames, -dryLevel)
    {
    }
    // Taken afresh at every call: a test may replace a channel vector.
    float* const* wet()
    {
        wetPointers[0] = wetL.data();
        wetPointers[1] = wetR.data();
        return wetPointers;
    }
    const float* const* dry()
    {
        dryPointers[0] = dryL.data();
        dryPointers[1] = dryR.data();
        return dryPointers;
    }

    std::vector<float> wetL, wetR, dryL, dryR;
    float* wetPointers[2] = {};
    const float* dryPointers[2] = {};
};

}  // namespace

TEST(DryWetMix, AfterInitTheWetBlockPassesUnchanged)
{
    libFX::DryWetMix mix;
    libFX::initDryWetMix(mix);
    EXPECT_EQ(mix.target, 1.0f);
    EXPECT_EQ(mix.current, 1.0f);
    Blocks b(64);
    b.wetL = testsupport::noise(64, 7);
    libFX::applyDryWetMix(mix, b.wet(), b.dry(), 64);
    EXPECT_EQ(b.wetL, testsupport::noise(64, 7));
    EXPECT_TRUE(std::all_of(b.wetR.begin(), b.wetR.end(), [](float v) { return v == -1.0f; }));
}

TEST(DryWetMix, LinearGlideTowardsDryAcrossBlocks)
{
    libFX::DryWetMix mix;
    libFX::initDryWetMix(mix);
    // Only the target moves. `current` starts at 1 and each frame closes 0.5% of the gap, so after
    // n frames the wet share is 0.995^n.
    mix.target = 0.0f;
    Blocks first(64);
    libFX::applyDryWetMix(mix, first.wet(), first.dry(), 64);
    // Frame 0: w = 0.995, d = 0.005.
    EXPECT_NEAR(first.wetL[0], 0.995f * 1.0f + 0.005f * 0.25f, 1e-6f);
    EXPECT_NEAR(first.wetR[0], -(0.995f * 1.0f + 0.005f * 0.25f), 1e-6f);
    EXPECT_NEAR(mix.current, std::pow(0.995, 64), 1e-5);
    // The ramp falls monotonically towards the dry level, without steps.
    for (size_t i = 1; i < 64; ++i)
        ASSERT_LT(first.wetL[i], first.wetL[i - 1]);

    // It keeps gliding in later blocks until within 1e-6 of the target, then holds the target.
    int blocks = 1;
    // The cap of 1000 makes a glide that never settles fail the count below instead of hanging the
    // test.
    while (std::fabs(mix.current - mix.target) >= 1e-6f && blocks < 1000) {
        Blocks next(64);
        libFX::applyDryWetMix(mix, next.wet(), next.dry(), 64);
        ++blocks;
    }
    // 0.995^n < 1e-6 needs n > 2756 frames: 44 blocks of 64.
    EXPECT_EQ(blocks, 44);
    const float settled = mix.current;
    Blocks last(64);
    libFX::applyDryWetMix(mix, last.wet(), last.dry(), 64);
    EXPECT_EQ(mix.current, settled);
    EXPECT_FLOAT_EQ(last.wetL[10], 0.25f);
}

TEST(DryWetMix, DoubledFormKeepsBothSignalsFullAroundTheMiddle)
{
    struct Case {
        float amount;
        float wetGain;
        float dryGain;
    };
    // Each gain is twice its share, capped at 1. At 0.25 the wet gain is 0.5 and the dry gain
    // min(1, 1.5) = 1, so the left channel gives 0.5 + 0.125 = 0.625.
    const Case cases[] = {{0.5f, 1, 1}, {0.25f, 0.5f, 1}, {0.75f, 1, 0.5f}, {0.0f, 0, 1}, {1.0f, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        libFX::DryWetMix mix{c.amount, c.amount};
        Blocks b(16, 1.0f, 0.125f);
        libFX::applyDryWetMixDoubled(mix, b.wet(), b.dry(), 16);
        EXPECT_FLOAT_EQ(b.wetL[0], c.wetGain + 0.125f * c.dryGain);
        EXPECT_FLOAT_EQ(b.wetR[15], -(c.wetGain + 0.125f * c.dryGain));
    }
}

TEST(DryWetMix, LinearSettledMixAndEmptyBlock)
{
    libFX::DryWetMix mix{0.25f, 0.25f};
    Blocks b(8, 1.0f, 0.5f);
    libFX::applyDryWetMix(mix, b.wet(), b.dry(), 8);
    EXPECT_FLOAT_EQ(b.wetL[3], 0.25f + 0.75f * 0.5f);

    // Target 0 and current 1 are far apart, so any step taken for zero frames would show in
    // `current`.
    libFX::DryWetMix gliding{0.0f, 1.0f};
    Blocks untouched(8);
    libFX::applyDryWetMix(gliding, untouched.wet(), untouched.dry(), 0);
    libFX::applyDryWetMixDoubled(gliding, untouched.wet(), untouched.dry(), 0);
    EXPECT_EQ(gliding.current, 1.0f);
    EXPECT_EQ(untouched.wetL[0], 1.0f);
}
