#include "source/engine/dsp/AtanShaping.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

// The cubic table is computed by the compiler, so it is the same constant data in every build
// and no initialisation order matters. Rows:
// - exponents 0 to 100 (magnitudes below 2^-26): (0, 1, 1, 1), which returns the input to
//   within float rounding;
// - exponent 127 (1 <= a < 2): the fixed row below;
// - exponents 200 to 255 (2^73 and up, infinity, NaN): pi/2 alone;
// - every other exponent: the least-squares cubic through atan at 32 Chebyshev nodes of the
//   octave. Chebyshev nodes weight the ends of the octave, which keeps the largest error near
//   the minimax one (below 4e-4 in the worst octave, 2 <= a < 4); a plain uniform fit
//   reaches 7e-4 there.

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFirstFittedExponent = 101;
constexpr int kFixedExponent = 127;
constexpr int kFirstFlatExponent = 200;
constexpr int kFitNodes = 32;
constexpr AtanCubicRow kTinyRow = {0.0f, 1.0f, 1.0f, 1.0f};
constexpr AtanCubicRow kUnitOctaveRow = {0.00171578978f, 1.12720323f, -0.399798244f, 0.0562774427f};
constexpr AtanCubicRow kFlatRow = {1.57079637f, 0.0f, 0.0f, 0.0f};

// Taylor series, for |x| <= tan(pi/12) where 30 terms reach double precision.
constexpr double atanSeries(double x)
{
    const double x2 = x * x;
    double power = x;
    double sum = 0.0;
    for (int n = 0; n < 30; ++n) {
        const double term = power / double(2 * n + 1);
        sum += (n % 2 == 0) ? term : -term;
        power *= x2;
    }
    return sum;
}

constexpr double constantAtan(double x)
{
    constexpr double kTan15 = 0.26794919243112270;  // tan(pi/12)
    constexpr double kSqrt3 = 1.7320508075688772;
    if (x < 0.0)
        return -constantAtan(-x);
    if (x > 1.0)
        return kPi / 2.0 - constantAtan(1.0 / x);
    if (x > kTan15)
        return kPi / 6.0 + atanSeries((x * kSqrt3 - 1.0) / (x + kSqrt3));
    return atanSeries(x);
}

// For 0 <= x <= pi.
constexpr double constantCos(double x)
{
    if (x > kPi / 2.0)
        return -constantCos(kPi - x);
    const double x2 = x * x;
    double term = 1.0;
    double sum = 0.0;
    for (int n = 0; n < 20; ++n) {
        sum += term;
        term *= -x2 / double((2 * n + 1) * (2 * n + 2));
    }
    return sum;
}

constexpr double powerOfTwo(int exponent)
{
    double v = 1.0;
    for (int i = 0; i < exponent; ++i)
        v *= 2.0;
    for (int i = 0; i > exponent; --i)
        v *= 0.5;
    return v;
}

constexpr double magnitude(double v) { return v < 0.0 ? -v : v; }

// Solves the 4x4 system m e = v by elimination with partial pivoting.
constexpr std::array<double, 4> solve(std::array<std::array<double, 4>, 4> m, std::array<double, 4> v)
{
    for (int i = 0; i < 4; ++i) {
        int pivot = i;
        for (int r = i + 1; r < 4; ++r)
            if (magnitude(m[r][i]) > magnitude(m[pivot][i]))
                pivot = r;
        std::swap(m[i], m[pivot]);
        std::swap(v[i], v[pivot]);
        for (int r = i + 1; r < 4; ++r) {
            const double f = m[r][i] / m[i][i];
            for (int k = i; k < 4; ++k)
                m[r][k] -= f * m[i][k];
            v[r] -= f * v[i];
        }
    }
    std::array<double, 4> e{};
    for (int i = 3; i >= 0; --i) {
        double s = v[i];
        for (int k = i + 1; k < 4; ++k)
            s -= m[i][k] * e[k];
        e[i] = s / m[i][i];
    }
    return e;
}

// Fits p(w) = e0 + e1 w + e2 w^2 + e3 w^3 to atan over the octave A..2A with w = 2a/A - 3 in
// -1..1, then expands it into powers of a. Coefficients too small for a normal float are 0,
// so that the audio path never multiplies by a denormal.
constexpr AtanCubicRow fitOctave(int biasedExponent)
{
    const double octave = powerOfTwo(biasedExponent - 127);
    std::array<std::array<double, 4>, 4> normal{};
    std::array<double, 4> right{};
    for (int j = 0; j < kFitNodes; ++j) {
        const double w = constantCos(kPi * (double(j) + 0.5) / double(kFitNodes));
        const double f = constantAtan(octave * (w + 3.0) / 2.0);
        const double basis[4] = {1.0, w, w * w, w * w * w};
        for (int r = 0; r < 4; ++r) {
            right[r] += basis[r] * f;
            for (int c = 0; c < 4; ++c)
                normal[r][c] += basis[r] * basis[c];
        }
    }
    const std::array<double, 4> e = solve(normal, right);
    // (alpha a + beta)^m with alpha = 2/A, beta = -3, expanded by the binomial theorem.
    const double alpha = 2.0 / octave;
    constexpr double beta = -3.0;
    constexpr double binomial[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
    AtanCubicRow row{};
    for (int k = 0; k < 4; ++k) {
        double c = 0.0;
        for (int m = k; m < 4; ++m) {
            double term = e[m] * binomial[m][k];
            for (int i = 0; i < k; ++i)
                term *= alpha;
            for (int i = 0; i < m - k; ++i)
                term *= beta;
            c += term;
        }
        row[k] = magnitude(c) < double(std::numeric_limits<float>::min()) ? 0.0f : float(c);
    }
    return row;
}

constexpr std::array<AtanCubicRow, 256> makeAtanCubicTable()
{
    std::array<AtanCubicRow, 256> table{};
    for (int e = 0; e < 256; ++e) {
        if (e < kFirstFittedExponent)
            table[e] = kTinyRow;
        else if (e == kFixedExponent)
            table[e] = kUnitOctaveRow;
        else if (e >= kFirstFlatExponent)
            table[e] = kFlatRow;
        else
            table[e] = fitOctave(e);
    }
    return table;
}

constexpr float kSeriesEdge = 0.744011521f;

}  // namespace

constexpr std::array<AtanCubicRow, 256> kAtanCubicTable = makeAtanCubicTable();

float atanSeriesClip(float x)
{
    if (x < -1.0f)
        return -kSeriesEdge;
    if (x > 1.0f)
        return kSeriesEdge;
    const double xd = x;
    const double a = double(x * x);
    const double x7 = xd * a * a * a;
    float sum = x;
    sum = float(double(sum) - xd * a / 3.0);
    sum = float(double(sum) + xd * a * a / 5.0);
    sum = float(double(sum) - x7 / 7.0);
    sum = float(double(sum) + x7 * a / 9.0);
    sum = float(double(sum) - x7 * a * a / 11.0);
    return sum;
}

float fastAtan(float x)
{
    const uint32_t exponent = (std::bit_cast<uint32_t>(x) >> 23) & 0xFFu;
    const AtanCubicRow& c = kAtanCubicTable[exponent];
    // Infinity (and NaN) would meet the zero coefficients of the flat rows as 0 x inf.
    const float a = std::fmin(std::fabs(x), std::numeric_limits<float>::max());
    const float y = ((c[3] * a + c[2]) * a + c[1]) * a + c[0];
    return std::copysign(y, x);
}
