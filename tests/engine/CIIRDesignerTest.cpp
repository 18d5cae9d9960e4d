/*
 * Checks that the biquad sections written by the designer have the right coefficients, stability
 * and frequency response. A test fills a Design, Designed turns it into a CIIRCascade, and gainAt
 * gives the magnitude to compare with a closed form, a known level or a bound over a sweep.
 * Expected frequencies are prewarped with tan(π f / fs), because a bilinear design follows its
 * analog prototype only on that warped scale. Setters, band edges and flat designs are tested on a
 * bare CIIRDesigner, and the final test also runs signals through the sections.
 */
#include "source/engine/filters/CIIRDesigner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FilterTestSupport.h"
#include "source/engine/filters/CIIRCascade.h"

namespace {

using filtertest::designedGain;
using filtertest::toDecibels;

// butterworthGain and prewarpedCentre have this rate built in and gainAt defaults to it, so a
// Design with another sampleRate cannot be checked through them as they stand.
constexpr double kRate = 44100.0;
constexpr double kDefaultShelfGain = 0.25;  // the designer's default of -12.04 dB

struct Design {
    int family = CIIRPrototype::kButterworth;
    int type = CIIRDesigner::kLowpass;
    int order = 2;
    double frequency = 1000.0;
    double sampleRate = kRate;
    // In octaves, split evenly around the frequency: the edges are frequency / 2^(bandwidth/2) and
    // frequency * 2^(bandwidth/2), so 2000 Hz with 2.0 gives 1000 and 4000 Hz.
    double bandwidth = 1.0;
    // In dB; 20 * log10(0.25) = -12.0412, so the shelf level is a quarter.
    double gain = -12.041199826559248;
};

// Designs into a cascade the way the designer's callers do: order, design, mirror refresh.
struct Designed {
    explicit Designed(const Design& d) : cascade(CIIRDesigner::kMaxSections)
    {
        CIIRDesigner designer;
        designer.setSampleRate(d.sampleRate);
        designer.setPrototypeMode(d.family);
        designer.setOrder(d.order);
        designer.setBandwidth(d.bandwidth);
        designer.setFrequency(d.frequency);
        designer.setType(d.type);
        designer.setGain(d.gain);
        // Read only after type and order are set, because the count depends on both: order 3 gives
        // 2 sections as a low-pass but 3 as a band-pass.
        sections = designer.getNumSections();
        // The cascade's order counts two per section, so an odd design order is rounded up: order
        // 3 as a low-pass needs 2 sections and is set as 4.
        cascade.setOrder(2 * sections);
        designer.design(cascade.b0, cascade.b1, cascade.b2, cascade.a1, cascade.a2);
        // design() writes through bare array pointers, so the cascade gets no notice of the new
        // values. The self-copy therefore has to come after it.
        cascade.copyCoefficientsFrom(cascade);
    }

    double gainAt(double frequency, double sampleRate = kRate) const
    {
        return designedGain(cascade, frequency, sampleRate);
    }

    CIIRCascade cascade;
    int sections = 0;
};

// A section is stable when both poles lie inside the unit circle (the stability triangle).
bool isStable(const CIIRCascade& cascade)
{
    // The test is written as a negated "inside" condition so that a NaN coefficient, for which
    // every comparison is false, counts as unstable. For a1 = -1.7991 and a2 = 0.8175 it holds,
    // since 1.7991 < 1.8175; a first-order section with a2 = 0 reduces to |a1| < 1.
    for (int i = 0; i < cascade.getActiveSections(); ++i)
        if (!(std::fabs(cascade.a2[i]) < 1.0 && std::fabs(cascade.a1[i]) < 1.0 + cascade.a2[i]))
            return false;
    return true;
}

// The analog Butterworth magnitude at the prewarped frequency: what the bilinear design must
// reproduce exactly.
double butterworthGain(double frequency, double cutoff, int order, bool highpass)
{
    // The high-pass is the low-pass with the warped frequency ratio inverted. At the cutoff the
    // ratio is 1 for both, which gives 1/√2 whatever the order.
    const double ratio = std::tan(M_PI * frequency / kRate) / std::tan(M_PI * cutoff / kRate);
    const double x = highpass ? 1.0 / ratio : ratio;
    return 1.0 / std::sqrt(1.0 + std::pow(x, 2.0 * order));
}

// The band centre that the designer normalises at: the geometric mean of the prewarped edges.
double prewarpedCentre(double lower, double upper)
{
    // The mean is taken on the warped scale and mapped back to Hz, so it is not the plain
    // geometric mean: edges of 1000 and 4000 Hz give about 2015.5 Hz, not 2000.
    return kRate / M_PI * std::atan(std::sqrt(std::tan(M_PI * lower / kRate) * std::tan(M_PI * upper / kRate)));
}

// Points are spaced by a constant ratio, so each octave gets equal weight. The start must be above
// zero and at least two points are needed, because a single one would divide 0 by 0 in the
// exponent.
std::vector<double> sweep(double from, double to, int points)
{
    std::vector<double> out;
    for (int k = 0; k < points; ++k)
        out.push_back(from * std::pow(to / from, double(k) / double(points - 1)));
    return out;
}

}  // namespace

TEST(CIIRDesigner, ButterworthSecondOrderMatchesTheClosedForm)
{
    // The textbook bilinear Butterworth biquad with K = tan(π f / fs).
    const double k = std::tan(M_PI * 1000.0 / kRate);
    // With k = 0.07136 the denominator 1 + √2 k + k² is 1.1060, so norm is 0.9042; this is also b0
    // of the high-pass.
    const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
    const double a1 = 2.0 * (k * k - 1.0) * norm;
    const double a2 = (1.0 - std::sqrt(2.0) * k + k * k) * norm;

    Design lowpass;
    const Designed lp(lowpass);
    ASSERT_EQ(lp.sections, 1);
    // The literals are rounded to four decimals, hence the tolerance of half a unit in the last
    // place. They check the result independently of the formula above, which the tighter
    // comparisons use.
    EXPECT_NEAR(lp.cascade.a1[0], -1.7991, 5e-5);
    EXPECT_NEAR(lp.cascade.a2[0], 0.8175, 5e-5);
    EXPECT_NEAR(lp.cascade.b0[0], 0.0046, 5e-5);
    EXPECT_NEAR(lp.cascade.a1[0], a1, 1e-12);
    EXPECT_NEAR(lp.cascade.a2[0], a2, 1e-12);
    EXPECT_NEAR(lp.cascade.b0[0], k * k * norm, 1e-12);
    // The low-pass numerator is b0 * (1 + z^-1)², a double zero at Nyquist. The high-pass below
    // has the signs 1, -2, 1, a double zero at DC.
    EXPECT_NEAR(lp.cascade.b1[0], 2.0 * lp.cascade.b0[0], 1e-15);
    EXPECT_NEAR(lp.cascade.b2[0], lp.cascade.b0[0], 1e-15);
    EXPECT_NEAR(lp.gainAt(0.0), 1.0, 1e-14);
    EXPECT_NEAR(toDecibels(lp.gainAt(1000.0)), -3.0103, 1e-4);

    Design highpass;
    highpass.type = CIIRDesigner::kHighpass;
    const Designed hp(highpass);
    ASSERT_EQ(hp.sections, 1);
    // Low-pass and high-pass of the same cutoff share their poles, so the same a1 and a2 are
    // expected again.
    EXPECT_NEAR(hp.cascade.a1[0], a1, 1e-12);
    EXPECT_NEAR(hp.cascade.a2[0], a2, 1e-12);
    EXPECT_NEAR(hp.cascade.b0[0], 0.9042, 5e-5);
    EXPECT_NEAR(hp.cascade.b0[0], norm, 1e-12);
    EXPECT_NEAR(hp.cascade.b1[0], -2.0 * hp.cascade.b0[0], 1e-15);
    EXPECT_NEAR(hp.cascade.b2[0], hp.cascade.b0[0], 1e-15);
    EXPECT_NEAR(hp.gainAt(kRate / 2.0), 1.0, 1e-14);
}

TEST(CIIRDesigner, ButterworthOfEveryOrderFollowsTheAnalogResponse)
{
    for (int type : {CIIRDesigner::kLowpass, CIIRDesigner::kHighpass}) {
        for (int order = 1; order <= 10; ++order) {
            for (double cutoff : {80.0, 1000.0, 12000.0}) {
                SCOPED_TRACE("type " + std::to_string(type) + " order " + std::to_string(order) + " at " +
                             std::to_string(cutoff));
                Design d;
                d.type = type;
                d.order = order;
                d.frequency = cutoff;
                const Designed designed(d);
                // One section per conjugate pole pair and one more for the real pole of an odd
                // order: order 5 gives 3 sections.
                EXPECT_EQ(designed.sections, (order + 1) / 2);
                EXPECT_TRUE(isStable(designed.cascade));
                // The tolerance is absolute, so deep in the stop band this only shows that the
                // gain is close to zero, while in the pass band it pins the shape.
                for (double f : sweep(20.0, 21000.0, 25))
                    EXPECT_NEAR(designed.gainAt(f), butterworthGain(f, cutoff, order, type == CIIRDesigner::kHighpass),
                                1e-9)
                        << f << " Hz";
            }
        }
    }
}

TEST(CIIRDesigner, OddOrderEndsWithAFirstOrderSection)
{
    Design d;
    d.order = 3;
    const Designed designed(d);
    // Order 3 is one conjugate pair followed by one real pole. The real pole keeps the biquad
    // layout with b2 and a2 at exactly zero, so a section loop needs no special case for it.
    ASSERT_EQ(designed.sections, 2);
    EXPECT_NE(designed.cascade.a2[0], 0.0);
    EXPECT_EQ(designed.cascade.b2[1], 0.0);
    EXPECT_EQ(designed.cascade.a2[1], 0.0);
    EXPECT_NE(designed.cascade.a1[1], 0.0);
}

TEST(CIIRDesigner, CutoffsAboveTheLimitDesignJustBelowNyquist)
{
    Design above;
    // This is above the Nyquist frequency of 22050 Hz, where tan(π f / fs) turns negative. The
    // exact comparisons below hold because both designs end up with the same cutoff before any
    // coefficient is computed.
    above.frequency = 30000.0;
    Design limit;
    limit.frequency = 0.4995 * kRate;  // 22027.95 Hz
    const Designed a(above);
    const Designed b(limit);
    EXPECT_EQ(a.cascade.a1[0], b.cascade.a1[0]);
    EXPECT_EQ(a.cascade.a2[0], b.cascade.a2[0]);
    EXPECT_EQ(a.cascade.b0[0], b.cascade.b0[0]);
    EXPECT_TRUE(isStable(a.cascade));
}

TEST(CIIRDesigner, BandPassPeaksAtTheGeometricCentreWithEdgesAtHalfPower)
{
    for (int order : {1, 2, 3}) {
        SCOPED_TRACE(order);
        Design d;
        d.type = CIIRDesigner::kBandpass;
        d.order = order;
        d.frequency = 2000.0;
        d.bandwidth = 2.0;  // edges 1000 and 4000 Hz
        const Designed designed(d);
        // The band transform doubles the degree, turning each prototype pole into two, so the
        // section count equals the order rather than half of it.
        EXPECT_EQ(designed.sections, order);
        EXPECT_TRUE(isStable(designed.cascade));
        EXPECT_NEAR(designed.gainAt(prewarpedCentre(1000.0, 4000.0)), 1.0, 1e-9);
        EXPECT_NEAR(toDecibels(designed.gainAt(1000.0)), -3.0103, 1e-3);
        EXPECT_NEAR(toDecibels(designed.gainAt(4000.0)), -3.0103, 1e-3);
        // The band-pass maps the prototype's infinite frequency to both DC and Nyquist, so the
        // gain vanishes at each end.
        EXPECT_LT(designed.gainAt(0.0), 1e-9);
        EXPECT_LT(designed.gainAt(kRate / 2.0), 1e-9);
    }
}

TEST(CIIRDesigner, BandStopRejectsTheCentreWithEdgesAtHalfPower)
{
    for (int order : {2, 3}) {
        SCOPED_TRACE(order);
        Design d;
        d.type = CIIRDesigner::kBandstop;
        d.order = order;
        d.frequency = 2000.0;
        d.bandwidth = 2.0;
        const Designed designed(d);
        EXPECT_EQ(designed.sections, order);
        EXPECT_TRUE(isStable(designed.cascade));
        // The band-stop is the reverse of the band-pass: both ends of the spectrum map to the
        // prototype's zero frequency and the centre to its infinite one, where the gain vanishes.
        EXPECT_NEAR(designed.gainAt(0.0), 1.0, 1e-12);
        EXPECT_NEAR(designed.gainAt(kRate / 2.0), 1.0, 1e-9);
        EXPECT_LT(designed.gainAt(prewarpedCentre(1000.0, 4000.0)), 1e-6);
        EXPECT_NEAR(toDecibels(designed.gainAt(1000.0)), -3.0103, 1e-3);
        EXPECT_NEAR(toDecibels(designed.gainAt(4000.0)), -3.0103, 1e-3);
    }
}

TEST(CIIRDesigner, ButterworthShelvesReachTheirGainAtTheFarEnd)
{
    // The two frequencies at which a shelf's level is known exactly, one per side of the
    // transition.
    struct Row {
        int type;
        double frequency;  // where the shelf gain is reached
        double other;      // where the gain is 1
    };
    const Row rows[] = {
        {CIIRDesigner::kLowShelf, 0.0, kRate / 2.0},
        {CIIRDesigner::kHighShelf, kRate / 2.0, 0.0},
        {CIIRDesigner::kBandShelf, -1.0, 0.0},  // -1: the band centre
    };
    for (const Row& row : rows) {
        // The default cut, a boost and a deeper cut: as factors about 0.25, 1.995 and 0.063. A
        // boost turns the order of the two levels round, which is why the bounds below use min and
        // max.
        for (double gainDb : {-12.041199826559248, 6.0, -24.0}) {
            for (int order : {1, 2, 3, 4}) {
                SCOPED_TRACE("type " + std::to_string(row.type) + " gain " + std::to_string(gainDb) + " order " +
                             std::to_string(order));
                Design d;
                d.type = row.type;
                d.order = order;
                d.frequency = 2000.0;
                d.gain = gainDb;
                const Designed designed(d);
                EXPECT_TRUE(isStable(designed.cascade));
                const double g = std::pow(10.0, gainDb / 20.0);
                // The bandwidth stays at its default of one octave, so the band shelf's edges are
                // 1414.2 and 2828.4 Hz and their warped centre is where the full gain is expected.
                const double at =
                    row.frequency < 0.0 ? prewarpedCentre(2000.0 / std::sqrt(2.0), 2000.0 * std::sqrt(2.0)) : row.frequency;
                // The tolerance is scaled by g, so a deep cut is held to the same relative
                // accuracy as a boost.
                EXPECT_NEAR(designed.gainAt(at), g, 1e-9 * g);
                EXPECT_NEAR(designed.gainAt(row.other), 1.0, 1e-9);
                // Butterworth shelves are monotonic: nothing beyond the two levels.
                for (double f : sweep(20.0, 22000.0, 40)) {
                    EXPECT_LE(designed.gainAt(f), std::max(1.0, g) * (1.0 + 1e-9));
                    EXPECT_GE(designed.gainAt(f), std::min(1.0, g) * (1.0 - 1e-9));
                }
            }
        }
    }
}

TEST(CIIRDesigner, DefaultShelfGainIsAQuarter)
{
    Design d;
    d.type = CIIRDesigner::kLowShelf;
    // setGain is never called on this designer, so the result shows its built-in gain. The rate
    // passed to the measurement has no influence, since at 0 Hz z is 1 for any rate.
    CIIRDesigner designer;
    designer.setType(CIIRDesigner::kLowShelf);
    CIIRCascade cascade(1);
    designer.design(cascade.b0, cascade.b1, cascade.b2, cascade.a1, cascade.a2);
    EXPECT_NEAR(designedGain(cascade, 0.0, kRate), kDefaultShelfGain, 1e-12);
}

TEST(CIIRDesigner, FlatDesignsWriteIdentitySections)
{
    struct Row {
        int type;
        double gain;
        int order;
        int sections;
    };
    // Flat ignores the gain, and a shelf within 0.001 dB of zero, of either sign and including
    // 0.001 itself, is flat too. The section count still follows type and order: the band shelf of
    // order 3 keeps 3 sections.
    const Row rows[] = {
        {CIIRDesigner::kFlat, -12.0, 3, 2},          {CIIRDesigner::kFlat, 0.0, 4, 2},
        {CIIRDesigner::kLowShelf, 0.0005, 2, 1},     {CIIRDesigner::kHighShelf, -0.0005, 3, 2},
        {CIIRDesigner::kBandShelf, 0.0005, 2, 2},    {CIIRDesigner::kBandShelf, 0.001, 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type) + " order " + std::to_string(row.order));
        CIIRDesigner designer;
        designer.setType(row.type);
        designer.setOrder(row.order);
        designer.setGain(row.gain);
        ASSERT_EQ(designer.getNumSections(), row.sections);
        // The 9s mark untouched elements. Rows have at most 3 sections, so four elements leave one
        // to inspect behind the last section.
        double b0[4] = {9, 9, 9, 9}, b1[4] = {9, 9, 9, 9}, b2[4] = {9, 9, 9, 9}, a1[4] = {9, 9, 9, 9},
               a2[4] = {9, 9, 9, 9};
        designer.design(b0, b1, b2, a1, a2);
        for (int i = 0; i < row.sections; ++i) {
            EXPECT_EQ(b0[i], 1.0);
            EXPECT_EQ(b1[i], 0.0);
            EXPECT_EQ(b2[i], 0.0);
            EXPECT_EQ(a1[i], 0.0);
            EXPECT_EQ(a2[i], 0.0);
        }
        // Nothing is written past the design's sections.
        EXPECT_EQ(b0[row.sections], 9.0);
    }
}

TEST(CIIRDesigner, ChebyshevOneRipplesBetweenTheRippleFloorAndUnity)
{
    const double floor = std::pow(10.0, -CIIRPrototype::kRipple / 20.0);  // 1/√2
    for (int type : {CIIRDesigner::kLowpass, CIIRDesigner::kHighpass}) {
        for (int order : {3, 4, 5, 6}) {
            SCOPED_TRACE("type " + std::to_string(type) + " order " + std::to_string(order));
            Design d;
            d.family = CIIRPrototype::kChebyshev1;
            d.type = type;
            d.order = order;
            d.frequency = 3000.0;
            const Designed designed(d);
            EXPECT_TRUE(isStable(designed.cascade));
            const bool lowpass = type == CIIRDesigner::kLowpass;
            // Even orders start at the ripple floor, odd ones at unity.
            const double end = designed.gainAt(lowpass ? 0.0 : kRate / 2.0);
            // The squared gain is 1 / (1 + ε² T²) with the Chebyshev polynomial T of the filter's
            // order. At the prototype's zero frequency T is ±1 for even orders, which gives the
            // floor, and 0 for odd ones, which gives 1.
            EXPECT_NEAR(end, order % 2 == 0 ? floor : 1.0, 1e-9);
            // The band edge is where the response leaves the ripple band.
            EXPECT_NEAR(designed.gainAt(3000.0), floor, 1e-9);
            // Both start at the opposite extreme so that the samples decide them. The sweep stops
            // 10 Hz short of the band edge, where the gain is exactly at the floor and beyond
            // which it falls.
            double lowest = 1.0;
            double highest = 0.0;
            for (double f : lowpass ? sweep(10.0, 2990.0, 400) : sweep(3010.0, 22049.0, 400)) {
                lowest = std::min(lowest, designed.gainAt(f));
                highest = std::max(highest, designed.gainAt(f));
            }
            EXPECT_GE(lowest, floor - 1e-9);
            EXPECT_LE(highest, 1.0 + 1e-9);
            // The sweep need not hit the top of a ripple exactly, so slightly less than 1 is
            // accepted.
            EXPECT_GT(highest, 0.999);  // the ripple reaches unity inside the pass band
            // Outside the band it falls off steeply.
            EXPECT_LT(designed.gainAt(lowpass ? 12000.0 : 750.0), 0.01);
        }
    }
}

TEST(CIIRDesigner, ChebyshevOneBandTypesMeetTheRippleFloorAtTheirNormalisingPoint)
{
    const double floor = std::pow(10.0, -CIIRPrototype::kRipple / 20.0);
    Design bandpass;
    bandpass.family = CIIRPrototype::kChebyshev1;
    bandpass.type = CIIRDesigner::kBandpass;
    // An even order, so the prototype sits at the ripple floor at zero frequency. The band-pass
    // moves that point to the band centre and the band-stop moves it to DC, which is why the floor
    // and not 1 is expected at these places.
    bandpass.order = 4;
    bandpass.frequency = 2000.0;
    const Designed bp(bandpass);
    EXPECT_TRUE(isStable(bp.cascade));
    EXPECT_NEAR(bp.gainAt(prewarpedCentre(2000.0 / std::sqrt(2.0), 2000.0 * std::sqrt(2.0))), floor, 1e-9);

    Design bandstop = bandpass;
    bandstop.type = CIIRDesigner::kBandstop;
    const Designed bs(bandstop);
    EXPECT_TRUE(isStable(bs.cascade));
    EXPECT_NEAR(bs.gainAt(0.0), floor, 1e-9);
}

TEST(CIIRDesigner, ChebyshevTwoHasHalfPowerAtTheCutoffAndAnEquirippleStopBand)
{
    for (int order : {2, 3, 4, 5}) {
        SCOPED_TRACE(order);
        Design d;
        d.family = CIIRPrototype::kChebyshev2;
        d.order = order;
        d.frequency = 1000.0;
        const Designed designed(d);
        EXPECT_TRUE(isStable(designed.cascade));
        EXPECT_NEAR(designed.gainAt(0.0), 1.0, 1e-12);
        EXPECT_NEAR(toDecibels(designed.gainAt(1000.0)), -3.0103, 1e-6);
        // The stop band starts where the analog prototype's scale puts it and stays at or
        // below -60 dB, touching it between its zeros.
        const double epsilon = std::sqrt(std::pow(10.0, CIIRPrototype::kStopAttenuation / 10.0) - 1.0);
        // Ratio of the stop-band edge to the cutoff on the warped scale. With 60 dB, ε is about
        // 1000; order 2 then gives 22.37 and an edge near 14.2 kHz, while order 5 gives 2.40 and
        // an edge near 2.4 kHz.
        const double scale = std::cosh(std::acosh(epsilon) / order);
        const double edge = kRate / M_PI * std::atan(scale * std::tan(M_PI * 1000.0 / kRate));
        double highest = -1000.0;
        for (double f : sweep(edge, 22049.0, 2000))
            highest = std::max(highest, toDecibels(designed.gainAt(f)));
        // The pair of bounds is needed: the first alone would pass for a filter that attenuates
        // too much. The sweep's first point is the edge itself, where the gain is just at the
        // limit.
        EXPECT_LE(highest, -60.0 + 1e-6);
        EXPECT_GT(highest, -60.1);
    }
}

TEST(CIIRDesigner, ChebyshevShelvesSpanTheirGains)
{
    // Band-edge gains of the two families for the default -12.04 dB: 95 % and 5 % of it.
    const double gainDb = -12.041199826559248;
    const double g = std::pow(10.0, gainDb / 20.0);
    // The share is taken in dB, so as factors these are 0.25^0.95 = 0.268 and 0.25^0.05 = 0.933.
    const double edge1 = std::pow(10.0, 0.95 * gainDb / 20.0);
    const double edge2 = std::pow(10.0, 0.05 * gainDb / 20.0);
    struct Row {
        int family;
        int type;
        double shelfEnd;      // expected gain where the shelf is
        double referenceEnd;  // expected gain at the other end
    };
    const Row rows[] = {
        {CIIRPrototype::kChebyshev1, CIIRDesigner::kLowShelf, edge1, 1.0},
        {CIIRPrototype::kChebyshev2, CIIRDesigner::kLowShelf, g, edge2},
        {CIIRPrototype::kChebyshev1, CIIRDesigner::kHighShelf, edge1, 1.0},
        {CIIRPrototype::kChebyshev2, CIIRDesigner::kHighShelf, g, edge2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("family " + std::to_string(row.family) + " type " + std::to_string(row.type));
        Design d;
        d.family = row.family;
        d.type = row.type;
        d.order = 4;
        d.frequency = 2000.0;
        const Designed designed(d);
        EXPECT_TRUE(isStable(designed.cascade));
        const bool low = row.type == CIIRDesigner::kLowShelf;
        EXPECT_NEAR(designed.gainAt(low ? 0.0 : kRate / 2.0), row.shelfEnd, 1e-9);
        EXPECT_NEAR(designed.gainAt(low ? kRate / 2.0 : 0.0), row.referenceEnd, 1e-9);
        for (double f : sweep(10.0, 22049.0, 300)) {
            EXPECT_GE(designed.gainAt(f), g * (1.0 - 1e-9)) << f;
            EXPECT_LE(designed.gainAt(f), 1.0 + 1e-9) << f;
        }
    }
}

TEST(CIIRDesigner, InvalidSettingsAreIgnored)
{
    CIIRDesigner designer;
    // A valid value goes in before the rejected ones, so that ignoring them can be told apart from
    // clamping, which would turn an order of 26 into 25 or 0 into 1.
    designer.setType(CIIRDesigner::kHighpass);
    designer.setType(8);
    designer.setType(-1);
    EXPECT_EQ(designer.getType(), CIIRDesigner::kHighpass);
    designer.setOrder(3);
    designer.setOrder(0);
    designer.setOrder(-2);
    designer.setOrder(26);  // more than the prototype's root slots hold
    EXPECT_EQ(designer.getOrder(), 3);
    designer.setSampleRate(48000.0);
    designer.setSampleRate(0.0);
    designer.setSampleRate(-44100.0);
    EXPECT_EQ(designer.getSampleRate(), 48000.0);
}

TEST(CIIRDesigner, BandEdgesFollowFrequencyAndBandwidth)
{
    CIIRDesigner designer;
    EXPECT_NEAR(designer.getLowerEdge(), 1000.0 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(designer.getUpperEdge(), 1000.0 * std::sqrt(2.0), 1e-9);
    // Half the octaves go to each side: 800 / 2^1.5 = 282.8 Hz and 800 * 2^1.5 = 2262.7 Hz, a
    // ratio of 2³ = 8. The getters follow the settings without a call to design().
    designer.setBandwidth(3.0);
    designer.setFrequency(800.0);
    EXPECT_NEAR(designer.getLowerEdge(), 800.0 / std::pow(2.0, 1.5), 1e-9);
    EXPECT_NEAR(designer.getUpperEdge() / designer.getLowerEdge(), 8.0, 1e-12);
}

TEST(CIIRDesigner, UpperBandEdgeIsClampedAndTheLowerKeptBelowIt)
{
    // Edges 14142 and 28284 Hz: the upper is pulled to 22027.95 Hz, the lower stays.
    Design d;
    d.type = CIIRDesigner::kBandpass;
    d.frequency = 20000.0;
    const Designed clamped(d);
    EXPECT_TRUE(isStable(clamped.cascade));
    // Both edges beyond the limit: the lower one is pulled to 0.999 of the upper one, a very
    // narrow band that stays stable and finite.
    d.frequency = 40000.0;
    // The nominal edges are 28284 and 56569 Hz; they become about 22005.9 and 22027.95 Hz. Without
    // the gap the band would have zero width.
    const Designed narrow(d);
    EXPECT_TRUE(isStable(narrow.cascade));
    for (int i = 0; i < narrow.sections; ++i)
        EXPECT_TRUE(std::isfinite(narrow.cascade.b0[i]) && std::isfinite(narrow.cascade.b1[i]));
}

TEST(CIIRDesigner, EveryDesignIsStableAndFinite)
{
    // 25 is the highest order accepted, and a band type then needs as many sections as its order.
    // 15000 Hz at a rate of 22050 lies above Nyquist, so the limit on the cutoff is covered here
    // as well.
    for (int family = 1; family <= 3; ++family)
        for (int type = 0; type < CIIRDesigner::kNumTypes; ++type)
            for (int order : {1, 2, 5, 8, 25})
                for (double frequency : {30.0, 1000.0, 15000.0})
                    for (double rate : {22050.0, 44100.0, 96000.0}) {
                        SCOPED_TRACE("family " + std::to_string(family) + " type " + std::to_string(type) +
                                     " order " + std::to_string(order) + " at " + std::to_string(frequency) +
                                     " / " + std::to_string(rate));
                        Design d;
                        d.family = family;
                        d.type = type;
                        d.order = order;
                        d.frequency = frequency;
                        d.sampleRate = rate;
                        const Designed designed(d);
                        ASSERT_LE(designed.sections, CIIRDesigner::kMaxSections);
                        EXPECT_TRUE(isStable(designed.cascade));
                        // isStable already bounds the denominator, |a2| < 1 and |a1| < 2, and
                        // rejects NaN there, so only the numerators are left to check.
                        for (int i = 0; i < designed.sections; ++i)
                            for (double c : {designed.cascade.b0[i], designed.cascade.b1[i], designed.cascade.b2[i]})
                                EXPECT_TRUE(std::isfinite(c));
                    }
}

// Runs designs through their sections, in double and in float, and compares the sine gains
// with the designed response.
TEST(CIIRDesigner, MeasuredResponsesAgreeWithTheDesigns)
{
    struct Row {
        const char* name;
        int family;
        int type;
        int order;
        double frequency;
    };
    const Row rows[] = {
        {"butterworth lowpass 4", CIIRPrototype::kButterworth, CIIRDesigner::kLowpass, 4, 2000.0},
        {"butterworth highpass 3", CIIRPrototype::kButterworth, CIIRDesigner::kHighpass, 3, 500.0},
        {"butterworth bandpass 2", CIIRPrototype::kButterworth, CIIRDesigner::kBandpass, 2, 3000.0},
        {"butterworth bandstop 2", CIIRPrototype::kButterworth, CIIRDesigner::kBandstop, 2, 3000.0},
        {"butterworth low shelf 2", CIIRPrototype::kButterworth, CIIRDesigner::kLowShelf, 2, 1000.0},
        {"butterworth high shelf 3", CIIRPrototype::kButterworth, CIIRDesigner::kHighShelf, 3, 4000.0},
        {"butterworth band shelf 2", CIIRPrototype::kButterworth, CIIRDesigner::kBandShelf, 2, 2000.0},
        {"chebyshev1 lowpass 4", CIIRPrototype::kChebyshev1, CIIRDesigner::kLowpass, 4, 2000.0},
        {"chebyshev2 highpass 4", CIIRPrototype::kChebyshev2, CIIRDesigner::kHighpass, 4, 2000.0},
    };
    // Spread to both sides of the cutoffs, which run from 500 to 4000 Hz, so that pass band,
    // transition and stop band are all sampled.
    const double frequencies[] = {100.0, 700.0, 1500.0, 2500.0, 5000.0, 11000.0, 19000.0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Design d;
        d.family = row.family;
        d.type = row.type;
        d.order = row.order;
        d.frequency = row.frequency;
        Designed designed(d);
        for (double f : frequencies) {
            // Evaluated from the coefficients alone. The measured gains come from running the
            // sections, so a mismatch here points at the processing when the other tests pass.
            const double expected = designed.gainAt(f);
            // Gains below -60 dB drown in float rounding; compare the rest in dB. Whole-period
            // RMS gives 0.01 dB in double; float sections add up to 0.05 dB.
            if (expected < 1e-3)
                continue;
            EXPECT_NEAR(toDecibels(filtertest::measuredGain(designed.cascade, f, kRate)), toDecibels(expected), 0.01)
                << f << " Hz";
            EXPECT_NEAR(toDecibels(filtertest::measuredGainFloat(designed.cascade, f, kRate)), toDecibels(expected),
                        0.05)
                << f << " Hz";
        }
    }
}
