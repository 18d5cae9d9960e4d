#pragma once

#include <complex>

// Analog prototype of the IIR designer: the poles and zeros of a Butterworth, Chebyshev I or
// Chebyshev II response normalised to 1 rad/s, in plain form or as an Orfanidis shelf between
// a reference gain and a gain.
//
// One root per conjugate pair is stored, the real root of an odd order last; infinite zeros
// have an infinite real part.
class CIIRPrototype {
public:
    enum Family { kButterworth = 1, kChebyshev1 = 2, kChebyshev2 = 3 };
    enum ResponseMode { kPlain = 1, kShelving = 2 };

    static constexpr int kMaxOrder = 25;
    static constexpr int kNumRootSlots = (kMaxOrder + 1) / 2;

    static constexpr double kRipple = 3.0102999566398125;   // dB, Chebyshev I pass band
    static constexpr double kStopAttenuation = 60.0;        // dB, Chebyshev II stop band
    // Band-edge gain of the Chebyshev shelves, as a fraction of the gain in dB.
    static constexpr double kChebyshev1EdgeFraction = 0.95;
    static constexpr double kChebyshev2EdgeFraction = 0.05;

    CIIRPrototype();

    // Orders outside 1..25 are ignored: the root slots hold no more.
    void setOrder(int order);
    // Other values than the three families compute nothing; the stored roots then stay.
    void setFamily(int family);
    void setResponseMode(int mode);
    void setGain(double decibels);
    void setReferenceGain(double decibels);

    int getOrder() const { return order_; }
    int getFamily() const { return family_; }
    int getPairCount() const { return pairs_; }
    bool isOdd() const { return odd_ != 0; }
    int getNumStoredRoots() const { return pairs_ + odd_; }

    // Recomputes when a setter asked for it, then copies the stored roots of each kind.
    void getPolesAndZeros(std::complex<double>* poles, std::complex<double>* zeros);

    static bool isInfinite(const std::complex<double>& value);
    static std::complex<double> infinity();

private:
    void compute();
    void computeButterworth();
    void computeChebyshev1();
    void computeChebyshev2();
    void computeButterworthShelf(double g, double g0);
    void computeChebyshev1Shelf(double g, double g0);
    void computeChebyshev2Shelf(double g, double g0);
    double theta(int pair) const;

    int order_ = 2;
    int family_ = kButterworth;
    int mode_ = kPlain;
    double gain_ = 0.0;           // dB, shelves
    double referenceGain_ = 0.0;  // dB, shelves; -inf selects the plain design
    int pairs_ = 1;
    int odd_ = 0;
    std::complex<double> poles_[kNumRootSlots];
    std::complex<double> zeros_[kNumRootSlots];
    bool recompute_ = false;
};
