/*
 * Checks a crossover that splits a signal into a low and a high band, both by its coefficients and
 * by its rendered output. The helpers supply the two sides of a comparison: a reference magnitude
 * from a freshly built designer, and steady-state band gains measured with sines. Some tests
 * overwrite a coefficient through getCascade() as a marker, so that a redesign shows up as the
 * marker vanishing.
 */
#include "source/engine/filters/CCrossoverBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FilterTestSupport.h"
#include "source/engine/filters/CIIRDesigner.h"
#include "support/TestSupport.h"

namespace {

using filtertest::Bands;
using filtertest::designedGain;
using filtertest::rmsFrom;
using filtertest::splitBands;

constexpr double kCrossoverRate = 44100.0;

void expectSameCoefficients(const CIIRCascade& a, const CIIRCascade& b)
{
    ASSERT_EQ(a.getActiveSections(), b.getActiveSections());
    for (int i = 0; i < a.getActiveSections(); ++i) {
        EXPECT_EQ(a.b0[i], b.b0[i]);
        EXPECT_EQ(a.b1[i], b.b1[i]);
        EXPECT_EQ(a.b2[i], b.b2[i]);
        EXPECT_EQ(a.a1[i], b.a1[i]);
        EXPECT_EQ(a.a2[i], b.a2[i]);
        EXPECT_EQ(a.b0f[i], b.b0f[i]);
    }
}

// Butterworth magnitude of the given type and order at f, from a fresh design.
double butterworth(int type, int order, double cutoff, double f, double rate = kCrossoverRate)
{
    CIIRDesigner designer;
    designer.setSampleRate(rate);
    designer.setType(type);
    designer.setOrder(order);
    designer.setFrequency(cutoff);
    CIIRCascade cascade(CIIRDesigner::kMaxSections);
    cascade.setOrder(order);
    designer.design(cascade.b0, cascade.b1, cascade.b2, cascade.a1, cascade.a2);
    return designedGain(cascade, f, rate);
}

// Steady-state gains of the two bands and of their sum for a sine.
struct BandGains {
    double low;
    double high;
    double sum;
};

BandGains measureBands(CCrossoverBank& crossover, double frequency, double rate = kCrossoverRate)
{
    crossover.reset();
    // The first 8,192 samples, about 0.19 s at 44.1 kHz, stay out of the RMS so the start-up
    // transient can decay; whole periods follow, so no partial cycle biases the ratio.
    const size_t settle = 8192;
    const std::vector<double> input =
        filtertest::sineDouble(frequency, rate, settle + filtertest::wholePeriods(frequency, rate));
    const Bands bands = splitBands(crossover, input);
    std::vector<double> sum(input.size());
    // Added sample by sample before the RMS, so phase counts: two bands at 0.5 give 1.0 in phase
    // but 0.0 in opposite phase.
    for (size_t n = 0; n < input.size(); ++n)
        sum[n] = bands.low[n] + bands.high[n];
    const double reference = rmsFrom(input, settle);
    return {rmsFrom(bands.low, settle) / reference, rmsFrom(bands.high, settle) / reference,
            rmsFrom(sum, settle) / reference};
}

}  // namespace

TEST(CCrossoverBank, NewCrossoverIsASecondOrderPairAndItsAllpass)
{
    CCrossoverBank crossover(8);
    EXPECT_EQ(crossover.getOrder(), 2);
    EXPECT_EQ(crossover.getMaxOrder(), 8);
    EXPECT_EQ(crossover.getFrequency(), 1000.0);
    EXPECT_EQ(crossover.getSampleRate(), 44100.0);
    for (int k = 0; k < CCrossoverBank::kNumCascades; ++k) {
        EXPECT_EQ(crossover.getCascade(k).getCapacity(), 4);
        EXPECT_EQ(crossover.getCascade(k).getActiveSections(), 1);
    }
    const CIIRCascade& lowpass = crossover.getCascade(CCrossoverBank::kLowpass);
    expectSameCoefficients(lowpass, crossover.getCascade(CCrossoverBank::kLowpassAgain));
    // With K = tan(pi * 1000 / 44100) = 0.0714, a1 = 2(K^2 - 1) / (1 + sqrt(2)K + K^2) = -1.7991,
    // so the feedback terms carry the sign they have in the denominator.
    EXPECT_NEAR(lowpass.a1[0], -1.7991, 5e-5);
    EXPECT_NEAR(designedGain(lowpass, 0.0, kCrossoverRate), 1.0, 1e-12);

    const CIIRCascade& allpass = crossover.getCascade(CCrossoverBank::kAllpass);
    EXPECT_EQ(allpass.a1[0], lowpass.a1[0]);
    EXPECT_EQ(allpass.a2[0], lowpass.a2[0]);
    // The numerator is the low-pass denominator reversed, (a2, a1, 1), which gives unit gain at
    // every frequency and changes only the phase.
    EXPECT_NEAR(allpass.b0[0], lowpass.a2[0], 1e-15);
    EXPECT_NEAR(allpass.b1[0], lowpass.a1[0], 1e-15);
    EXPECT_NEAR(allpass.b2[0], 1.0, 1e-15);
}

TEST(CCrossoverBank, SlopeSelectsTheOrderWhenItFits)
{
    struct Row {
        // In dB per octave; each order adds 12 because a band runs its filter twice, so 36 gives
        // order 3. 108 would need order 9, over the maximum of 8, and 6 does not reach order 1, so
        // both leave the order alone.
        int slope;
        int order;
    };
    // From order 4: each row starts after setSlope(48).
    const Row rows[] = {{24, 2}, {48, 4}, {36, 3}, {96, 8}, {108, 4}, {6, 4}, {0, 4}, {-24, 4}, {12, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slope);
        CCrossoverBank crossover(8);
        // Starts from an order other than the default 2, so a rejected slope that keeps 4 can be
        // told from one that falls back to the default.
        crossover.setSlope(48);
        ASSERT_EQ(crossover.getOrder(), 4);
        crossover.setSlope(row.slope);
        EXPECT_EQ(crossover.getOrder(), row.order);
        for (int k = 0; k < CCrossoverBank::kNumCascades; ++k)
            EXPECT_EQ(crossover.getCascade(k).getActiveSections(), (row.order + 1) / 2);
    }
}

TEST(CCrossoverBank, OutOfRangeSlopeStillRedesigns)
{
    CCrossoverBank crossover(8);
    CIIRCascade& lowpass = crossover.getCascade(CCrossoverBank::kLowpass);
    const double designed = lowpass.a1[0];
    // Writes into the crossover's own coefficients through the reference. The rejected slope
    // leaves the order at 2, so the old value can return only by a redesign.
    lowpass.a1[0] = 0.0;
    crossover.setSlope(108);
    EXPECT_EQ(crossover.getOrder(), 2);
    EXPECT_EQ(lowpass.a1[0], designed);
}

TEST(CCrossoverBank, SampleRateChangesOnlyForANewPositiveRate)
{
    CCrossoverBank crossover(8);
    CIIRCascade& lowpass = crossover.getCascade(CCrossoverBank::kLowpass);
    const double designed = lowpass.a1[0];
    lowpass.a1[0] = 0.0;  // a marker: any redesign would overwrite it
    for (double rate : {44100.0, 0.0, -48000.0}) {
        crossover.setSampleRate(rate);
        EXPECT_EQ(lowpass.a1[0], 0.0) << rate;
        EXPECT_EQ(crossover.getSampleRate(), 44100.0);
    }
    crossover.setSampleRate(96000.0);
    EXPECT_EQ(crossover.getSampleRate(), 96000.0);
    // Not zero means a redesign ran; not the old value means it used the new rate, since 1 kHz is
    // a smaller fraction of 96 kHz.
    EXPECT_NE(lowpass.a1[0], 0.0);
    EXPECT_NE(lowpass.a1[0], designed);
    // The same crossover frequency at the new rate.
    EXPECT_NEAR(filtertest::toDecibels(designedGain(lowpass, 1000.0, 96000.0)), -3.0103, 1e-4);
}

TEST(CCrossoverBank, BandsAreLinkwitzRileyAndAddUpFlat)
{
    struct Row {
        int slope;
        double frequency;
    };
    for (const Row row : {Row{24, 1000.0}, Row{36, 250.0}, Row{48, 2500.0}, Row{96, 5000.0}}) {
        CCrossoverBank crossover(8);
        crossover.setSlope(row.slope);
        crossover.setFrequency(row.frequency);
        const int order = crossover.getOrder();
        for (double f : {row.frequency / 4.0, row.frequency / 1.5, row.frequency, row.frequency * 1.5,
                         row.frequency * 4.0}) {
            SCOPED_TRACE("slope " + std::to_string(row.slope) + " at " + std::to_string(f));
            const BandGains gains = measureBands(crossover, f);
            // The low band is the squared Butterworth low-pass and the high band the squared
            // Butterworth high-pass; whole-period RMS agrees to 0.01 % or better.
            const double lp = butterworth(CIIRDesigner::kLowpass, order, row.frequency, f);
            const double hp = butterworth(CIIRDesigner::kHighpass, order, row.frequency, f);
            EXPECT_NEAR(gains.low, lp * lp, 1e-4);
            EXPECT_NEAR(gains.high, hp * hp, 1e-4);
            // Order 3 needs this check beyond the two above: there the squared low-pass and
            // high-pass have opposite phase, so adding them without inverting one would cancel at
            // the crossover.
            EXPECT_NEAR(gains.sum, 1.0, 1e-4);
        }
        // Both bands are 6 dB down at the crossover frequency.
        const BandGains atCrossover = measureBands(crossover, row.frequency);
        // This is 20 log10(0.5): one pass has a gain of 1/sqrt(2) at its cutoff, and two passes
        // multiply to 0.5.
        EXPECT_NEAR(filtertest::toDecibels(atCrossover.low), -6.0206, 0.01);
        EXPECT_NEAR(filtertest::toDecibels(atCrossover.high), -6.0206, 0.01);
    }
}

TEST(CCrossoverBank, RetuningKeepsTheRunningState)
{
    CCrossoverBank crossover(8);
    const std::vector<float> noise = testsupport::noise(512, 99);
    splitBands(crossover, std::vector<double>(noise.begin(), noise.end()));
    const CIIRCascade& allpass = crossover.getCascade(CCrossoverBank::kAllpass);
    const double y1 = allpass.y1[0];
    const double x2 = crossover.getCascade(CCrossoverBank::kLowpass).x2[0];
    // Without a nonzero value here, the comparison after retuning would also pass for cleared
    // state.
    ASSERT_NE(y1, 0.0);
    crossover.setFrequency(3000.0);
    crossover.setSlope(48);
    EXPECT_EQ(allpass.y1[0], y1);
    EXPECT_EQ(crossover.getCascade(CCrossoverBank::kLowpass).x2[0], x2);
    // Shows that the retune took effect, so the state was not kept merely because the calls were
    // ignored.
    EXPECT_NEAR(filtertest::toDecibels(designedGain(crossover.getCascade(0), 3000.0, kCrossoverRate)), -3.0103, 1e-4);

    crossover.reset();
    for (int k = 0; k < CCrossoverBank::kNumCascades; ++k) {
        EXPECT_TRUE(crossover.getCascade(k).cleared);
        EXPECT_EQ(crossover.getCascade(k).y1[0], 0.0);
        EXPECT_EQ(crossover.getCascade(k).x1[0], 0.0);
    }
}

TEST(CCrossoverBank, FrequenciesAboveNyquistStayStable)
{
    CCrossoverBank crossover(8);
    // Nyquist is 22,050 Hz at the default rate. The test does not fix where such a cutoff ends up,
    // only that the high band stays finite and below 10.
    crossover.setFrequency(40000.0);
    const std::vector<float> noise = testsupport::noise(2048, 7);
    const Bands bands = splitBands(crossover, std::vector<double>(noise.begin(), noise.end()));
    for (double sample : bands.high)
        ASSERT_TRUE(std::isfinite(sample) && std::fabs(sample) < 10.0);
}

TEST(CCrossoverBank, OddMaximumOrderHoldsItsLargestOrder)
{
    // A maximum of 5 needs three sections per cascade.
    CCrossoverBank crossover(5);
    // 60 / 12 = 5 equals the maximum, so the upper limit is inclusive.
    crossover.setSlope(60);
    EXPECT_EQ(crossover.getOrder(), 5);
    EXPECT_EQ(crossover.getCascade(0).getActiveSections(), 3);
    const BandGains gains = measureBands(crossover, 1000.0);
    EXPECT_NEAR(gains.sum, 1.0, 1e-4);
    EXPECT_NEAR(filtertest::toDecibels(gains.low), -6.0206, 0.01);
}
