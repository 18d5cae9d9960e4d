#pragma once

// The ladder filter's equations in double precision, written out as the model defines them: the
// feedback estimate from the four states, the compensated input, four trapezoidal stages and
// the mode's mix of the input and the stage outputs. Apart from the test bodies, so that the
// sanitizer build optimizes its per-sample loop.

#include <cstdint>

namespace enginetest {

class DoubleLadder {
public:
    DoubleLadder(double sampleRate, double cutoffHz, float resonance, int32_t mode);
    double process(double x);

private:
    double G_, k_, normaliser_, weights_[4], mix_[5], z_[4] = {};
};

}  // namespace enginetest
