#include "ShaperCurves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pack {

namespace {

struct Knot {
    double x;
    double y;
};

// Knots over 0..1 (odd curves) or -1..1 (the one curve that is not odd). Between knots the
// curve is a monotone cubic, so it never overshoots a knot: each listed peak is the curve's
// largest value and a curve that touches 0 never changes sign.
const std::vector<Knot> kKnots[kShaperCurveCount] = {
    // S-PEAK: almost nothing up to half level, then a steep rise to full scale.
    {{0.0, 0.0}, {0.2, 0.0015}, {0.5, 0.002}, {0.75, 0.25}, {1.0, 0.996}},
    // DEVIL1: an early peak, a dip and a second rise.
    {{0.0, 0.0}, {0.15, 0.308}, {0.35, 0.09}, {0.5, 0.128}, {0.8, 0.27}, {1.0, 0.239}},
    // DEVIL2: a sharp early peak, then a low plateau.
    {{0.0, 0.0}, {0.09, 0.567}, {0.25, 0.06}, {0.5, 0.103}, {0.75, 0.17}, {1.0, 0.122}},
    // ROUNDED: close to a straight line with rounded shoulders.
    {{0.0, 0.0}, {0.25, 0.22}, {0.5, 0.501}, {0.75, 0.8}, {1.0, 1.0}},
    // MODE-M: two humps falling to silence at full scale.
    {{0.0, 0.0}, {0.1, 0.174}, {0.22, 0.07}, {0.35, 0.16}, {0.5, 0.102}, {0.75, 0.04}, {1.0, 0.002}},
    // TUB: fast saturation, flat from 0.94.
    {{0.0, 0.0}, {0.2, 0.55}, {0.5, 0.884}, {0.94, 1.0}, {1.0, 1.0}},
    // XTREM: positive and negative halves of different shapes.
    {{-1.0, -0.061},
     {-0.5, -0.14},
     {-0.05, -0.297},
     {0.0, 0.0},
     {0.31, 0.268},
     {0.5, 0.218},
     {1.0, 0.112}},
    // SMOOTH: a monotone soft saturation.
    {{0.0, 0.0}, {0.1, 0.42}, {0.25, 0.72}, {0.5, 0.912}, {1.0, 1.0}},
    // ZERO-X1: an early peak decaying to zero.
    {{0.0, 0.0}, {0.09, 0.188}, {0.3, 0.06}, {0.5, 0.023}, {1.0, 0.0}},
    // ZERO-X2: a full-scale peak at 0.2 folding back to zero.
    {{0.0, 0.0}, {0.2, 0.996}, {0.5, 0.24}, {0.8, 0.05}, {1.0, 0.001}},
};

// Fritsch-Carlson slopes: zero at a local extremum, otherwise limited so the piece is monotone.
double monotoneCubic(const std::vector<Knot>& k, double x)
{
    const size_t n = k.size();
    x = std::clamp(x, k.front().x, k.back().x);
    size_t i = 0;
    while (i + 2 < n && x > k[i + 1].x)
        ++i;
    auto secant = [&](size_t j) { return (k[j + 1].y - k[j].y) / (k[j + 1].x - k[j].x); };
    auto slope = [&](size_t j) {
        if (j == 0)
            return secant(0);
        if (j == n - 1)
            return secant(n - 2);
        const double a = secant(j - 1), b = secant(j);
        if (a * b <= 0.0)
            return 0.0;
        return 2.0 / (1.0 / a + 1.0 / b);  // the harmonic mean stays within 2x each secant
    };
    const double h = k[i + 1].x - k[i].x;
    const double t = (x - k[i].x) / h;
    const double s = secant(i);
    // Each slope is 0 or of the piece's sign and at most twice its secant: the piece is monotone.
    const double m0 = s == 0.0 ? 0.0 : slope(i);
    const double m1 = s == 0.0 ? 0.0 : slope(i + 1);
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * k[i].y + (t3 - 2 * t2 + t) * h * m0 + (-2 * t3 + 3 * t2) * k[i + 1].y +
           (t3 - t2) * h * m1;
}

}  // namespace

double shaperCurveValue(int32_t table, double x)
{
    if (table < 0 || table >= kShaperCurveCount)
        return 0.0;
    const std::vector<Knot>& knots = kKnots[table];
    if (knots.front().x < 0.0)
        return monotoneCubic(knots, x);
    return x < 0.0 ? -monotoneCubic(knots, -x) : monotoneCubic(knots, x);
}

std::vector<float> makeShaperCurve(int32_t table)
{
    std::vector<float> curve(kShaperCurvePoints);
    for (int32_t i = 0; i < kShaperCurvePoints; ++i)
        curve[size_t(i)] = static_cast<float>(shaperCurveValue(table, double(i - 8192) / 8191.0));
    return curve;
}

}  // namespace pack
