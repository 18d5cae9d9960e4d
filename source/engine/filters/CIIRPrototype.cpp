/*
 * Turns an order, a family, a response mode and two gains into analog poles and zeros, one root
 * per conjugate pair. The setters only store a parameter and raise a flag; the next fetch of the
 * roots then runs one of six closed-form designs and copies the result. The designs share the same
 * root angles and differ in the radius or ellipse those angles are placed on. The shelves derive
 * both radii from the linear gains, so their zeros are finite.
 */
#include "source/engine/filters/CIIRPrototype.h"

#include <cmath>
#include <limits>

namespace {

using Complex = std::complex<double>;

// The largest double below 1; keeps the original design's roots bit for bit.
constexpr double kAlmostOne = 0.9999999999999998;

constexpr Complex kJ(0.0, 1.0);

double fromDecibels(double decibels) { return std::pow(10.0, decibels / 20.0); }

// j·cos(θ − jα) = −sin θ·sinh α + j·cos θ·cosh α: a root on the Chebyshev ellipse.
Complex onEllipse(double theta, double alpha)
{
    // For θ between 0 and π and a positive α the real part is negative, so poles placed here, or
    // at a positive multiple or reciprocal, lie in the left half-plane and are stable.
    return kJ * std::cos(Complex(theta, -alpha));
}

// ((G² − G·G0) / (G·G0 − G0²))^½: the shelf's scale at the geometric-mean gain.
double geometricEdgeScale(double g, double g0)
{
    // Reduces to sqrt(G / G0): 4 against 1 gives 2. Equal gains give 0/0, so callers must keep
    // them apart; the designer does so by writing flat sections for shelves near 0 dB.
    return std::sqrt((g * g - g * g0) / (g * g0 - g0 * g0));
}

// Below 1 std::acosh returns NaN; 0 instead makes the cosh scale built from it 1, leaving the
// frequency axis alone.
double acoshOrZero(double value) { return value >= 1.0 ? std::acosh(value) : 0.0; }

}  // namespace

CIIRPrototype::CIIRPrototype()
{
    compute();
}

bool CIIRPrototype::isInfinite(const Complex& value)
{
    return std::isinf(value.real()) || std::isinf(value.imag());
}

Complex CIIRPrototype::infinity()
{
    return Complex(std::numeric_limits<double>::infinity(), 0.0);
}

void CIIRPrototype::setOrder(int order)
{
    if (order <= 0 || order > kMaxOrder)
        return;
    // Order 5 gives two pairs and one real root, so three stored roots.
    pairs_ = order / 2;
    odd_ = order % 2;
    if (order != order_) {
        order_ = order;
        recompute_ = true;
    }
}

void CIIRPrototype::setFamily(int family)
{
    if (family != family_) {
        family_ = family;
        recompute_ = true;
    }
}

void CIIRPrototype::setResponseMode(int mode)
{
    if (mode != kPlain && mode != kShelving)
        return;
    mode_ = mode;
    // Raised even when the mode is unchanged, unlike in the other setters.
    recompute_ = true;
}

void CIIRPrototype::setGain(double decibels)
{
    if (decibels != gain_) {
        gain_ = decibels;
        recompute_ = true;
    }
}

void CIIRPrototype::setReferenceGain(double decibels)
{
    if (decibels != referenceGain_) {
        referenceGain_ = decibels;
        recompute_ = true;
    }
}

void CIIRPrototype::getPolesAndZeros(Complex* poles, Complex* zeros)
{
    if (recompute_)
        compute();
    for (int i = 0; i < getNumStoredRoots(); ++i) {
        poles[i] = poles_[i];
        zeros[i] = zeros_[i];
    }
}

double CIIRPrototype::theta(int pair) const
{
    // Order 3 gives π/6 for pair 0; the real root's angle, π/2, would be next and is handled
    // separately.
    return double(2 * pair + 1) * M_PI / double(2 * order_);
}

void CIIRPrototype::compute()
{
    recompute_ = false;
    // An infinite reference gain falls back to the plain design even in shelving mode, because the
    // shelf formulas divide by g0, which is then 0.
    const bool shelving = mode_ == kShelving && !std::isinf(referenceGain_);
    const double g = fromDecibels(gain_);
    const double g0 = fromDecibels(referenceGain_);
    switch (family_) {
    case kButterworth:
        shelving ? computeButterworthShelf(g, g0) : computeButterworth();
        break;
    case kChebyshev1:
        shelving ? computeChebyshev1Shelf(g, g0) : computeChebyshev1();
        break;
    case kChebyshev2:
        shelving ? computeChebyshev2Shelf(g, g0) : computeChebyshev2();
        break;
    default:
        break;
    }
}

void CIIRPrototype::computeButterworth()
{
    const double radius = std::pow(kAlmostOne, -1.0 / order_);
    for (int i = 0; i < pairs_; ++i) {
        poles_[i] = radius * Complex(-std::sin(theta(i)), std::cos(theta(i)));
        zeros_[i] = infinity();
    }
    if (odd_) {
        poles_[pairs_] = -radius;
        zeros_[pairs_] = infinity();
    }
}

void CIIRPrototype::computeChebyshev1()
{
    const double d = fromDecibels(-kRipple);
    // The ripple of about 3.01 dB makes 1/d² about 2 and epsilon about 1, so the response at 1
    // rad/s is down by the ripple.
    const double inverseEpsilon = 1.0 / std::sqrt(1.0 / (d * d) - 1.0);
    const double phi = std::asinh(inverseEpsilon) / order_;
    for (int i = 0; i < pairs_; ++i) {
        poles_[i] = onEllipse(theta(i), phi);
        zeros_[i] = infinity();
    }
    if (odd_) {
        poles_[pairs_] = -std::sinh(phi);
        zeros_[pairs_] = infinity();
    }
}

void CIIRPrototype::computeChebyshev2()
{
    const double epsilon = std::sqrt(std::pow(10.0, kStopAttenuation / 10.0) - 1.0);
    const double phi = std::asinh(epsilon) / order_;
    // Moves the -3 dB point, rather than the stop-band edge, to 1 rad/s.
    const double scale = std::cosh(acoshOrZero(epsilon / kAlmostOne) / order_);
    for (int i = 0; i < pairs_; ++i) {
        // The reciprocal flips the sign of the imaginary part, here and in the zero below, so the
        // stored root is the lower one of its pair; the caller's conjugate supplies the other.
        poles_[i] = scale / onEllipse(theta(i), phi);
        zeros_[i] = scale / (kJ * std::cos(theta(i)));
    }
    if (odd_) {
        poles_[pairs_] = -scale / std::sinh(phi);
        zeros_[pairs_] = infinity();
    }
}

void CIIRPrototype::computeButterworthShelf(double g, double g0)
{
    // Poles and zeros get reciprocal radii. With G = 4, G0 = 1 and order 2, beta is 2^-½ = 0.707
    // and the zero radius 2 · 0.707 = 1.414, so the gain at DC is (1.414 / 0.707)² = 4 and far
    // above the edge 1.
    const double beta = std::pow(geometricEdgeScale(g, g0), -1.0 / order_);
    const double zeroRadius = std::pow(g, 1.0 / order_) * beta / std::pow(g0, 1.0 / order_);
    for (int i = 0; i < pairs_; ++i) {
        const Complex direction(-std::sin(theta(i)), std::cos(theta(i)));
        poles_[i] = beta * direction;
        zeros_[i] = zeroRadius * direction;
    }
    if (odd_) {
        poles_[pairs_] = -beta;
        zeros_[pairs_] = -zeroRadius;
    }
}

void CIIRPrototype::computeChebyshev1Shelf(double g, double g0)
{
    const double n = order_;
    const double gb = fromDecibels(referenceGain_ + kChebyshev1EdgeFraction * gain_);
    // For a cut both differences are negative, so the ratio stays positive.
    const double epsilon = std::sqrt((g * g - gb * gb) / (gb * gb - g0 * g0));
    const double root = std::sqrt(1.0 + 1.0 / (epsilon * epsilon));
    // The logarithms are asinh written out: alphaZero is asinh(g / (g0 · epsilon)) / n and
    // alphaPole is asinh(1 / epsilon) / n.
    const double alphaZero = std::log(std::pow(gb * root + g / epsilon, 1.0 / n) / std::pow(g0, 1.0 / n));
    const double alphaPole = std::log(std::pow(1.0 / epsilon + root, 1.0 / n));
    // The formulas put the edge gain gb at 1 rad/s; h shrinks the roots so that the geometric mean
    // of g and g0 falls there instead.
    const double c = acoshOrZero(geometricEdgeScale(g, g0) / epsilon);
    const double h = 1.0 / std::cosh(c / n);
    for (int i = 0; i < pairs_; ++i) {
        zeros_[i] = h * onEllipse(theta(i), alphaZero);
        poles_[i] = h * onEllipse(theta(i), alphaPole);
    }
    if (odd_) {
        zeros_[pairs_] = -h * std::sinh(alphaZero);
        poles_[pairs_] = -h * std::sinh(alphaPole);
    }
}

void CIIRPrototype::computeChebyshev2Shelf(double g, double g0)
{
    const double n = order_;
    const double gb = fromDecibels(referenceGain_ + kChebyshev2EdgeFraction * gain_);
    const double epsilon = std::sqrt((g * g - gb * gb) / (gb * gb - g0 * g0));
    const double root = std::sqrt(epsilon * epsilon + 1.0);
    const double alphaZero = std::log(std::pow(gb * root + g0 * epsilon, 1.0 / n) / std::pow(g, 1.0 / n));
    const double alphaPole = std::log(std::pow(root + epsilon, 1.0 / n));
    const double c = acoshOrZero(epsilon / geometricEdgeScale(g, g0));
    const double scale = std::cosh(c / n);
    for (int i = 0; i < pairs_; ++i) {
        zeros_[i] = scale / onEllipse(theta(i), alphaZero);
        poles_[i] = scale / onEllipse(theta(i), alphaPole);
    }
    if (odd_) {
        zeros_[pairs_] = -scale / std::sinh(alphaZero);
        poles_[pairs_] = -scale / std::sinh(alphaPole);
    }
}
