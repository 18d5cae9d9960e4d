#pragma once

#include <cstdint>

#include "source/engine/filters/CBasicFilter.h"

class SharedRandomGenerator;

// A sample-and-hold rate reducer: the hold rate follows the normalised cutoff (every sample at
// the top, about one in a hundred at the bottom) and the sampling clock jitters randomly with
// the resonance. Its constants assume 44,100 Hz.
//
// All instances of the process draw from one random generator. It is seeded once from the
// process clock when the first instance is built, so the audio thread never waits for the
// seeding; its state is kept in relaxed atomics, so instances on two threads may draw the
// same values but never tear them.
class CRateFilter : public CBasicFilter {
public:
    CRateFilter();

    float process(float in) override;
    void setResonance(float resonance) override;
    void reset() override;
    void updateCoefficients() override;

    // The jitter's generator, shared by every instance of the process and seeded from the
    // process clock at the first instance.
    static SharedRandomGenerator& sharedGenerator();
    // One value 0..1 of the shared generator, which then steps.
    static float drawSharedRandom();

    double getPhaseIncrement() const { return increment_; }
    float getHoldRate() const { return holdRate_; }

private:
    float jitter_ = 0.0f;
    float held_ = 0.0f;
    float holdRate_ = 44100.0f;  // Hz, informative
    float jitterAmount_ = 0.0f;
    float jitterSmoothing_ = 1.0f;
    double phase_ = 2.0;  // at least 1: the next sample is taken
    double increment_ = 1.0;
};
