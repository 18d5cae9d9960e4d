#pragma once

// Helpers of the filter tests: running cascades the way their users do, and measuring gains.

#include <algorithm>
#include <cmath>
#include <vector>

#include "source/engine/filters/CIIRCascade.h"

namespace filtertest {

// Direct form I through the active sections in index order, on one precision's arrays.
template <typename T>
std::vector<T> runSections(int sections, const T* b0, const T* b1, const T* b2, const T* a1, const T* a2, T* x1,
                           T* x2, T* y1, T* y2, const std::vector<T>& input)
{
    std::vector<T> out(input.size());
    for (size_t n = 0; n < input.size(); ++n) {
        T x = input[n];
        for (int i = 0; i < sections; ++i) {
            const T y = b0[i] * x + b1[i] * x1[i] + b2[i] * x2[i] - a1[i] * y1[i] - a2[i] * y2[i];
            x2[i] = x1[i];
            x1[i] = x;
            y2[i] = y1[i];
            y1[i] = y;
            x = y;
        }
        out[n] = x;
    }
    return out;
}

// In double precision, as the crossovers' users run them.
inline std::vector<double> runDouble(CIIRCascade& c, const std::vector<double>& input)
{
    c.cleared = false;
    return runSections(c.getActiveSections(), c.b0, c.b1, c.b2, c.a1, c.a2, c.x1, c.x2, c.y1, c.y2, input);
}

// With the float mirrors and the float state.
inline std::vector<float> runFloat(CIIRCascade& c, const std::vector<float>& input)
{
    c.cleared = false;
    return runSections(c.getActiveSections(), c.b0f, c.b1f, c.b2f, c.a1f, c.a2f, c.x1f, c.x2f, c.y1f, c.y2f, input);
}

inline std::vector<double> sineDouble(double frequency, double sampleRate, size_t frames)
{
    std::vector<double> out(frames);
    for (size_t n = 0; n < frames; ++n)
        out[n] = std::sin(2.0 * M_PI * frequency * double(n) / sampleRate);
    return out;
}

template <typename T>
double rmsFrom(const std::vector<T>& signal, size_t first)
{
    double sum = 0.0;
    for (size_t n = first; n < signal.size(); ++n)
        sum += double(signal[n]) * double(signal[n]);
    return std::sqrt(sum / double(signal.size() - first));
}

// Samples in the largest whole number of periods that fits into about 16384 samples; RMS over
// whole periods is exact up to the half sample of rounding (below 0.01 %).
inline size_t wholePeriods(double frequency, double sampleRate)
{
    const double period = sampleRate / frequency;
    const double periods = std::max(1.0, std::floor(16384.0 / period));
    return size_t(std::lround(periods * period));
}

// Steady-state gain for a sine, in double precision: 8192 samples let the transient die away
// before the measured part.
inline double measuredGain(CIIRCascade& cascade, double frequency, double sampleRate)
{
    cascade.reset();
    const size_t settle = 8192;
    const std::vector<double> input = sineDouble(frequency, sampleRate, settle + wholePeriods(frequency, sampleRate));
    const std::vector<double> output = runDouble(cascade, input);
    return rmsFrom(output, settle) / rmsFrom(input, settle);
}

// The same through the float mirrors.
inline double measuredGainFloat(CIIRCascade& cascade, double frequency, double sampleRate)
{
    cascade.reset();
    const size_t settle = 8192;
    const std::vector<double> wide = sineDouble(frequency, sampleRate, settle + wholePeriods(frequency, sampleRate));
    const std::vector<float> input(wide.begin(), wide.end());
    const std::vector<float> output = runFloat(cascade, input);
    return rmsFrom(output, settle) / rmsFrom(input, settle);
}

inline double designedGain(const CIIRCascade& cascade, double frequency, double sampleRate)
{
    double gain = 0.0;
    cascade.getMagnitudeResponse(&frequency, sampleRate, &gain, 1, false, false);
    return gain;
}

inline double toDecibels(double gain) { return 20.0 * std::log10(gain); }

}  // namespace filtertest

namespace filtertest {

// The bands of a crossover as its users form them: low through cascades 0 and 1, high as the
// all-pass branch minus low.
struct Bands {
    std::vector<double> low;
    std::vector<double> high;
    std::vector<double> allpass;
};

template <typename Crossover>
Bands splitBands(Crossover& crossover, const std::vector<double>& input)
{
    Bands bands;
    bands.low = runDouble(crossover.getCascade(1), runDouble(crossover.getCascade(0), input));
    bands.allpass = runDouble(crossover.getCascade(2), input);
    bands.high.resize(input.size());
    for (size_t n = 0; n < input.size(); ++n)
        bands.high[n] = bands.allpass[n] - bands.low[n];
    return bands;
}

}  // namespace filtertest
