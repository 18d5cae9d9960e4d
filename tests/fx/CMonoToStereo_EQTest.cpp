/*
 * Checks an equaliser bank that makes a side signal from mono input. The input runs through two
 * chains of peaking filters, even bands on the left and odd bands on the right; the difference of
 * the chains, scaled by the side gain, goes to one output and its negative to the other. Setting a
 * band parameter only marks the bank dirty, and the next render recomputes the band records, so a
 * test has to render before it reads them.
 */
#include "source/fx/CMonoToStereo_EQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MonoToStereoTestSupport.h"
#include "support/TestSupport.h"

namespace {

using monotostereotest::PairRender;
using monotostereotest::runMonoToStereo;

TEST(CMonoToStereo_EQ, FlatGainsGiveSilence)
{
    CMonoToStereo_EQ bank;
    // With a non-zero side gain, silence has to come from the two chains cancelling and not from a
    // muted output.
    bank.setParameter(CMonoToStereo_EQ::kSideGain, 2.0f);
    bank.setParameter(CMonoToStereo_EQ::kStartGain, 0.0f);
    bank.setParameter(CMonoToStereo_EQ::kEndGain, 0.0f);
    const PairRender out = runMonoToStereo(bank, testsupport::noise(4096, 7));
    // A 0 dB peaking section passes its input up to float rounding, which the low sections'
    // poles near the unit circle recirculate: it stays below -70 dB of the unit-level input.
    EXPECT_LT(testsupport::peak(out.left), 3e-4f);
    EXPECT_LT(testsupport::rms(out.left), 1e-4);
}

TEST(CMonoToStereo_EQ, OutputIsAPureSideSignal)
{
    // 333 does not divide 4096: twelve full blocks leave 100 frames over.
    for (size_t block : {size_t(1), size_t(64), size_t(333)}) {
        SCOPED_TRACE(block);
        CMonoToStereo_EQ bank;
        bank.setParameter(CMonoToStereo_EQ::kSideGain, 2.0f);
        bank.setParameter(CMonoToStereo_EQ::kBandCount, 10.0f);
        bank.setParameter(CMonoToStereo_EQ::kStartGain, 5.0f);
        bank.setParameter(CMonoToStereo_EQ::kEndGain, 5.0f);
        const PairRender out = runMonoToStereo(bank, testsupport::noise(4096, 8, 0.5f), block);
        for (size_t i = 0; i < out.left.size(); ++i)
            ASSERT_EQ(out.left[i] + out.right[i], 0.0f) << i;
        EXPECT_GT(testsupport::rms(out.left), 0.05);
        EXPECT_TRUE(testsupport::allFinite(out.left));
    }
}

TEST(CMonoToStereo_EQ, BandsAreSpacedQuadraticallyAndInterleaved)
{
    CMonoToStereo_EQ bank;
    bank.setParameter(CMonoToStereo_EQ::kBandCount, 10.0f);
    bank.setParameter(CMonoToStereo_EQ::kStartFrequency, 150.0f);
    bank.setParameter(CMonoToStereo_EQ::kEndFrequency, 18000.0f);
    bank.setParameter(CMonoToStereo_EQ::kStartGain, 5.0f);
    bank.setParameter(CMonoToStereo_EQ::kEndGain, -5.0f);
    bank.setParameter(CMonoToStereo_EQ::kOverlap, 0.5f);
    EXPECT_EQ(bank.getBandCount(), 10);
    EXPECT_EQ(bank.getPairCount(), 5);
    EXPECT_TRUE(bank.isDirty());
    std::vector<float> silence(64, 0.0f);
    runMonoToStereo(bank, silence);
    EXPECT_FALSE(bank.isDirty());
    const double span = 18000.0 - 150.0;
    // One bandwidth serves all ten bands: 4 x 0.5 x pi x 0.8095 / 9 + 0.2, about 0.765. The
    // divisor is the number of gaps between bands, not of bands.
    const double bandwidth = 4.0 * 0.5 * M_PI * (span / 22050.0) / 9.0 + 0.2;
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const CMonoToStereo_EQ::Band& band = bank.getBand(i);
        // Squaring i / 9 crowds the bands towards the low end: band 1 lies near 370 Hz, band 4
        // near 3676 Hz and band 9 at 18000 Hz.
        EXPECT_NEAR(band.centre, 150.0 + span * (i / 9.0) * (i / 9.0), 0.01);
        EXPECT_NEAR(band.bandwidth, bandwidth, 1e-5);
        EXPECT_NEAR(band.gain, 5.0 - 10.0 / 9.0 * i, 1e-5);
        EXPECT_EQ(band.filter.type, CStereoToolBiquad::kPeaking);
        EXPECT_TRUE(band.filter.bandwidthMode);
    }

    // A tone at band 4's centre is boosted only in the left chain (the even bands).
    CMonoToStereo_EQ tone;
    tone.setParameter(CMonoToStereo_EQ::kSideGain, 1.0f);
    tone.setParameter(CMonoToStereo_EQ::kBandCount, 10.0f);
    tone.setParameter(CMonoToStereo_EQ::kStartFrequency, 150.0f);
    tone.setParameter(CMonoToStereo_EQ::kEndFrequency, 18000.0f);
    // Equal gains at both ends boost every band by 5 dB, so the sign of the output depends on
    // which chain holds the band at the tone.
    tone.setParameter(CMonoToStereo_EQ::kStartGain, 5.0f);
    tone.setParameter(CMonoToStereo_EQ::kEndGain, 5.0f);
    const double centre = 150.0 + span * (4.0 / 9.0) * (4.0 / 9.0);
    const PairRender out = runMonoToStereo(tone, testsupport::sine(centre, 44100.0, 22050));
    // Left chain minus right chain is positive in phase with the input where the left boosts.
    const std::vector<float> input = testsupport::sine(centre, 44100.0, 22050);
    // The first 11025 frames are left out to let the filters settle. If the even bands sat in the
    // right chain, this sum would come out negative.
    double correlation = 0.0;
    for (size_t i = 11025; i < input.size(); ++i)
        correlation += double(out.left[i]) * input[i];
    EXPECT_GT(correlation, 0.0);
    EXPECT_GT(testsupport::rms(out.left, 11025), 0.1);
}

// The count is held between 2 and 16, and a value just under a whole number, such as 2.94 or 9.95,
// becomes that number instead of being cut down. An odd count drops its remainder when paired: 3
// bands give 1 pair.
TEST(CMonoToStereo_EQ, BandCountStaysWithinTheBandRecords)
{
    struct Row {
        float value;
        int32_t count;
    } const rows[] = {{0.0f, 2}, {-5.0f, 2}, {1.95f, 2}, {2.94f, 3}, {9.95f, 10}, {40.0f, 16}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        CMonoToStereo_EQ bank;
        bank.setParameter(CMonoToStereo_EQ::kStartGain, 5.0f);
        bank.setParameter(CMonoToStereo_EQ::kBandCount, row.value);
        EXPECT_EQ(bank.getBandCount(), row.count);
        EXPECT_EQ(bank.getPairCount(), row.count / 2);
        const PairRender out = runMonoToStereo(bank, testsupport::noise(1024, 9));
        EXPECT_TRUE(testsupport::allFinite(out.left));
        EXPECT_TRUE(testsupport::allFinite(out.right));
    }
}

TEST(CMonoToStereo_EQ, OnlyTheSideGainLeavesTheBankClean)
{
    CMonoToStereo_EQ bank;
    std::vector<float> silence(16, 0.0f);
    // The bank has to be clean before the side gain is set, or the check after it could not tell
    // what caused a dirty mark.
    runMonoToStereo(bank, silence);
    bank.setParameter(CMonoToStereo_EQ::kSideGain, 3.0f);
    EXPECT_FALSE(bank.isDirty());
    EXPECT_EQ(bank.getSideGain(), 3.0f);
    // Index 7 does mark the bank dirty, unlike the side gain, so the next render would recompute
    // the bands.
    bank.setParameter(7, 1.0f);
    EXPECT_TRUE(bank.isDirty());
}

}  // namespace
