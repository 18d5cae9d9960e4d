#pragma once

#include "source/engine/filters/CIIRCascade.h"

// A Linkwitz-Riley crossover: one Butterworth low-pass held twice and the all-pass with its
// denominator. Users run the sections in their own loops: low = input through cascades 0
// and 1, high = input through cascade 2 minus low, so low + high is the all-pass.
//
// Retuning changes only coefficients, never the running state, so it is safe while audio
// runs; no allocation after construction.
class CCrossoverBank {
public:
    enum { kLowpass = 0, kLowpassAgain = 1, kAllpass = 2, kNumCascades };

    explicit CCrossoverBank(int maxOrder);

    CCrossoverBank(const CCrossoverBank&) = delete;
    CCrossoverBank& operator=(const CCrossoverBank&) = delete;

    // Ignored unless positive and different from the current rate.
    void setSampleRate(double rate);
    // Crossover frequency in Hz; the design keeps it below Nyquist.
    void setFrequency(double frequency);
    // Each band falls by 12 dB per octave per Butterworth order; slopes that give no order
    // within 1..maxOrder keep the order (the crossover still redesigns).
    void setSlope(int decibelsPerOctave);
    void reset();

    CIIRCascade& getCascade(int index) { return *cascades_[index]; }
    const CIIRCascade& getCascade(int index) const { return *cascades_[index]; }

    double getSampleRate() const { return sampleRate_; }
    double getFrequency() const { return frequency_; }
    int getOrder() const { return order_; }
    int getMaxOrder() const { return maxOrder_; }

private:
    static int capacityFor(int maxOrder);
    void redesign();

    CIIRCascade lowpass_;
    CIIRCascade lowpassAgain_;
    CIIRCascade allpass_;
    CIIRCascade* const cascades_[kNumCascades] = {&lowpass_, &lowpassAgain_, &allpass_};
    double sampleRate_ = 44100.0;
    double frequency_ = 1000.0;
    int order_;
    int maxOrder_;
};
