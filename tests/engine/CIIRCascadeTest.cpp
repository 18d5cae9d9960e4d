/*
 * Exercises a cascade of second-order filter sections by writing its public arrays directly and
 * reading them back. Coefficients are held as doubles with float mirrors; setSection() writes the
 * doubles alone, and copyCoefficientsFrom() or makeAllpass() brings the mirrors up to date. The
 * active count, set through setOrder() or a copy, limits how many sections are run, copied,
 * converted or included in the response, whereas reset() clears state over the whole capacity. The
 * response tests then tie the computed magnitudes to known values and to signals run through the
 * sections.
 */
#include "source/engine/filters/CIIRCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FilterTestSupport.h"

namespace {

using filtertest::runDouble;

// Fills every state array of every allocated section with a marker.
void dirtyState(CIIRCascade& cascade, double marker)
{
    // Runs to the capacity rather than the active count, so leftovers in inactive sections are
    // caught too.
    for (int i = 0; i < cascade.getCapacity(); ++i) {
        cascade.x1[i] = cascade.x2[i] = cascade.y1[i] = cascade.y2[i] = marker;
        cascade.x1f[i] = cascade.x2f[i] = cascade.y1f[i] = cascade.y2f[i] = float(marker);
        for (int k = 0; k < CIIRCascade::kNumWorkArrays; ++k) {
            cascade.work[k][i] = marker;
            cascade.workf[k][i] = float(marker);
        }
    }
    // Writing the arrays directly bypasses the cascade, so the flag is lowered by hand. Left true,
    // it would misreport the state, and a reset that relied on it could skip the markers.
    cascade.cleared = false;
}

void expectStateClear(const CIIRCascade& cascade)
{
    for (int i = 0; i < cascade.getCapacity(); ++i) {
        SCOPED_TRACE(i);
        for (double value : {cascade.x1[i], cascade.x2[i], cascade.y1[i], cascade.y2[i]})
            EXPECT_EQ(value, 0.0);
        for (float value : {cascade.x1f[i], cascade.x2f[i], cascade.y1f[i], cascade.y2f[i]})
            EXPECT_EQ(value, 0.0f);
        for (int k = 0; k < CIIRCascade::kNumWorkArrays; ++k) {
            EXPECT_EQ(cascade.work[k][i], 0.0);
            EXPECT_EQ(cascade.workf[k][i], 0.0f);
        }
    }
}

// The denominator is 1 + a1 z^-1 + a2 z^-2, so a1 = -0.6 with a2 = 0 puts a pole at +0.6. The
// float mirrors keep their old values after this call; a test that reads them must refresh them
// first.
void setSection(CIIRCascade& cascade, int i, double b0, double b1, double b2, double a1, double a2)
{
    cascade.b0[i] = b0;
    cascade.b1[i] = b1;
    cascade.b2[i] = b2;
    cascade.a1[i] = a1;
    cascade.a2[i] = a2;
}

}  // namespace

TEST(CIIRCascade, NewCascadeIsIdentityWithZeroState)
{
    struct Row {
        int argument;
        int capacity;
    };
    // Zero and negative arguments fall back to 12 sections, while positive ones are taken as
    // given. All sections start active.
    for (const Row row : {Row{0, 12}, Row{-3, 12}, Row{1, 1}, Row{4, 4}}) {
        SCOPED_TRACE(row.argument);
        CIIRCascade cascade(row.argument);
        EXPECT_EQ(cascade.getCapacity(), row.capacity);
        EXPECT_EQ(cascade.getActiveSections(), row.capacity);
        EXPECT_TRUE(cascade.cleared);
        for (int i = 0; i < row.capacity; ++i) {
            EXPECT_EQ(cascade.b0[i], 1.0);
            EXPECT_EQ(cascade.b0f[i], 1.0f);
            for (double value : {cascade.b1[i], cascade.b2[i], cascade.a1[i], cascade.a2[i]})
                EXPECT_EQ(value, 0.0);
            for (float value : {cascade.b1f[i], cascade.b2f[i], cascade.a1f[i], cascade.a2f[i]})
                EXPECT_EQ(value, 0.0f);
        }
        expectStateClear(cascade);

        // Identity sections pass a signal through unchanged.
        const std::vector<double> input = {0.5, -1.0, 0.25, 0.0, 0.75};
        // Exact equality is justified: multiplying by 1 and adding zero products rounds nothing.
        EXPECT_EQ(runDouble(cascade, input), input);
    }
}

// The expected counts follow (order + 1) / 2 in integer division. Order -1 gives 0, which is
// accepted, but -3 gives -1, which is refused and leaves the count at 3.
TEST(CIIRCascade, SetOrderActivatesHalfTheOrderRoundedUpWhenItFits)
{
    struct Row {
        int start;
        int order;
        int expected;
    };
    // Capacity 4: orders up to 8 fit; 9 and above leave the count.
    const Row rows[] = {{4, 5, 3}, {4, 8, 4}, {4, 1, 1}, {3, 9, 3}, {2, 100, 2}, {4, 0, 0}, {3, -1, 0}, {3, -3, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.order);
        CIIRCascade cascade(4);
        // An even order sets the starting count exactly. Starting the order 9 row at 3 instead of
        // 4 tells a refused order from one clamped to the capacity.
        cascade.setOrder(2 * row.start);
        ASSERT_EQ(cascade.getActiveSections(), row.start);
        cascade.setOrder(row.order);
        EXPECT_EQ(cascade.getActiveSections(), row.expected);
    }
}

TEST(CIIRCascade, NoActiveSectionsPassesTheSignalWithUnitResponse)
{
    CIIRCascade cascade(4);
    // Section 0 is deliberately not an identity, so running it despite the zero count would change
    // the output.
    setSection(cascade, 0, 0.2, 0.3, 0.1, -0.5, 0.2);
    cascade.setOrder(0);
    const std::vector<double> input = {1.0, -0.5, 0.25};
    EXPECT_EQ(runDouble(cascade, input), input);

    const double frequencies[] = {0.0, 1000.0, 20000.0};
    double linear[3];
    double decibels[3];
    // The last two arguments choose decibels and accumulation onto the values already in the
    // output array.
    cascade.getMagnitudeResponse(frequencies, 44100.0, linear, 3, false, false);
    cascade.getMagnitudeResponse(frequencies, 44100.0, decibels, 3, true, false);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(linear[k], 1.0);
        EXPECT_EQ(decibels[k], 0.0);
    }
}

TEST(CIIRCascade, CopyTakesTheSourceCountAndRefreshesTheMirrors)
{
    CIIRCascade source(6);
    for (int i = 0; i < 6; ++i)
        setSection(source, i, 0.1 * (i + 1), 0.2, 0.3, -0.4, 1.0 / 3.0);
    // Order 6 activates three of the six sections. That count fits the target's four even though
    // the source's capacity does not, so the copy has to go by the active count.
    source.setOrder(6);

    CIIRCascade target(4);
    dirtyState(target, 0.5);
    target.copyCoefficientsFrom(source);
    EXPECT_EQ(target.getActiveSections(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target.b0[i], source.b0[i]);
        EXPECT_EQ(target.a2[i], 1.0 / 3.0);
        // 1/3 has different nearest values in double and float, so this shows the mirror is
        // rounded from the double.
        EXPECT_EQ(target.a2f[i], float(1.0 / 3.0));
        EXPECT_EQ(target.b0f[i], float(source.b0[i]));
    }
    // Sections beyond the copied count and the running state stay as they were.
    EXPECT_EQ(target.b0[3], 1.0);
    EXPECT_EQ(target.x1[0], 0.5);
    EXPECT_FALSE(target.cleared);
}

TEST(CIIRCascade, CopyFromALargerCountKeepsTheOwnCount)
{
    CIIRCascade source(12);
    for (int i = 0; i < 12; ++i)
        setSection(source, i, 2.0 + i, 0.0, 0.0, 0.0, 0.0);
    CIIRCascade target(4);
    target.setOrder(4);
    ASSERT_EQ(target.getActiveSections(), 2);

    target.copyCoefficientsFrom(source);
    EXPECT_EQ(target.getActiveSections(), 2);
    EXPECT_EQ(target.b0[0], 2.0);
    EXPECT_EQ(target.b0[1], 3.0);
    // Section i of the source carries b0 = 2 + i, so a copy that ran on to the target's capacity
    // would leave 4.0 here instead of the identity's 1.0.
    EXPECT_EQ(target.b0[2], 1.0);
}

TEST(CIIRCascade, CopyFromItselfOnlyRefreshesTheMirrors)
{
    CIIRCascade cascade(2);
    setSection(cascade, 0, 0.125, -0.3, 0.7, -1.1, 0.45);
    setSection(cascade, 1, 0.5, 0.6, 0.0, -0.2, 0.0);
    // Copying a cascade onto itself is the way to bring the mirrors in line after writing the
    // doubles directly.
    cascade.copyCoefficientsFrom(cascade);
    EXPECT_EQ(cascade.getActiveSections(), 2);
    EXPECT_EQ(cascade.b0[0], 0.125);
    EXPECT_EQ(cascade.b1f[0], -0.3f);
    EXPECT_EQ(cascade.a1f[0], -1.1f);
    EXPECT_EQ(cascade.a2f[0], 0.45f);
    EXPECT_EQ(cascade.b1f[1], 0.6f);
}

TEST(CIIRCascade, MakeAllpassMirrorsTheDenominator)
{
    CIIRCascade cascade(2);
    setSection(cascade, 0, 0.3, 0.1, 0.2, -1.2, 0.5);
    // With b2 and a2 both zero this section counts as first order. The second-order mirror would
    // give 0, -0.6, 1, which is the same allpass with an extra sample of delay. Its magnitude is
    // still 1, so only the coefficient checks below can tell the two apart.
    setSection(cascade, 1, 0.4, 0.4, 0.0, -0.6, 0.0);
    cascade.makeAllpass();

    // Second order: (a2 + a1 z^-1 + z^-2) / (1 + a1 z^-1 + a2 z^-2), scaled by 1 up to rounding.
    EXPECT_NEAR(cascade.b0[0], 0.5, 1e-15);
    EXPECT_NEAR(cascade.b1[0], -1.2, 1e-15);
    EXPECT_NEAR(cascade.b2[0], 1.0, 1e-15);
    // The denominator must survive unchanged, as the new numerator is its reversal; the old
    // numerator is discarded.
    EXPECT_EQ(cascade.a1[0], -1.2);
    EXPECT_FLOAT_EQ(cascade.b0f[0], 0.5f);
    // First order: (a1 + z^-1) / (1 + a1 z^-1).
    EXPECT_NEAR(cascade.b0[1], -0.6, 1e-15);
    EXPECT_NEAR(cascade.b1[1], 1.0, 1e-15);
    EXPECT_EQ(cascade.b2[1], 0.0);
    EXPECT_FLOAT_EQ(cascade.b1f[1], 1.0f);

    std::vector<double> frequencies;
    // Multiples of 441 are exact in double, so the loop reaches 22050 Hz itself and the sweep
    // covers both 0 Hz and Nyquist.
    for (double f = 0.0; f <= 22050.0; f += 441.0)
        frequencies.push_back(f);
    std::vector<double> response(frequencies.size());
    cascade.getMagnitudeResponse(frequencies.data(), 44100.0, response.data(), int(frequencies.size()), false, false);
    for (size_t k = 0; k < frequencies.size(); ++k)
        EXPECT_NEAR(response[k], 1.0, 1e-12) << frequencies[k] << " Hz";

    // Running it keeps the level of a sine and only shifts its phase.
    EXPECT_NEAR(filtertest::measuredGain(cascade, 3000.0, 44100.0), 1.0, 1e-4);
}

TEST(CIIRCascade, MakeAllpassTouchesOnlyActiveSections)
{
    CIIRCascade cascade(2);
    setSection(cascade, 1, 0.4, 0.4, 0.0, -0.6, 0.0);
    // Order 2 leaves just section 0 active. Converting section 1 as well would turn its b0 and b1
    // from 0.4 into about -0.6 and 1.
    cascade.setOrder(2);
    cascade.makeAllpass();
    EXPECT_EQ(cascade.b0[1], 0.4);
    EXPECT_EQ(cascade.b1[1], 0.4);
}

TEST(CIIRCascade, ResetClearsStateOfEverySectionAndKeepsCoefficients)
{
    CIIRCascade cascade(5);
    setSection(cascade, 0, 0.2, 0.3, 0.1, -0.5, 0.2);
    // One of five sections is active, yet all five must come out clear; otherwise raising the
    // order later would bring old state back into the signal.
    cascade.setOrder(2);
    dirtyState(cascade, 0.75);
    cascade.reset();
    expectStateClear(cascade);
    EXPECT_TRUE(cascade.cleared);
    EXPECT_EQ(cascade.getActiveSections(), 1);
    EXPECT_EQ(cascade.b0[0], 0.2);
    EXPECT_EQ(cascade.a1[0], -0.5);
}

TEST(CIIRCascadeEx, ResetAlsoClearsTheSecondChannel)
{
    CIIRCascadeEx cascade(3);
    EXPECT_EQ(cascade.getCapacity(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cascade.x1R[i], 0.0);
        EXPECT_EQ(cascade.y2fR[i], 0.0f);
    }
    dirtyState(cascade, -0.25);
    // dirtyState() knows only the base class's arrays, so the second channel is filled here.
    for (int i = 0; i < 3; ++i) {
        cascade.x1R[i] = cascade.x2R[i] = cascade.y1R[i] = cascade.y2R[i] = 0.5;
        cascade.x1fR[i] = cascade.x2fR[i] = cascade.y1fR[i] = cascade.y2fR[i] = 0.5f;
    }
    // Through the base, as the crossovers' owners hold it.
    CIIRCascade& base = cascade;
    // This must dispatch to the derived reset. A call bound to the base version would clear the
    // first channel and leave 0.5 in the second.
    base.reset();
    expectStateClear(cascade);
    for (int i = 0; i < 3; ++i) {
        for (double value : {cascade.x1R[i], cascade.x2R[i], cascade.y1R[i], cascade.y2R[i]})
            EXPECT_EQ(value, 0.0);
        for (float value : {cascade.x1fR[i], cascade.x2fR[i], cascade.y1fR[i], cascade.y2fR[i]})
            EXPECT_EQ(value, 0.0f);
    }
    // The channels do not share storage with the coefficients.
    EXPECT_EQ(cascade.b0[2], 1.0);
}

TEST(CIIRCascade, DecibelResponseIsFlooredAtAZeroOnTheUnitCircle)
{
    // 1 + z^-2 has zeros at ±j: a quarter of the sample rate.
    CIIRCascade cascade(1);
    setSection(cascade, 0, 1.0, 0.0, 1.0, 0.0, 0.0);
    const double frequencies[] = {11025.0, 0.0};
    double out[2];
    cascade.getMagnitudeResponse(frequencies, 44100.0, out, 2, true, false);
    // Rounding may leave a tiny magnitude instead of zero, and up to 1e-15, or -300 dB, is
    // accepted in the linear check below. The floor lifts that to exactly -200.
    EXPECT_EQ(out[0], -200.0);
    EXPECT_NEAR(out[1], 20.0 * std::log10(2.0), 1e-12);
    double linear[2];
    cascade.getMagnitudeResponse(frequencies, 44100.0, linear, 2, false, false);
    // The linear response has no such floor: -200 dB would be 1e-10, well outside this tolerance.
    EXPECT_NEAR(linear[0], 0.0, 1e-15);
    EXPECT_NEAR(linear[1], 2.0, 1e-15);
}

TEST(CIIRCascade, AccumulatedResponsesEqualTheResponseOfTheProduct)
{
    CIIRCascade first(1);
    setSection(first, 0, 0.2, 0.4, 0.2, -0.9, 0.3);
    CIIRCascade second(1);
    setSection(second, 0, 0.6, -0.3, 0.0, 0.4, 0.0);
    CIIRCascade both(2);
    setSection(both, 0, 0.2, 0.4, 0.2, -0.9, 0.3);
    setSection(both, 1, 0.6, -0.3, 0.0, 0.4, 0.0);

    const double frequencies[] = {20.0, 500.0, 3000.0, 9000.0, 21000.0};
    // Accumulation adds in decibels and multiplies in linear form, so the arrays must start at the
    // neutral values 0 and 1.
    double decibels[5] = {0, 0, 0, 0, 0};
    double linear[5] = {1, 1, 1, 1, 1};
    double expectedDecibels[5];
    double expectedLinear[5];
    for (const CIIRCascade* cascade : {&first, &second}) {
        cascade->getMagnitudeResponse(frequencies, 48000.0, decibels, 5, true, true);
        cascade->getMagnitudeResponse(frequencies, 48000.0, linear, 5, false, true);
    }
    // These output arrays are uninitialised, so accumulation has to be off for the call to
    // overwrite them.
    both.getMagnitudeResponse(frequencies, 48000.0, expectedDecibels, 5, true, false);
    both.getMagnitudeResponse(frequencies, 48000.0, expectedLinear, 5, false, false);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(decibels[k], expectedDecibels[k], 1e-10);
        EXPECT_NEAR(linear[k], expectedLinear[k], 1e-12);
    }
}

TEST(CIIRCascade, ResponseAgreesWithTheSectionsRun)
{
    CIIRCascade cascade(2);
    setSection(cascade, 0, 0.2, 0.4, 0.2, -0.9, 0.3);
    setSection(cascade, 1, 0.6, -0.3, 0.0, 0.4, 0.0);
    // Comparing in decibels makes the tolerance relative, about 0.12 % of the gain. That stays
    // strict at 15 kHz, where section 0's numerator 0.2 (1 + z^-1)^2 has already cut the level.
    for (double frequency : {50.0, 800.0, 5000.0, 15000.0}) {
        SCOPED_TRACE(frequency);
        // Whole-period RMS in double precision: agreement well within 0.01 dB.
        EXPECT_NEAR(filtertest::toDecibels(filtertest::measuredGain(cascade, frequency, 44100.0)),
                    filtertest::toDecibels(filtertest::designedGain(cascade, frequency, 44100.0)), 0.01);
    }
}
