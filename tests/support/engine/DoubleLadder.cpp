#include "support/engine/DoubleLadder.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace enginetest {

DoubleLadder::DoubleLadder(double sampleRate, double cutoffHz, float resonance, int32_t mode)
{
    const double g = std::tan(M_PI * cutoffHz / sampleRate);
    G_ = g / (1.0 + g);
    const double b = 1.0 / (1.0 + g);
    const double weights[4] = {G_ * G_ * G_ * b, G_ * G_ * b, G_ * b, b};
    std::copy(std::begin(weights), std::end(weights), weights_);
    k_ = double((resonance - 1.0f) * 4.0f / 9.0f);
    normaliser_ = 1.0 / (k_ * G_ * G_ * G_ * G_ + 1.0);
    static constexpr double kRows[][5] = {{1, 0, 0, 0, 0}, {0, 0, 0, 0, 1}, {1, -4, 6, -4, 1},
                                          {0, 2, -2, 0, 0}, {1, -8, 24, -32, 16}};
    const int32_t row = mode == 3 ? 1 : mode == 7 ? 2 : mode == 8 ? 3 : mode == 23 ? 4 : 0;
    std::copy(std::begin(kRows[row]), std::end(kRows[row]), mix_);
}

double DoubleLadder::process(double x)
{
    double estimate = 0.0;
    for (int32_t i = 0; i < 4; ++i)
        estimate += weights_[i] * z_[i];
    double stage[5] = {(x - k_ * estimate) * normaliser_};
    for (int32_t i = 0; i < 4; ++i) {
        const double w = (stage[i] - z_[i]) * G_;
        stage[i + 1] = z_[i] + w;
        z_[i] = stage[i + 1] + w;
    }
    double y = 0.0;
    for (int32_t i = 0; i < 5; ++i)
        y += mix_[i] * stage[i];
    return y;
}

}  // namespace enginetest
