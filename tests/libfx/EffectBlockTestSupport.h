#pragma once

// Measures and drivers shared by the tests of the effect blocks and their filters.

#include <cmath>
#include <cstddef>
#include <vector>

namespace fxblocktest {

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

inline double toDb(double gain) { return 20.0 * std::log10(gain); }

// Largest |a[i] - b[i]| over the common length.
inline float maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::fmax(worst, std::fabs(a[i] - b[i]));
    return worst;
}

}  // namespace fxblocktest
