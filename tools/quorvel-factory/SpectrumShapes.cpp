/*
 * Supplies harmonic spectra and single-cycle waveforms as functions without shared state. The
 * spectra start from emptySpectrum, are filled through addHarmonic and are indexed by harmonic
 * number, with index 0 left out. The shape functions instead return one sample for a phase counted
 * in cycles.
 */
#include "SpectrumShapes.h"

#include <algorithm>
#include <cmath>

namespace factory {

namespace {

// Also brings negative phases into 0..1: -0.25 becomes 0.75.
double wrap(double phase) { return phase - std::floor(phase); }

}  // namespace

Spectrum sawSpectrum(int harmonics)
{
    Spectrum spectrum = emptySpectrum();
    // Even harmonics are turned by half a cycle, which alternates the signs of the series: 1,
    // -1/2, 1/3.
    for (int k = 1; k <= std::min(harmonics, kMaxHarmonic); ++k)
        addHarmonic(spectrum, k, 1.0 / k, (k % 2) ? 0.0 : kPi);
    return spectrum;
}

Spectrum squareSpectrum(int harmonics)
{
    Spectrum spectrum = emptySpectrum();
    for (int k = 1; k <= std::min(harmonics, kMaxHarmonic); k += 2)
        addHarmonic(spectrum, k, 1.0 / k);
    return spectrum;
}

Spectrum triangleSpectrum()
{
    Spectrum spectrum = emptySpectrum();
    // Odd harmonics fall with the square and flip every other time: 1, then 1/9 turned by pi, then
    // 1/25.
    for (int k = 1; k <= kMaxHarmonic; k += 2)
        addHarmonic(spectrum, k, 1.0 / (double(k) * k), ((k / 2) % 2) ? kPi : 0.0);
    return spectrum;
}

Spectrum sineSpectrum(int harmonic)
{
    Spectrum spectrum = emptySpectrum();
    addHarmonic(spectrum, harmonic, 1.0);
    return spectrum;
}

Spectrum softened(const Spectrum& spectrum, double brightness)
{
    Spectrum out = spectrum;
    // With brightness 8, harmonic 8 drops to about 0.37. The lower limit prevents a division by
    // zero.
    for (size_t k = 1; k < out.size(); ++k)
        out[k] *= std::exp(-double(k) / std::max(brightness, 1e-3));
    return out;
}

Spectrum blend(const Spectrum& a, const Spectrum& b, double x)
{
    Spectrum out = emptySpectrum();
    for (size_t k = 1; k < out.size(); ++k)
        out[k] = (1.0 - x) * a[k] + x * b[k];
    return out;
}

double pulseShape(double phase, double width) { return wrap(phase) < width ? 1.0 : -1.0; }

double skewedTriangleShape(double phase, double peak)
{
    const double p = wrap(phase);
    // Keeps both slopes' divisors above zero. With the peak at 0.25, the value is 0 at phase
    // 0.125, 1 at 0.25 and 0 again at 0.625.
    const double top = std::clamp(peak, 1e-3, 1.0 - 1e-3);
    return p < top ? -1.0 + 2.0 * p / top : 1.0 - 2.0 * (p - top) / (1.0 - top);
}

// With ratio 1.5, phase 0.9 gives 1.35, which wraps to 0.35 and yields -0.3.
double syncedSawShape(double phase, double ratio) { return 2.0 * wrap(wrap(phase) * ratio) - 1.0; }

double syncedSineShape(double phase, double ratio) { return std::sin(kTwoPi * wrap(phase) * ratio); }

double phaseModulatedShape(double phase, int carrier, int modulator, double index)
{
    // Needs no wrap, since whole-number ratios repeat every cycle.
    return std::sin(kTwoPi * carrier * phase + index * std::sin(kTwoPi * modulator * phase));
}

Spectrum formantSpectrum(double f0, const double formants[3], double bandwidth)
{
    static const double kFormantLevels[3] = {1.0, 0.5, 0.25};
    Spectrum spectrum = emptySpectrum();
    for (int k = 1; k <= kMaxHarmonic; ++k) {
        const double f = k * f0;
        double level = 0.0;
        for (int n = 0; n < 3; ++n) {
            // A harmonic one bandwidth from a formant gets about 0.61 of its level; bandwidth must
            // not be zero.
            const double d = (f - formants[n]) / bandwidth;
            level += kFormantLevels[n] * std::exp(-0.5 * d * d);
        }
        // The glottal source falls with frequency.
        addHarmonic(spectrum, k, level / std::sqrt(double(k)));
    }
    return spectrum;
}

void vowelFormants(double v, double out[3])
{
    static const double kVowels[5][3] = {
        {730, 1090, 2440},  // a
        {530, 1840, 2480},  // e
        {270, 2290, 3010},  // i
        {570, 840, 2410},   // o
        {300, 870, 2240},   // u
    };
    const double x = std::clamp(v, 0.0, 4.0);
    // Stops at 3 so that low + 1 stays in the table; v = 4 gives f = 1, exactly the last row. v =
    // 1.5 gives 400, 2065 and 2745 Hz.
    const int low = std::min(int(x), 3);
    const double f = x - low;
    for (int n = 0; n < 3; ++n)
        out[n] = (1.0 - f) * kVowels[low][n] + f * kVowels[low + 1][n];
}

Spectrum partialSpectrum(int base, const double* ratios, const double* levels, int count, double t, double decay)
{
    Spectrum spectrum = emptySpectrum();
    for (int n = 0; n < count; ++n) {
        // Base 4 with ratio 2.76 gives 11.04, so harmonic 11.
        const int harmonic = int(std::lround(base * ratios[n]));
        addHarmonic(spectrum, harmonic, levels[n] * std::exp(-decay * t * ratios[n]), 0.7 * n);
    }
    return spectrum;
}

Spectrum noiseSpectrum(uint32_t seed, int first, int last, double tilt)
{
    SeededNoise noise(seed);
    Spectrum spectrum = emptySpectrum();
    for (int k = std::max(first, 1); k <= std::min(last, kMaxHarmonic); ++k) {
        // Each harmonic draws its level first and its phase second; changing that order, or first,
        // changes the spectrum a seed gives.
        const double level = (0.5 + noise.next()) * std::pow(double(k), -tilt);
        addHarmonic(spectrum, k, level, kTwoPi * noise.next());
    }
    return spectrum;
}

}  // namespace factory
