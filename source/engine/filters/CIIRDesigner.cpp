#include "source/engine/filters/CIIRDesigner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using Complex = std::complex<double>;

// Highest design frequency as a fraction of the sample rate, just below Nyquist, where the
// prewarping tangent would blow up.
constexpr double kMaxFrequencyFraction = 0.4995;
// A lower band edge at or above the upper one is pulled just below it.
constexpr double kMinEdgeRatio = 0.999;
// Shelves this close to 0 dB are flat.
constexpr double kFlatShelfGain = 0.001;

double fromDecibels(double decibels) { return std::pow(10.0, decibels / 20.0); }

}  // namespace

CIIRDesigner::CIIRDesigner()
{
    setFrequency(frequency_);
}

void CIIRDesigner::setSampleRate(double rate)
{
    if (rate > 0.0)
        sampleRate_ = rate;
}

void CIIRDesigner::setFrequency(double frequency)
{
    frequency_ = frequency;
    lowerEdge_ = frequency_ / std::pow(2.0, bandwidth_ / 2.0);
    upperEdge_ = lowerEdge_ * std::pow(2.0, bandwidth_);
}

void CIIRDesigner::setBandwidth(double octaves)
{
    bandwidth_ = octaves;
    setFrequency(frequency_);
}

void CIIRDesigner::setOrder(int order)
{
    if (order > 0 && order <= kMaxOrder)
        order_ = order;
}

void CIIRDesigner::setType(int type)
{
    if (type >= 0 && type < kNumTypes)
        type_ = type;
}

void CIIRDesigner::setPrototypeMode(int family)
{
    prototype_.setFamily(family);
}

void CIIRDesigner::setGain(double decibels)
{
    gain_ = decibels;
}

// The flat type shares the shelves' prototype mode, though it never reaches the prototype.
bool CIIRDesigner::isShelvingType() const
{
    return type_ == kFlat || type_ >= kLowShelf;
}

bool CIIRDesigner::isBandType() const
{
    return type_ == kBandpass || type_ == kBandstop || type_ == kBandShelf;
}

int CIIRDesigner::getNumRoots() const
{
    return isBandType() ? 2 * order_ : order_;
}

int CIIRDesigner::getNumSections() const
{
    return (getNumRoots() + 1) / 2;
}

void CIIRDesigner::design(double* b0, double* b1, double* b2, double* a1, double* a2)
{
    const int sections = getNumSections();
    const bool shelving = isShelvingType();
    prototype_.setResponseMode(shelving ? CIIRPrototype::kShelving : CIIRPrototype::kPlain);

    if (type_ == kFlat || (shelving && std::fabs(gain_) <= kFlatShelfGain)) {
        for (int i = 0; i < sections; ++i) {
            b0[i] = 1.0;
            b1[i] = b2[i] = a1[i] = a2[i] = 0.0;
        }
        return;
    }

    const double maxFrequency = kMaxFrequencyFraction * sampleRate_;
    const double upper = std::min(maxFrequency, upperEdge_);
    const double lower = std::min(kMinEdgeRatio * upper, lowerEdge_);
    const double cutoff = std::min(maxFrequency, frequency_);
    const double toDigital = 2.0 * M_PI / sampleRate_;
    const auto prewarp = [this](double omega) { return 2.0 * sampleRate_ * std::tan(omega / 2.0); };

    prototype_.setOrder(order_);
    prototype_.setGain(gain_);
    prototype_.setReferenceGain(shelving ? 0.0 : -std::numeric_limits<double>::infinity());

    Complex poles[kMaxRoots];
    Complex zeros[kMaxRoots];
    loadPrototypeRoots(poles, zeros);
    transform(poles, zeros, prewarp(cutoff * toDigital), prewarp(lower * toDigital), prewarp(upper * toDigital));
    bilinear(poles, getNumRoots());
    bilinear(zeros, getNumRoots());
    buildSections(poles, zeros, b0, b1, b2, a1, a2);
    normalizeSections(normalizationFrequency(lower * toDigital, upper * toDigital), sectionTargetGain(), b0, b1, b2,
                      a1, a2);
}

// Fills N-entry lists: each stored pair root followed by its conjugate, the real root last.
void CIIRDesigner::loadPrototypeRoots(Complex* poles, Complex* zeros)
{
    // A Chebyshev high shelf is the other Chebyshev family's low shelf turned inside out.
    const int family = prototype_.getFamily();
    const bool swapFamily = type_ == kHighShelf &&
                            (family == CIIRPrototype::kChebyshev1 || family == CIIRPrototype::kChebyshev2);
    if (swapFamily)
        prototype_.setFamily(family == CIIRPrototype::kChebyshev1 ? CIIRPrototype::kChebyshev2
                                                                  : CIIRPrototype::kChebyshev1);
    Complex storedPoles[CIIRPrototype::kNumRootSlots];
    Complex storedZeros[CIIRPrototype::kNumRootSlots];
    prototype_.getPolesAndZeros(storedPoles, storedZeros);
    if (swapFamily)
        prototype_.setFamily(family);

    const int pairs = prototype_.getPairCount();
    for (int i = 0; i < pairs; ++i) {
        poles[2 * i] = storedPoles[i];
        poles[2 * i + 1] = std::conj(storedPoles[i]);
        zeros[2 * i] = storedZeros[i];
        zeros[2 * i + 1] = std::conj(storedZeros[i]);
    }
    if (prototype_.isOdd()) {
        poles[2 * pairs] = storedPoles[pairs];
        zeros[2 * pairs] = storedZeros[pairs];
    }
}

// Moves the normalised prototype to the analog edges (rad/s); band types double the roots.
void CIIRDesigner::transform(Complex* poles, Complex* zeros, double cutoff, double lower, double upper) const
{
    const int n = order_;
    const auto isInfinite = CIIRPrototype::isInfinite;
    switch (type_) {
    case kFlat:
    case kLowpass:
    case kLowShelf:
        for (int k = 0; k < n; ++k) {
            poles[k] *= cutoff;
            if (!isInfinite(zeros[k]))
                zeros[k] *= cutoff;
        }
        return;
    case kHighpass:
        for (int k = 0; k < n; ++k) {
            poles[k] = cutoff / poles[k];
            zeros[k] = isInfinite(zeros[k]) ? Complex(0.0) : cutoff / zeros[k];
        }
        return;
    case kHighShelf:
        for (int k = 0; k < n; ++k) {
            const Complex pole = poles[k];
            poles[k] = cutoff * zeros[k];
            zeros[k] = cutoff * pole;
        }
        return;
    default:
        break;
    }

    const double halfWidth = (upper - lower) / 2.0;
    const double centreSquared = lower * upper;
    const bool bandstop = type_ == kBandstop;
    const Complex infinity = CIIRPrototype::infinity();
    const Complex centre(0.0, std::sqrt(centreSquared));
    const auto split = [&](Complex root, Complex& plus, Complex& minus) {
        const Complex shifted = bandstop ? halfWidth / root : root * halfWidth;
        const Complex offset = std::sqrt(shifted * shifted - centreSquared);
        plus = shifted + offset;
        minus = shifted - offset;
    };

    // Work backwards so that the doubled lists can grow in place.
    bool finiteZeros[kMaxOrder];
    for (int k = n - 1; k >= 0; --k) {
        split(poles[k], poles[2 * k], poles[2 * k + 1]);
        finiteZeros[k] = !isInfinite(zeros[k]);
        if (finiteZeros[k])
            split(zeros[k], zeros[2 * k], zeros[2 * k + 1]);
        else if (bandstop) {
            zeros[2 * k] = centre;
            zeros[2 * k + 1] = std::conj(centre);
        } else {
            zeros[2 * k] = infinity;
            zeros[2 * k + 1] = 0.0;
        }
    }

    // The results of a pair root and its conjugate come as (+, −, +*, −*); reorder them to
    // (+, +*, −, −*) so that neighbours are conjugate pairs. A band stop's ±j·Ω0 zeros of
    // infinite prototype zeros are such pairs already.
    for (int k = 0; k + 1 < 2 * (n / 2); k += 2) {
        std::swap(poles[2 * k + 1], poles[2 * k + 2]);
        if (!bandstop || finiteZeros[k])
            std::swap(zeros[2 * k + 1], zeros[2 * k + 2]);
    }
}

void CIIRDesigner::bilinear(Complex* roots, int count) const
{
    const double twiceRate = 2.0 * sampleRate_;
    for (int k = 0; k < count; ++k)
        roots[k] = CIIRPrototype::isInfinite(roots[k]) ? Complex(-1.0)
                                                        : (1.0 + roots[k] / twiceRate) / (1.0 - roots[k] / twiceRate);
}

void CIIRDesigner::buildSections(const Complex* poles, const Complex* zeros, double* b0, double* b1, double* b2,
                                 double* a1, double* a2) const
{
    const int roots = getNumRoots();
    for (int i = 0; i < roots / 2; ++i) {
        const Complex& z1 = zeros[2 * i];
        const Complex& z2 = zeros[2 * i + 1];
        const Complex& p1 = poles[2 * i];
        const Complex& p2 = poles[2 * i + 1];
        b0[i] = 1.0;
        b1[i] = -(z1 + z2).real();
        b2[i] = (z1 * z2).real();
        a1[i] = -(p1 + p2).real();
        a2[i] = (p1 * p2).real();
    }
    if (roots % 2) {
        const int last = roots / 2;
        b0[last] = 1.0;
        b1[last] = -zeros[roots - 1].real();
        b2[last] = 0.0;
        a1[last] = -poles[roots - 1].real();
        a2[last] = 0.0;
    }
}

// Digital frequency (rad per sample) at which each section gets its target gain.
double CIIRDesigner::normalizationFrequency(double lowerDigital, double upperDigital) const
{
    switch (type_) {
    case kHighpass:
    case kLowShelf:
        return M_PI;
    case kBandpass:
        return 2.0 * std::atan(std::sqrt(std::tan(lowerDigital / 2.0) * std::tan(upperDigital / 2.0)));
    default:
        return 0.0;
    }
}

double CIIRDesigner::sectionTargetGain() const
{
    const int family = prototype_.getFamily();
    if (order_ % 2 != 0)
        return 1.0;
    const bool shelving = isShelvingType();
    // An even Chebyshev II shelf sits at its band-edge gain where it is normalised.
    if (shelving && family == CIIRPrototype::kChebyshev2)
        return std::pow(10.0, (1.0 - CIIRPrototype::kChebyshev1EdgeFraction) * gain_ / (20.0 * getNumSections()));
    // An even Chebyshev I sits at the lower ripple level there.
    if (!shelving && family == CIIRPrototype::kChebyshev1) {
        const double rippleFloor = fromDecibels(-CIIRPrototype::kRipple);
        const double exponent = (type_ == kBandpass || type_ == kBandstop) ? 1.0 / order_ : 2.0 / order_;
        return std::pow(rippleFloor, exponent);
    }
    return 1.0;
}

// |H_i(e^jΩ)| from the complex sums rather than from the expanded squares: near DC the
// squares cancel to a few digits for low cutoffs, the sums keep all but the last.
void CIIRDesigner::normalizeSections(double omega, double target, double* b0, double* b1, double* b2,
                                     const double* a1, const double* a2) const
{
    const Complex zInv = std::polar(1.0, -omega);
    const Complex zInv2 = std::polar(1.0, -2.0 * omega);
    for (int i = 0; i < getNumSections(); ++i) {
        const double numerator = std::abs(b0[i] + b1[i] * zInv + b2[i] * zInv2);
        const double denominator = std::abs(1.0 + a1[i] * zInv + a2[i] * zInv2);
        const double scale = target * denominator / numerator;
        b0[i] *= scale;
        b1[i] *= scale;
        b2[i] *= scale;
    }
}
