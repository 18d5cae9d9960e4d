/*
 * Checks how the multiband splitter keeps its stages and its compensation cascades in step. Each
 * of the three stages holds a left and a right crossover that are tuned as one, and each
 * compensation cascade carries a band stage's all-pass: A that of band stage 1, B that of band
 * stage 0. The tests change a new splitter through its setters and read the public state back. The
 * filters keep state between calls, so the audio checks call reset() before each new signal.
 */
#include "source/engine/filters/CMultibandSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FilterTestSupport.h"
#include "support/TestSupport.h"

namespace {

using filtertest::Bands;
using filtertest::runDouble;
using filtertest::splitBands;

// The section count is asserted first because the loop indexes both cascades with it. That
// assertion leaves only this helper, so the calling test goes on. A tolerance of 0.0 asks for
// equal numbers.
void expectSameCoefficients(const CIIRCascade& a, const CIIRCascade& b, double tolerance = 0.0)
{
    ASSERT_EQ(a.getActiveSections(), b.getActiveSections());
    for (int i = 0; i < a.getActiveSections(); ++i) {
        EXPECT_NEAR(a.b0[i], b.b0[i], tolerance);
        EXPECT_NEAR(a.b1[i], b.b1[i], tolerance);
        EXPECT_NEAR(a.b2[i], b.b2[i], tolerance);
        // The feedback terms must match exactly even when the caller passes 1e-15, which loosens
        // only b0 to b2.
        EXPECT_EQ(a.a1[i], b.a1[i]);
        EXPECT_EQ(a.a2[i], b.a2[i]);
    }
}

const CIIRCascade& allpassOf(CCrossoverBank& crossover) { return crossover.getCascade(CCrossoverBank::kAllpass); }

}  // namespace

TEST(CMultibandSplitter, StartsWithSecondOrderSplitsAndMatchingCompensation)
{
    CMultibandSplitter splitter;
    EXPECT_FALSE(splitter.switchA);
    EXPECT_TRUE(splitter.switchB);
    for (CSplitterStage* stage : {&splitter.getStage(), &splitter.getBandStage(0), &splitter.getBandStage(1)}) {
        EXPECT_TRUE(stage->stageFlag);
        EXPECT_FALSE(stage->rightFromLeft);
        EXPECT_TRUE(stage->effectFlag);
        for (CCrossoverBank* crossover : {&stage->left, &stage->right}) {
            // Order 8 is the upper limit and 2 the order in use. The capacity of 4 checked further
            // down fits the limit, because a second-order section covers two orders.
            EXPECT_EQ(crossover->getMaxOrder(), 8);
            EXPECT_EQ(crossover->getOrder(), 2);
            EXPECT_EQ(crossover->getFrequency(), 1000.0);
            EXPECT_EQ(crossover->getSampleRate(), 44100.0);
        }
    }
    EXPECT_EQ(splitter.getCompensationA().getCapacity(), 4);
    expectSameCoefficients(splitter.getCompensationA(), allpassOf(splitter.getBandStage(1).left));
    expectSameCoefficients(splitter.getCompensationB(), allpassOf(splitter.getBandStage(0).left), 1e-15);
}

TEST(CMultibandSplitter, RetuningASelectedStageTunesBothChannelsAndTheCompensation)
{
    CMultibandSplitter splitter;
    splitter.setFrequency(3000.0, CMultibandSplitter::kBandStage, 1);
    splitter.setSlope(48, CMultibandSplitter::kBandStage, 1);
    CSplitterStage& band1 = splitter.getBandStage(1);
    EXPECT_EQ(band1.left.getFrequency(), 3000.0);
    EXPECT_EQ(band1.right.getFrequency(), 3000.0);
    EXPECT_EQ(band1.right.getOrder(), 4);
    expectSameCoefficients(splitter.getCompensationA(), allpassOf(band1.left));
    // The other stages keep their tuning.
    EXPECT_EQ(splitter.getStage().left.getFrequency(), 1000.0);
    EXPECT_EQ(splitter.getBandStage(0).right.getOrder(), 2);

    splitter.setFrequency(200.0, CMultibandSplitter::kBandStage, 0);
    splitter.setSlope(36, CMultibandSplitter::kBandStage, 0);
    expectSameCoefficients(splitter.getCompensationB(), allpassOf(splitter.getBandStage(0).left), 1e-15);
    // The helper shows only that both counts are equal; this pins the number for slope 36.
    EXPECT_EQ(splitter.getCompensationB().getActiveSections(), 2);

    // The first stage has no band index: the 1 passed here still reaches it, as a 0 does in the
    // limiter test.
    splitter.setFrequency(5000.0, CMultibandSplitter::kFirstStage, 1);
    EXPECT_EQ(splitter.getStage().right.getFrequency(), 5000.0);
}

TEST(CMultibandSplitter, UnknownStagesSelectNothing)
{
    struct Row {
        int kind;
        int band;
    };
    // Kinds 2 and -1 are unknown. Kind 1 comes with bands 2 and -1, one past either end of the
    // valid 0 and 1.
    for (const Row row : {Row{2, 0}, Row{-1, 0}, Row{1, 2}, Row{1, -1}}) {
        SCOPED_TRACE(std::to_string(row.kind) + "/" + std::to_string(row.band));
        // A new splitter for each row keeps a change made by one row out of the next row's result.
        CMultibandSplitter splitter;
        splitter.setFrequency(3000.0, row.kind, row.band);
        splitter.setSlope(48, row.kind, row.band);
        splitter.setStageFlag(false, row.kind, row.band);
        for (CSplitterStage* stage : {&splitter.getStage(), &splitter.getBandStage(0), &splitter.getBandStage(1)}) {
            EXPECT_EQ(stage->left.getFrequency(), 1000.0);
            EXPECT_EQ(stage->right.getOrder(), 2);
            EXPECT_TRUE(stage->stageFlag);
        }
    }
}

TEST(CMultibandSplitter, StageFlagReachesOnlyTheSelectedStage)
{
    CMultibandSplitter splitter;
    splitter.setStageFlag(false, CMultibandSplitter::kBandStage, 1);
    EXPECT_FALSE(splitter.getBandStage(1).stageFlag);
    EXPECT_TRUE(splitter.getBandStage(0).stageFlag);
    EXPECT_TRUE(splitter.getStage().stageFlag);
    // effectFlag and the two switches are separate state and must not follow stageFlag.
    EXPECT_TRUE(splitter.getBandStage(1).effectFlag);
    splitter.setStageFlag(false, CMultibandSplitter::kFirstStage, 0);
    EXPECT_FALSE(splitter.getStage().stageFlag);
    EXPECT_FALSE(splitter.switchA);
    EXPECT_TRUE(splitter.switchB);
}

TEST(CMultibandSplitter, SampleRateReachesAllSixCrossovers)
{
    CMultibandSplitter splitter;
    // The 4000 Hz tuning comes before the new rate, so the rate change has to recompute the
    // coefficients for 4000/48000 and bring the compensation along. Otherwise the comparisons at
    // the end would find it still tuned for 44100 Hz.
    splitter.setFrequency(4000.0, CMultibandSplitter::kBandStage, 1);
    splitter.setSampleRate(48000.0);
    for (CSplitterStage* stage : {&splitter.getStage(), &splitter.getBandStage(0), &splitter.getBandStage(1)}) {
        EXPECT_EQ(stage->left.getSampleRate(), 48000.0);
        EXPECT_EQ(stage->right.getSampleRate(), 48000.0);
    }
    expectSameCoefficients(splitter.getCompensationA(), allpassOf(splitter.getBandStage(1).left));
    expectSameCoefficients(splitter.getCompensationB(), allpassOf(splitter.getBandStage(0).left), 1e-15);
}

// The multiband limiter's three bands: the first split gives a low part and the high band,
// band stage 0 splits the low part again, and compensation B delays the high band by band
// stage 0's all-pass. The three bands then add up to the two all-passes in series.
TEST(CMultibandSplitter, ThreeBandsOfTheLimiterAddUpToAnAllpass)
{
    CMultibandSplitter splitter;
    splitter.setSampleRate(48000.0);
    splitter.setFrequency(2500.0, CMultibandSplitter::kFirstStage, 0);
    splitter.setSlope(48, CMultibandSplitter::kFirstStage, 0);
    splitter.setFrequency(250.0, CMultibandSplitter::kBandStage, 0);
    splitter.setSlope(24, CMultibandSplitter::kBandStage, 0);

    // With A1 and A0 for the all-passes of the first stage and band stage 0, second.low +
    // second.high is A0 applied to first.low, and high is A0 applied to first.high. Their sum is
    // A0 applied to first.low + first.high, which is A1 of the input. The reset at the start drops
    // the tail of the previous signal.
    const auto threeBandSum = [&](const std::vector<double>& input) {
        splitter.reset();
        const Bands first = splitBands(splitter.getStage().left, input);
        const Bands second = splitBands(splitter.getBandStage(0).left, first.low);
        const std::vector<double> high = runDouble(splitter.getCompensationB(), first.high);
        std::vector<double> sum(input.size());
        for (size_t n = 0; n < input.size(); ++n)
            sum[n] = second.low[n] + second.high[n] + high[n];
        return sum;
    };

    // Sample by sample it is the first stage's all-pass followed by band stage 0's.
    const std::vector<float> noise = testsupport::noise(4096, 2024);
    const std::vector<double> input(noise.begin(), noise.end());
    const std::vector<double> sum = threeBandSum(input);
    // The expected signal runs through cascades of the same splitter, so their state has to be
    // cleared again first.
    splitter.reset();
    const std::vector<double> expected = runDouble(splitter.getBandStage(0).left.getCascade(CCrossoverBank::kAllpass),
                                                   runDouble(splitter.getStage().left.getCascade(2), input));
    double worst = 0.0;
    for (size_t n = 0; n < input.size(); ++n)
        worst = std::max(worst, std::fabs(sum[n] - expected[n]));
    EXPECT_LT(worst, 1e-12);

    // So its magnitude is flat.
    for (double f : {60.0, 250.0, 900.0, 2500.0, 9000.0}) {
        // 8192 samples at 48 kHz are about 171 ms, or ten periods of the 60 Hz tone, for the
        // filters' onset to die away. Measuring whole periods after that makes the RMS independent
        // of the phase shift the all-passes add.
        const size_t settle = 8192;
        const std::vector<double> sine =
            filtertest::sineDouble(f, 48000.0, settle + filtertest::wholePeriods(f, 48000.0));
        const std::vector<double> out = threeBandSum(sine);
        EXPECT_NEAR(filtertest::rmsFrom(out, settle) / filtertest::rmsFrom(sine, settle), 1.0, 1e-4) << f << " Hz";
    }
}

TEST(CMultibandSplitter, ResetClearsEveryCrossoverAndBothCompensationChannels)
{
    CMultibandSplitter splitter;
    const std::vector<float> noise = testsupport::noise(256, 5);
    const std::vector<double> input(noise.begin(), noise.end());
    for (CSplitterStage* stage : {&splitter.getStage(), &splitter.getBandStage(0), &splitter.getBandStage(1)}) {
        splitBands(stage->left, input);
        splitBands(stage->right, input);
    }
    for (CIIRCascadeEx* compensation : {&splitter.getCompensationA(), &splitter.getCompensationB()}) {
        runDouble(*compensation, input);
        // runDouble feeds a single signal, so the right-channel memories are filled by hand to
        // give reset something to clear.
        compensation->y1R[0] = 0.5;
        compensation->x2fR[0] = 0.5f;
    }
    splitter.reset();
    for (CSplitterStage* stage : {&splitter.getStage(), &splitter.getBandStage(0), &splitter.getBandStage(1)})
        for (CCrossoverBank* crossover : {&stage->left, &stage->right})
            for (int k = 0; k < CCrossoverBank::kNumCascades; ++k) {
                EXPECT_TRUE(crossover->getCascade(k).cleared);
                EXPECT_EQ(crossover->getCascade(k).y1[0], 0.0);
            }
    for (CIIRCascadeEx* compensation : {&splitter.getCompensationA(), &splitter.getCompensationB()}) {
        EXPECT_TRUE(compensation->cleared);
        EXPECT_EQ(compensation->y1[0], 0.0);
        EXPECT_EQ(compensation->y1R[0], 0.0);
        EXPECT_EQ(compensation->x2fR[0], 0.0f);
    }
}
