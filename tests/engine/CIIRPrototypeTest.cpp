/*
 * Checks the analog prototype's poles and zeros against their closed forms for Butterworth,
 * Chebyshev and shelving designs. Each test configures a CIIRPrototype and reads a snapshot
 * through rootsOf, so results before and after a change of settings can be compared. A conjugate
 * pair takes one slot, given by its upper member, and the real root of an odd order follows the
 * pairs.
 */
#include "source/engine/filters/CIIRPrototype.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using Complex = std::complex<double>;

struct Roots {
    Complex poles[CIIRPrototype::kNumRootSlots];
    Complex zeros[CIIRPrototype::kNumRootSlots];
};

// The snapshot is a copy that later setters leave alone. Slots that getPolesAndZeros does not
// write read as 0, the default of std::complex.
Roots rootsOf(CIIRPrototype& prototype)
{
    Roots roots;
    prototype.getPolesAndZeros(roots.poles, roots.zeros);
    return roots;
}

}  // namespace

TEST(CIIRPrototype, StartsWithTheSecondOrderButterworthRoots)
{
    CIIRPrototype prototype;
    EXPECT_EQ(prototype.getOrder(), 2);
    EXPECT_EQ(prototype.getPairCount(), 1);
    EXPECT_FALSE(prototype.isOdd());
    const Roots roots = rootsOf(prototype);
    EXPECT_NEAR(roots.poles[0].real(), -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(roots.poles[0].imag(), std::sqrt(0.5), 1e-15);
    EXPECT_TRUE(CIIRPrototype::isInfinite(roots.zeros[0]));
}

TEST(CIIRPrototype, ButterworthPolesLieOnTheUnitCircleWithTheRealPoleLast)
{
    CIIRPrototype prototype;
    prototype.setOrder(5);
    ASSERT_EQ(prototype.getPairCount(), 2);
    ASSERT_TRUE(prototype.isOdd());
    const Roots roots = rootsOf(prototype);
    for (int i = 0; i < 2; ++i) {
        // For order 5 the angles are 18 and 54 degrees, giving poles near -0.309 + 0.951i and
        // -0.809 + 0.588i.
        const double theta = (2 * i + 1) * M_PI / 10.0;
        EXPECT_NEAR(roots.poles[i].real(), -std::sin(theta), 1e-14);
        EXPECT_NEAR(roots.poles[i].imag(), std::cos(theta), 1e-14);
        EXPECT_LT(roots.poles[i].real(), 0.0);  // left half plane: stable
    }
    EXPECT_NEAR(roots.poles[2].real(), -1.0, 1e-14);
    EXPECT_EQ(roots.poles[2].imag(), 0.0);
    EXPECT_TRUE(CIIRPrototype::isInfinite(roots.zeros[2]));
}

TEST(CIIRPrototype, ChebyshevRootsFollowTheirEllipse)
{
    // The default ripple of 3.0103 dB makes 1/ε = 1.
    CIIRPrototype prototype;
    prototype.setFamily(CIIRPrototype::kChebyshev1);
    prototype.setOrder(3);
    Roots roots = rootsOf(prototype);
    // asinh(1) / 3 = 0.2938, so the half axes are sinh = 0.298 and cosh = 1.043. The pair lies
    // near -0.149 + 0.904i and the real pole at -0.298.
    const double phi = std::asinh(1.0) / 3.0;
    EXPECT_NEAR(roots.poles[0].real(), -std::sin(M_PI / 6.0) * std::sinh(phi), 1e-14);
    EXPECT_NEAR(roots.poles[0].imag(), std::cos(M_PI / 6.0) * std::cosh(phi), 1e-14);
    EXPECT_NEAR(roots.poles[1].real(), -std::sinh(phi), 1e-14);

    // Chebyshev II: zeros on the imaginary axis, the odd order's real zero infinite.
    prototype.setFamily(CIIRPrototype::kChebyshev2);
    roots = rootsOf(prototype);
    EXPECT_EQ(roots.zeros[0].real(), 0.0);
    EXPECT_GT(std::abs(roots.zeros[0].imag()), 1.0);
    EXPECT_TRUE(CIIRPrototype::isInfinite(roots.zeros[1]));
    EXPECT_LT(roots.poles[1].real(), 0.0);
}

TEST(CIIRPrototype, InvalidSettingsKeepTheStoredRoots)
{
    CIIRPrototype prototype;
    // Compared exactly afterwards: a rejected setting must not even recompute the stored roots to
    // a slightly different value.
    const Roots before = rootsOf(prototype);
    prototype.setOrder(0);
    prototype.setOrder(26);
    EXPECT_EQ(prototype.getOrder(), 2);
    prototype.setResponseMode(3);
    prototype.setFamily(7);  // no such family: nothing is computed
    const Roots after = rootsOf(prototype);
    EXPECT_EQ(after.poles[0], before.poles[0]);
}

TEST(CIIRPrototype, ShelvingWithoutAReferenceGainIsThePlainDesign)
{
    CIIRPrototype plain;
    plain.setOrder(4);
    CIIRPrototype shelf;
    shelf.setOrder(4);
    shelf.setResponseMode(CIIRPrototype::kShelving);
    shelf.setGain(-12.0);
    // Minus infinity dB is a linear gain of 0, so there is no level to shelve from. The -12 dB
    // gain then has no effect and the zeros stay infinite.
    shelf.setReferenceGain(-INFINITY);
    const Roots a = rootsOf(plain);
    const Roots b = rootsOf(shelf);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.poles[i], b.poles[i]);
        EXPECT_TRUE(CIIRPrototype::isInfinite(b.zeros[i]));
    }

    // With a 0 dB reference the shelf's zeros and poles differ in radius by G^(1/N).
    shelf.setReferenceGain(0.0);
    const Roots c = rootsOf(shelf);
    // Here N = 4 and G = 10^(-0.6) = 0.251, so the ratio is 0.708.
    EXPECT_NEAR(std::abs(c.zeros[0]) / std::abs(c.poles[0]), std::pow(std::pow(10.0, -12.0 / 20.0), 0.25), 1e-12);
}
