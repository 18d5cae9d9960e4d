#pragma once

// Measures and drivers shared by the tests of the effect blocks and their filters.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LibFXTestSupport.h"
#include "libFX/CFXBase.h"

namespace fxblocktest {

using libfxtest::toDb;

struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
};

// Runs a block over the input pair in blocks of at most `blockSize` frames and returns its output.
// The input is handed over as it is: blocks that overwrite their input leave it changed.
inline StereoSignal processInBlocks(libFX::CFXBase& block, StereoSignal& input, size_t blockSize = 512)
{
    StereoSignal out{std::vector<float>(input.left.size()), std::vector<float>(input.right.size())};
    for (size_t start = 0; start < input.left.size(); start += blockSize) {
        const auto frames = static_cast<int32_t>(std::min(blockSize, input.left.size() - start));
        float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* dst[2] = {out.left.data() + start, out.right.data() + start};
        block.process(in, dst, frames, -1.0);
    }
    return out;
}

// Amplitude of the component at `frequency` over [start, start + count), through a Hann window so
// that frequencies which do not fit the window a whole number of times still measure within a
// fraction of a percent; leakage from other components falls off fast with their distance.
inline double amplitudeAt(const std::vector<float>& signal, size_t start, size_t count, double frequency,
                          double sampleRate)
{
    double re = 0.0;
    double im = 0.0;
    double windowSum = 0.0;
    const double w = 2.0 * M_PI * frequency / sampleRate;
    for (size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * (double(i) + 0.5) / double(count));
        const double x = signal[start + i] * window;
        re += x * std::cos(w * double(i));
        im -= x * std::sin(w * double(i));
        windowSum += window;
    }
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

// Everything in [start, start + count) that is not a sine at `frequency` (nor a constant), in dB
// relative to that sine: a least-squares fit of sine, cosine and offset, then the power of what
// is left. Distortion, aliases, images and noise all show up in it.
inline double residualDb(const std::vector<float>& signal, size_t start, size_t count, double frequency,
                         double sampleRate)
{
    // Normal equations of the three basis signals, solved by Cramer's rule.
    double m[3][3] = {};
    double v[3] = {};
    const double w = 2.0 * M_PI * frequency / sampleRate;
    for (size_t i = 0; i < count; ++i) {
        const double basis[3] = {std::sin(w * double(i)), std::cos(w * double(i)), 1.0};
        for (int r = 0; r < 3; ++r) {
            v[r] += basis[r] * signal[start + i];
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
        }
    }
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    double coefficients[3];
    for (int k = 0; k < 3; ++k) {
        double replaced[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                replaced[r][c] = c == k ? v[r] : m[r][c];
        coefficients[k] = det(replaced) / d;
    }
    double rest = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double fit = coefficients[0] * std::sin(w * double(i)) + coefficients[1] * std::cos(w * double(i)) +
                           coefficients[2];
        rest += (signal[start + i] - fit) * (signal[start + i] - fit);
    }
    const double sinePower = (coefficients[0] * coefficients[0] + coefficients[1] * coefficients[1]) / 2.0;
    return 10.0 * std::log10(std::max(rest / double(count), 1e-30) / sinePower);
}

// Largest |a[i] - b[i]| over the common length.
inline float maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::fmax(worst, std::fabs(a[i] - b[i]));
    return worst;
}

}  // namespace fxblocktest
