#pragma once

// Second-order filter of the factory's synthesis at 44.1 kHz (the cookbook forms), retunable
// while it runs: the state stays, so a moving centre does not click.

#include <algorithm>
#include <cmath>

namespace factory {

class Biquad {
public:
    enum Kind { kLowPass, kHighPass, kBandPass };

    Biquad(Kind kind, double hz, double q) : kind_(kind) { tune(hz, q); }

    void tune(double hz, double q)
    {
        constexpr double kRate = 44100.0;
        const double w = 2.0 * 3.14159265358979323846 * std::clamp(hz, 10.0, kRate * 0.45) / kRate;
        const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
        const double a0 = 1.0 + alpha;
        if (kind_ == kLowPass) {
            b0_ = b2_ = (1.0 - c) / 2.0 / a0;
            b1_ = (1.0 - c) / a0;
        } else if (kind_ == kHighPass) {
            b0_ = b2_ = (1.0 + c) / 2.0 / a0;
            b1_ = -(1.0 + c) / a0;
        } else {
            b0_ = alpha / a0;
            b1_ = 0.0;
            b2_ = -alpha / a0;
        }
        a1_ = -2.0 * c / a0;
        a2_ = (1.0 - alpha) / a0;
    }

    double operator()(double x)
    {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    Kind kind_;
    double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace factory
