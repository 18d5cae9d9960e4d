/*
 * Feeds sines, impulses, noise and constants through a crossover filter and compares the output
 * with closed-form gains or with a second filter set up another way. The helpers reset the filter,
 * run a whole signal through it and measure only the settled part, so one object can serve several
 * measurements in a row. Another group of tests looks at the design cache: cutoffs that fall in
 * one slot reuse the coefficients designed first, so the order of setter calls decides which
 * response comes out. Those tests compare impulse responses, because the getters alone do not show
 * which design is in use.
 */
#include "libFX/CCachedCrossoverFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EffectBlockTestSupport.h"
#include "support/TestSupport.h"

namespace {

constexpr double kRate = 44100.0;
constexpr size_t kSettle = 8192;   // frames skipped before measuring: the 10 Hz designs ring long
// At 44100 Hz this window lasts about 0.186 s. A 20 Hz tone fits about 3.7 periods into it, not a
// whole number, so the gain checks need a tolerance.
constexpr size_t kMeasure = 8192;

// Does not reset the filter, so its state carries on from the previous call. Callers that need a
// clean start must call reset() first or use a new object.
std::vector<float> run(CCachedCrossoverFilter& filter, const std::vector<float>& input)
{
    std::vector<float> out(input.size());
    filter.process(input.data(), out.data(), unsigned(input.size()));
    return out;
}

// Steady-state gain at one frequency, measured on the filter's output.
double measuredGain(CCachedCrossoverFilter& filter, double frequency, double rate = kRate)
{
    // Without this reset the ringing from the previous frequency would run into the new
    // measurement.
    filter.reset();
    const auto input = testsupport::sine(frequency, rate, kSettle + kMeasure);
    const auto out = run(filter, input);
    return fxblocktest::amplitudeAt(out, kSettle, kMeasure, frequency, rate);
}

// A Butterworth low-pass of order n by the bilinear transform, run twice: |H| = 1 / (1 + r^2n),
// r the ratio of the prewarped frequencies.
double linkwitzRileyLowpass(double frequency, double cutoff, int order, double rate = kRate)
{
    // For order 2, cutoff 1000 and frequency 2000 at 44100 Hz, r is 0.14345 / 0.07136 = 2.010 and
    // the gain 1 / (1 + 16.33) = 0.058, about -24.8 dB. At the cutoff r is 1, which gives 0.5
    // (-6.02 dB) for any order.
    const double r = std::tan(M_PI * frequency / rate) / std::tan(M_PI * cutoff / rate);
    return 1.0 / (1.0 + std::pow(r, 2.0 * order));
}

// Serves as a fingerprint of the coefficients in use: two filters with the same design and a
// cleared state give the same 512 samples bit for bit, so callers can compare with EXPECT_EQ.
std::vector<float> impulseResponse(CCachedCrossoverFilter& filter)
{
    filter.reset();
    return run(filter, testsupport::impulse(512));
}

}  // namespace

TEST(CCachedCrossoverFilter, ConstructionValues)
{
    CCachedCrossoverFilter filter(8);
    EXPECT_EQ(filter.getSampleRate(), 44100.0);
    EXPECT_EQ(filter.getCutoff(), 1000.0);
    EXPECT_EQ(filter.getOrder(), 2);
    EXPECT_EQ(filter.getType(), CCachedCrossoverFilter::kLowpass);
    // The constructor argument caps the order: 8 leaves the default of 2 alone, while 1 pulls it
    // down to 1.
    EXPECT_EQ(CCachedCrossoverFilter(1).getOrder(), 1);
}

TEST(CCachedCrossoverFilter, CutoffIsWholeHertzWithinRange)
{
    struct Case {
        double asked;
        double stored;
    };
    // The fraction is cut off, not rounded (1000.9 gives 1000), and the result is held within 10
    // to 22000. NaN ends at the lower limit instead of reaching the design.
    const Case cases[] = {{0.0, 10.0},      {-300.0, 10.0},     {9.99, 10.0},
                          {1000.9, 1000.0}, {22050.0, 22000.0}, {std::numeric_limits<double>::quiet_NaN(), 10.0}};
    CCachedCrossoverFilter filter(8);
    for (const Case& c : cases) {
        filter.setFrequency(c.asked);
        EXPECT_EQ(filter.getCutoff(), c.stored) << c.asked;
    }
}

TEST(CCachedCrossoverFilter, SlotsFollowTheWarpedCutoff)
{
    EXPECT_EQ(CCachedCrossoverFilter::slotFor(0.0), 0);
    // 1000 Hz already lies about halfway to the slot of 22000 Hz (1376 of 2755). Slots are
    // therefore narrow in hertz at low cutoffs and wide near the top.
    EXPECT_EQ(CCachedCrossoverFilter::slotFor(1000.0), 1376);
    EXPECT_EQ(CCachedCrossoverFilter::slotFor(22000.0), 2755);
    // The cache tests below depend on this pair sharing a slot. If the slot mapping changes, they
    // need a new pair of cutoffs.
    EXPECT_EQ(CCachedCrossoverFilter::slotFor(21900.0), CCachedCrossoverFilter::slotFor(21950.0));
}

TEST(CCachedCrossoverFilter, LowpassMatchesTheLinkwitzRileyResponse)
{
    struct Case {
        int order;
        double cutoff;
        double frequency;
    };
    const Case cases[] = {{2, 1000, 100},  {2, 1000, 1000}, {2, 1000, 2000}, {2, 1000, 4000},
                          {4, 1000, 1000}, {4, 1000, 2000}, {2, 20, 20},     {2, 20, 80}};
    for (const Case& c : cases) {
        // A new filter for each case keeps designs and state from earlier cases out of the
        // measurement.
        CCachedCrossoverFilter filter(8);
        filter.setOrder(c.order);
        filter.setFrequency(c.cutoff);
        const double expected = linkwitzRileyLowpass(c.frequency, c.cutoff, c.order);
        // 0.1 dB covers the window's measuring error; the design itself is exact.
        EXPECT_NEAR(fxblocktest::toDb(measuredGain(filter, c.frequency)), fxblocktest::toDb(expected), 0.1)
            << "order " << c.order << " cutoff " << c.cutoff << " at " << c.frequency;
    }
}

TEST(CCachedCrossoverFilter, HighpassIsTheComplementOfTheLowpass)
{
    CCachedCrossoverFilter high(8);
    high.setType(CCachedCrossoverFilter::kHighpass);
    high.setFrequency(1000.0);
    // The fourth-order Linkwitz-Riley high-pass: |H| = r^4 / (1 + r^4) = 1 - |low-pass|.
    for (double f : {250.0, 1000.0, 4000.0, 10000.0}) {
        // The plain subtraction holds for order 2, where low and high outputs are in phase. At 250
        // Hz r is about 0.25, so the expected gain is near 0.0039, or -48 dB.
        const double expected = 1.0 - linkwitzRileyLowpass(f, 1000.0, 2);
        EXPECT_NEAR(fxblocktest::toDb(measuredGain(high, f)), fxblocktest::toDb(expected), 0.1) << f;
    }
}

TEST(CCachedCrossoverFilter, LowAndHighOfEqualSettingsSumToTheAllpass)
{
    CCachedCrossoverFilter low(8);
    CCachedCrossoverFilter high(8);
    high.setType(CCachedCrossoverFilter::kHighpass);
    for (CCachedCrossoverFilter* filter : {&low, &high})
        filter->setFrequency(700.0);

    const auto input = testsupport::noise(4096, 7);
    const auto lowOut = run(low, input);
    const auto highOut = run(high, input);

    // The sum must be the all-pass of the low-pass's poles, run on the same input.
    std::vector<double> x1(12), x2(12), y1(12), y2(12);
    // Read after setFrequency, so these are the sections designed for 700 Hz. The history arrays
    // above have room for 12 sections.
    const CIIRCascade& allpass = low.getAllpass();
    double worst = 0.0;
    for (size_t i = 0; i < input.size(); ++i) {
        // The added 1e-19 lies far below the 1e-6 tolerance and does not influence the comparison.
        double v = double(input[i]) + 1e-19;
        for (int j = 0; j < allpass.getActiveSections(); ++j) {
            // The feedback terms are subtracted, which takes a1 and a2 as normalised to a leading
            // coefficient of 1.
            const double y = allpass.b0[j] * v + allpass.b1[j] * x1[j] + allpass.b2[j] * x2[j] -
                             allpass.a1[j] * y1[j] - allpass.a2[j] * y2[j];
            // The older value must be moved before the newer one is overwritten. Swapping these
            // lines would put the same sample in both history places.
            x2[j] = x1[j];
            x1[j] = v;
            y2[j] = y1[j];
            y1[j] = y;
            v = y;
        }
        worst = std::max(worst, std::fabs(double(lowOut[i]) + double(highOut[i]) - v));
    }
    EXPECT_LT(worst, 1e-6);  // two float roundings of unit-level signals

    // And the all-pass passes every frequency at full level.
    for (double f : {100.0, 700.0, 5000.0}) {
        const auto sine = testsupport::sine(f, kRate, kSettle + kMeasure);
        // Both filters still hold the end of the noise run. They have to restart together, or the
        // sum would contain leftovers of two different signals.
        low.reset();
        high.reset();
        auto sum = run(low, sine);
        const auto highPart = run(high, sine);
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += highPart[i];
        // At 700 Hz both parts have a gain of 0.5, so a sum of 1 also shows that they are in
        // phase.
        EXPECT_NEAR(fxblocktest::amplitudeAt(sum, kSettle, kMeasure, f, kRate), 1.0, 2e-3) << f;
    }
}

TEST(CCachedCrossoverFilter, CutoffsInOneSlotShareTheFirstDesign)
{
    CCachedCrossoverFilter swept(8);
    swept.setFrequency(21900.0);
    // This cutoff finds the slot already filled by 21900 and takes over that design, although the
    // setter was given 21950.
    swept.setFrequency(21950.0);

    CCachedCrossoverFilter first(8);
    first.setFrequency(21900.0);
    CCachedCrossoverFilter second(8);
    second.setFrequency(21950.0);

    const auto response = impulseResponse(swept);
    EXPECT_EQ(response, impulseResponse(first));
    // Shows that the two designs differ measurably. Without this, the equality above would also
    // hold if no sharing took place.
    EXPECT_GT(fxblocktest::maxDifference(response, impulseResponse(second)), 1e-6f);
}

TEST(CCachedCrossoverFilter, OrderTypeAndSlopeChangesEmptyTheCache)
{
    CCachedCrossoverFilter fresh(8);
    fresh.setFrequency(21950.0);
    const auto freshResponse = impulseResponse(fresh);

    // A slope below 12 keeps the order, but a cutoff in a slot filled before is designed anew.
    // (Each setter designs at the current cutoff, so the filter first moves to another slot.)
    CCachedCrossoverFilter filter(8);
    filter.setFrequency(21900.0);
    // If the filter stayed at 21900, the clearing setter would design there again and refill the
    // very slot that must be empty for 21950.
    filter.setFrequency(1000.0);
    filter.setSlope(4);
    EXPECT_EQ(filter.getOrder(), 2);
    filter.setFrequency(21950.0);
    EXPECT_EQ(impulseResponse(filter), freshResponse);

    CCachedCrossoverFilter reordered(8);
    reordered.setFrequency(21900.0);
    reordered.setFrequency(1000.0);
    reordered.setOrder(0);  // ignored, but still clears
    EXPECT_EQ(reordered.getOrder(), 2);
    reordered.setFrequency(21950.0);
    EXPECT_EQ(impulseResponse(reordered), freshResponse);

    CCachedCrossoverFilter sloped(8);
    // The order is the slope divided by 12: 48 gives 4, while 12 * 9 would give 9, above the cap
    // of 8 set at construction.
    sloped.setSlope(48);
    EXPECT_EQ(sloped.getOrder(), 4);
    sloped.setSlope(12 * 9);  // beyond the maximum order: kept
    EXPECT_EQ(sloped.getOrder(), 4);
}

TEST(CCachedCrossoverFilter, SampleRateChangesOnlyWhenNewAndPositive)
{
    CCachedCrossoverFilter filter(8);
    filter.setFrequency(21900.0);
    // The same rate, zero and a negative rate must all leave the cache alone. An emptied cache
    // would make the later 21950 a design of its own.
    filter.setSampleRate(44100.0);
    filter.setSampleRate(0.0);
    filter.setSampleRate(-48000.0);
    EXPECT_EQ(filter.getSampleRate(), 44100.0);
    filter.setFrequency(21950.0);  // the cache survived: still the first design
    CCachedCrossoverFilter first(8);
    first.setFrequency(21900.0);
    EXPECT_EQ(impulseResponse(filter), impulseResponse(first));

    filter.setSampleRate(96000.0);
    filter.setFrequency(1000.0);
    EXPECT_NEAR(fxblocktest::toDb(measuredGain(filter, 1000.0, 96000.0)), -6.02, 0.1);
    // Here r is about 4.02 and the expected level about -48.4 dB. The rate goes into both the test
    // tone and the formula, since the prewarping depends on it.
    EXPECT_NEAR(fxblocktest::toDb(measuredGain(filter, 4000.0, 96000.0)),
                fxblocktest::toDb(linkwitzRileyLowpass(4000.0, 1000.0, 2, 96000.0)), 0.1);
}

TEST(CCachedCrossoverFilter, DcBlockingHighpassAtTwentyHertz)
{
    CCachedCrossoverFilter high(8);
    high.setType(CCachedCrossoverFilter::kHighpass);
    high.setFrequency(20.0);
    // One second of a constant signal covers 20 periods of the cutoff, enough for the step at the
    // start to die away before the last sample is checked.
    const auto out = run(high, std::vector<float>(44100, 0.5f));
    EXPECT_LT(std::fabs(out.back()), 1e-4f);
    EXPECT_NEAR(measuredGain(high, 1000.0), 1.0, 1e-3);
}

TEST(CCachedCrossoverFilter, ResetClearsTheStateAndInPlaceMatches)
{
    CCachedCrossoverFilter filter(8);
    filter.setType(CCachedCrossoverFilter::kHighpass);
    auto loud = testsupport::noise(1024, 3);
    run(filter, loud);
    filter.reset();
    const auto silent = run(filter, std::vector<float>(256, 0.0f));
    EXPECT_TRUE(testsupport::isSilent(silent, 1e-15f));

    filter.reset();
    const auto separate = run(filter, loud);
    filter.reset();
    // Overwrites the input, so it must come after the separate run. Exact equality requires that
    // an input sample is read before its place is written.
    filter.process(loud.data(), loud.data(), unsigned(loud.size()));
    EXPECT_EQ(loud, separate);
}

TEST(CCachedCrossoverFilter, BandTypesRunEverySectionTheDesignerWrites)
{
    CCachedCrossoverFilter band(8);
    band.setType(CCachedCrossoverFilter::kBandpass);
    band.setFrequency(2000.0);
    // A band-pass design doubles the order: order 2 gives four poles and so two second-order
    // sections, where a low-pass of order 2 needs one.
    EXPECT_EQ(band.getLowpass().getActiveSections(), 2);
    // Run twice, the band-pass passes its centre and cuts far below and above it.
    EXPECT_NEAR(measuredGain(band, 2000.0), 1.0, 0.02);
    EXPECT_LT(measuredGain(band, 200.0), 0.01);
    EXPECT_LT(measuredGain(band, 15000.0), 0.01);
}
