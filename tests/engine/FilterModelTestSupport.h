#pragma once

// Helpers of the filter-model tests: programming a model as the filter bank does, rendering
// through it and measuring its steady-state gain, and the analogue prototypes that the
// zero-delay-feedback models map onto through the bilinear transform.

#include <cmath>
#include <complex>
#include <vector>

#include "source/engine/filters/CBasicFilter.h"
#include "support/TestSupport.h"

namespace filtermodeltest {

constexpr double kRate = 44100.0;

// The fields the bank writes before asking for coefficients.
inline void program(CBasicFilter& filter, float cutoffHz, float resonance, int32_t mode, float drive = 0.0f,
                    float normalizedCutoff = 0.0f)
{
    filter.setMode(mode);
    filter.cutoff = cutoffHz;
    filter.resonance = resonance;
    filter.drive = drive;
    filter.normalizedCutoff = normalizedCutoff;
    filter.updateCoefficients();
    filter.reset();
}

inline std::vector<float> render(CBasicFilter& filter, const std::vector<float>& input)
{
    std::vector<float> out(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = filter.process(input[i]);
    return out;
}

// Output RMS over input RMS for a sine, after 8192 settling samples, over whole periods.
inline double sineGain(CBasicFilter& filter, double hz, float amplitude = 0.25f)
{
    filter.reset();
    const size_t settle = 8192;
    const double period = kRate / hz;
    const size_t measured = size_t(std::lround(std::max(1.0, std::floor(8192.0 / period)) * period));
    const std::vector<float> input = testsupport::sine(hz, kRate, settle + measured, amplitude);
    const std::vector<float> output = render(filter, input);
    return testsupport::rms(output, settle) / testsupport::rms(input, settle);
}

inline double toDecibels(double gain) { return 20.0 * std::log10(gain); }

// Amplitude of the sinusoid at hz in samples [from, from + count), through a four-term
// Blackman-Harris window: components more than four bins (4 fs / count) away leak less than
// -92 dB into the measurement.
inline double toneAmplitude(const std::vector<float>& x, double hz, size_t from, size_t count)
{
    std::complex<double> sum = 0.0;
    double weights = 0.0;
    const double w = 2.0 * M_PI * hz / kRate;
    for (size_t n = 0; n < count; ++n) {
        const double t = 2.0 * M_PI * double(n) / double(count - 1);
        const double window =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2.0 * t) - 0.01168 * std::cos(3.0 * t);
        sum += window * double(x[from + n]) * std::polar(1.0, -w * double(n));
        weights += window;
    }
    return 2.0 * std::abs(sum) / weights;
}

// |H| at hz of a finite impulse response h, as the DFT of the whole response.
inline double impulseResponseGain(const std::vector<float>& h, double hz)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * M_PI * hz / kRate;
    for (size_t n = 0; n < h.size(); ++n)
        sum += double(h[n]) * std::polar(1.0, -w * double(n));
    return std::abs(sum);
}

// The analogue frequency s = j * Omega that a bilinear-transformed model with corner cutoffHz
// shows at hz: Omega = tan(pi hz / fs) / tan(pi cutoff / fs).
inline std::complex<double> prewarpedS(double hz, double cutoffHz)
{
    return {0.0, std::tan(M_PI * hz / kRate) / std::tan(M_PI * cutoffHz / kRate)};
}

}  // namespace filtermodeltest
