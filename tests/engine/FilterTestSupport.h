#pragma once

// Helpers of the filter tests: running cascades the way their users do, and measuring gains.

#include <algorithm>
#include <cmath>
#include <vector>

#include "source/engine/filters/CIIRCascade.h"

namespace filtertest {

// Direct form I in double precision through the active sections, in index order.
inline std::vector<double> runDouble(CIIRCascade& cascade, const std::vector<double>& input)
{
    std::vector<double> out(input.size());
    for (size_t n = 0; n < input.size(); ++n) {
        double x = input[n];
        for (int i = 0; i < cascade.getActiveSections(); ++i) {
            const double y = cascade.b0[i] * x + cascade.b1[i] * cascade.x1[i] + cascade.b2[i] * cascade.x2[i] -
                             cascade.a1[i] * cascade.y1[i] - cascade.a2[i] * cascade.y2[i];
            cascade.x2[i] = cascade.x1[i];
            cascade.x1[i] = x;
            cascade.y2[i] = cascade.y1[i];
            cascade.y1[i] = y;
            x = y;
        }
        out[n] = x;
    }
    cascade.cleared = false;
    return out;
}

// The same with the float mirrors and the float state.
inline std::vector<float> runFloat(CIIRCascade& cascade, const std::vector<float>& input)
{
    std::vector<float> out(input.size());
    for (size_t n = 0; n < input.size(); ++n) {
        float x = input[n];
        for (int i = 0; i < cascade.getActiveSections(); ++i) {
            const float y = cascade.b0f[i] * x + cascade.b1f[i] * cascade.x1f[i] + cascade.b2f[i] * cascade.x2f[i] -
                            cascade.a1f[i] * cascade.y1f[i] - cascade.a2f[i] * cascade.y2f[i];
            cascade.x2f[i] = cascade.x1f[i];
            cascade.x1f[i] = x;
            cascade.y2f[i] = cascade.y1f[i];
            cascade.y1f[i] = y;
            x = y;
        }
        out[n] = x;
    }
    cascade.cleared = false;
    return out;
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
