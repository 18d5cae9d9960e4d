#pragma once

#include <complex>

#include "source/engine/filters/CIIRPrototype.h"

// Designs the sections of an IIR cascade: an analog prototype, a frequency transformation,
// the bilinear transform with prewarped edges, roots paired into sections, and a gain
// normalisation per section.
//
// Short-lived: callers build one on the stack, set it up, design into a cascade's coefficient
// arrays (whose active count they have set from the same order) and refresh the cascade's
// float mirrors afterwards.
class CIIRDesigner {
public:
    enum Type {
        kFlat = 0,
        kLowpass = 1,
        kHighpass = 2,
        kBandpass = 3,
        kBandstop = 4,
        kLowShelf = 5,
        kHighShelf = 6,
        kBandShelf = 7,
        kNumTypes
    };

    static constexpr int kMaxOrder = CIIRPrototype::kMaxOrder;
    static constexpr int kMaxRoots = 2 * kMaxOrder;
    static constexpr int kMaxSections = kMaxOrder;

    CIIRDesigner();

    void setSampleRate(double rate);
    // Cutoff of the low-, high-pass and shelf types; centre of the band types.
    void setFrequency(double frequency);
    void setBandwidth(double octaves);
    // Orders outside 1..25 are ignored.
    void setOrder(int order);
    void setType(int type);
    // Family of the prototype: 1 Butterworth, 2 Chebyshev I, 3 Chebyshev II.
    void setPrototypeMode(int family);
    // Gain of the shelf types, in dB.
    void setGain(double decibels);

    double getSampleRate() const { return sampleRate_; }
    double getFrequency() const { return frequency_; }
    double getLowerEdge() const { return lowerEdge_; }
    double getUpperEdge() const { return upperEdge_; }
    int getOrder() const { return order_; }
    int getType() const { return type_; }

    // Sections the next design writes: ceil(N/2), or N for the band types.
    int getNumSections() const;

    // Writes getNumSections() sections into the arrays.
    void design(double* b0, double* b1, double* b2, double* a1, double* a2);

private:
    using Complex = std::complex<double>;

    int getNumRoots() const;
    bool isShelvingType() const;
    bool isBandType() const;
    void loadPrototypeRoots(Complex* poles, Complex* zeros);
    void transform(Complex* poles, Complex* zeros, double cutoff, double lower, double upper) const;
    void bilinear(Complex* roots, int count) const;
    void buildSections(const Complex* poles, const Complex* zeros, double* b0, double* b1, double* b2, double* a1,
                       double* a2) const;
    double normalizationFrequency(double lowerDigital, double upperDigital) const;
    double sectionTargetGain() const;
    void normalizeSections(double omega, double target, double* b0, double* b1, double* b2, const double* a1,
                           const double* a2) const;

    double sampleRate_ = 44100.0;
    double frequency_ = 1000.0;
    double bandwidth_ = 1.0;
    double lowerEdge_;
    double upperEdge_;
    double gain_ = -12.041199826559248;  // 20·log10(0.25)
    int type_ = kLowpass;
    int order_ = 2;
    CIIRPrototype prototype_;
};
