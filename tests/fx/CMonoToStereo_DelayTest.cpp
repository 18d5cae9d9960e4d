/*
 * Checks a mono-to-stereo delay through its getters and its rendered output. Setting the delay or
 * the mix moves a target that processing approaches frame by frame, while reset() jumps straight
 * to it. So the tests call reset() after the setters where they need a steady value, and before
 * the setter where they want to see a glide. bandPassed() recomputes the filter path outside the
 * delay line, which gives the impulse test its reference.
 */
#include "source/fx/CMonoToStereo_Delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MonoToStereoTestSupport.h"
#include "support/TestSupport.h"

namespace {

using monotostereotest::PairRender;
using monotostereotest::runMonoToStereo;

TEST(CMonoToStereo_Delay, ResetJumpsAndAJumpGlidesOnePercentPerFrame)
{
    CMonoToStereo_Delay delay(1500);
    delay.setParameter(CMonoToStereo_Delay::kDelay, 132.0f);
    delay.reset();
    EXPECT_EQ(delay.getDelayCurrent(), 132.0f);
    EXPECT_EQ(delay.getDelayFrames(), 132);

    // Without a reset() this is only a target: one frame covers 1% of the distance, 132 + 0.01 x
    // (661 - 132) = 137.29, and the whole-frame count drops the fraction.
    delay.setParameter(CMonoToStereo_Delay::kDelay, 661.0f);
    std::vector<float> one(1, 0.0f);
    runMonoToStereo(delay, one);
    EXPECT_NEAR(delay.getDelayCurrent(), 137.29f, 1e-3f);
    EXPECT_EQ(delay.getDelayFrames(), 137);

    std::vector<float> current;
    for (int i = 0; i < 1000; ++i) {
        runMonoToStereo(delay, one);
        current.push_back(delay.getDelayCurrent());
    }
    // The gap starts at 523.71 and shrinks to 0.99 of itself per frame, so it falls below 1 after
    // about 623 frames; 1000 are enough.
    EXPECT_LE(std::fabs(661.0f - current.back()), 1.0f);
    // Once within a frame of the target it stops where it is.
    const auto settled = std::find_if(current.begin(), current.end(), [](float d) { return 661.0f - d <= 1.0f; });
    ASSERT_NE(settled, current.end());
    // The last step starts from a gap above 1 and so ends above 0.99; the second factor of 0.99
    // leaves room for float rounding.
    EXPECT_GT(661.0f - *settled, 0.99f * 0.99f);
    for (auto at = settled; at != current.end(); ++at)
        EXPECT_EQ(*at, *settled);
}

TEST(CMonoToStereo_Delay, TargetIsLimitedToTheLine)
{
    CMonoToStereo_Delay delay(1500);
    delay.setParameter(CMonoToStereo_Delay::kDelay, 5000.0f);
    EXPECT_EQ(delay.getDelayTarget(), 1500.0f);
    delay.setParameter(CMonoToStereo_Delay::kDelay, -20.0f);
    delay.reset();
    EXPECT_EQ(delay.getDelayFrames(), 0);
}

// The tone path of the copy, run here: both peaking filters, then the band-pass of two one-poles.
std::vector<float> bandPassed(float colour, const std::vector<float>& x)
{
    // Only filters and coefficients are taken from the probe, which processes no audio, so its
    // short line has no effect on the result.
    CMonoToStereo_Delay probe(16);
    probe.setParameter(CMonoToStereo_Delay::kColour, colour);
    CStereoToolBiquad low = probe.getLowFilter();
    CStereoToolBiquad high = probe.getHighFilter();
    const float c1 = probe.getFirstCoefficient();
    const float c2 = probe.getSecondCoefficient();
    std::vector<float> y(x.size());
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const float f = high.processSample(low.processSample(x[i]));
        s1 += (f - s1) * c1;
        s2 += (s1 - s2) * c2;
        // s1 follows the signal up to the first corner and s2 only up to the second, so their
        // difference is the band between them.
        y[i] = float(s1 - s2);
    }
    return y;
}

TEST(CMonoToStereo_Delay, AnImpulseComesBackDelayedAndOpposite)
{
    for (float colour : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(colour);
        CMonoToStereo_Delay delay(1500);
        delay.setParameter(CMonoToStereo_Delay::kColour, colour);
        delay.setParameter(CMonoToStereo_Delay::kMix, 1.25f);
        delay.setParameter(CMonoToStereo_Delay::kDelay, 300.0f);
        // This has to follow the setters: with the delay or mix still gliding, no fixed offset of
        // 300 frames and no fixed gain would match the output.
        delay.reset();
        EXPECT_EQ(delay.getMixCurrent(), 1.25f);
        const std::vector<float> input = testsupport::impulse(1200);
        const PairRender out = runMonoToStereo(delay, input);
        const std::vector<float> reference = bandPassed(colour, input);
        EXPECT_LT(testsupport::peak(out.left.data(), 300), 1e-15f);
        float worst = 0.0f;
        for (size_t i = 300; i < input.size(); ++i) {
            // Each side carries twice the mix, 2 x 1.25 = 2.5, with the right side negated.
            worst = std::max(worst, std::fabs(out.left[i] - 2.5f * reference[i - 300]));
            ASSERT_EQ(out.right[i], -out.left[i]);
        }
        // The one-poles round each step through float here and in the delay alike.
        EXPECT_LT(worst, 1e-5f);
        EXPECT_GT(testsupport::peak(out.left), 0.01f);
    }
}

TEST(CMonoToStereo_Delay, ZeroDelayReadsTheWholeLine)
{
    CMonoToStereo_Delay delay(16);
    delay.setParameter(CMonoToStereo_Delay::kColour, 0.5f);
    delay.setParameter(CMonoToStereo_Delay::kMix, 1.0f);
    delay.setParameter(CMonoToStereo_Delay::kDelay, 0.0f);
    delay.reset();
    // Blocks of 7 do not divide the line of 16, so its wrap falls inside the third block, frames
    // 14 to 20.
    const PairRender out = runMonoToStereo(delay, testsupport::impulse(40), 7);
    EXPECT_LT(testsupport::peak(out.left.data(), 16), 1e-15f);
    // c1 = 1 passes the impulse; the second one-pole takes c2 of it away.
    EXPECT_NEAR(out.left[16], 2.0f * (1.0f - delay.getSecondCoefficient()), 1e-6f);
}

TEST(CMonoToStereo_Delay, ColourSetsTheOnePolesAndTheBoosts)
{
    struct Row {
        float colour;
        float c1, c2, lowGain, highGain;
    } const rows[] = {
        {0.0f, 0.0222222f, 0.0000910f, 16.5f, 0.0f},
        {0.25f, 1.0f - 5.5f / 6.0f, 0.0000910f, 8.25f, 0.0f},
        {0.5f, 1.0f, 0.0000910f, 0.0f, 0.0f},
        {1.0f, 1.0f, 0.2666667f, 0.0f, 10.0f},
        {3.0f, 1.0f, 0.2666667f, 0.0f, 10.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.colour);
        CMonoToStereo_Delay delay(1500);
        delay.setParameter(CMonoToStereo_Delay::kColour, row.colour);
        EXPECT_NEAR(delay.getFirstCoefficient(), row.c1, 1e-6f);
        EXPECT_NEAR(delay.getSecondCoefficient(), row.c2, 1e-7f);
        EXPECT_NEAR(delay.getLowFilter().gain, row.lowGain, 1e-5f);
        EXPECT_NEAR(delay.getHighFilter().gain, row.highGain, 1e-5f);
        EXPECT_EQ(delay.getLowFilter().frequency, 400.0f);
        EXPECT_EQ(delay.getHighFilter().frequency, 10000.0f);
        EXPECT_EQ(delay.getLowFilter().q, 1.5f);
    }
}

TEST(CMonoToStereo_Delay, MixGlidesAndTheSidesCancel)
{
    CMonoToStereo_Delay delay(1500);
    delay.setParameter(CMonoToStereo_Delay::kColour, 0.3f);
    delay.setParameter(CMonoToStereo_Delay::kDelay, 441.0f);
    delay.reset();
    // Set after reset(), so the mix glides up from 0, covering 0.5% of the remaining distance per
    // frame; after 2048 frames about 0.000035 is left.
    delay.setParameter(CMonoToStereo_Delay::kMix, 1.0f);
    const PairRender out = runMonoToStereo(delay, testsupport::noise(2048, 4));
    EXPECT_NEAR(delay.getMixCurrent(), 1.0 - std::pow(0.995, 2048), 1e-4);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ(out.left[i] + out.right[i], 0.0f);
    EXPECT_TRUE(testsupport::allFinite(out.left));
}

}  // namespace
