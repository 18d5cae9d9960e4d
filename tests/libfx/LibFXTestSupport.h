#pragma once

// Measures shared by the DSP block tests.

#include <cmath>
#include <cstddef>
#include <vector>

namespace libfxtest {

// Amplitude of the component at `frequency` over samples [start, start + count): a single DFT
// bin. Exact for a steady sinusoid when the window holds whole cycles of it.
inline double toneAmplitude(const std::vector<float>& signal, size_t start, size_t count, double frequency,
                            double sampleRate)
{
    double re = 0.0;
    double im = 0.0;
    const double w = 2.0 * M_PI * frequency / sampleRate;
    for (size_t i = 0; i < count; ++i) {
        const double x = signal[start + i];
        re += x * std::cos(w * double(start + i));
        im -= x * std::sin(w * double(start + i));
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(count);
}

inline double toDb(double gain)
{
    return 20.0 * std::log10(gain);
}

}  // namespace libfxtest
