#pragma once

// The spectra and shapes the factory tables and shapes are drawn from.

#include <cstdint>

#include "FrameSynthesis.h"

namespace factory {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Classic waves, by their known series.
Spectrum sawSpectrum(int harmonics = kMaxHarmonic);
Spectrum squareSpectrum(int harmonics = kMaxHarmonic);
Spectrum triangleSpectrum();
Spectrum sineSpectrum(int harmonic = 1);
// Harmonic k scaled by exp(-k / brightness): a softened edge.
Spectrum softened(const Spectrum& spectrum, double brightness);
// (1 - x) a + x b, harmonic by harmonic.
Spectrum blend(const Spectrum& a, const Spectrum& b, double x);

// A pulse of the given width (0..1) and a triangle whose peak sits at the given position.
double pulseShape(double phase, double width);
double skewedTriangleShape(double phase, double peak);
// A saw restarted every cycle after ratio cycles of its own (hard sync).
double syncedSawShape(double phase, double ratio);
double syncedSineShape(double phase, double ratio);
// Phase modulation: a carrier at an integer ratio, modulated at another, by index.
double phaseModulatedShape(double phase, int carrier, int modulator, double index);

// Harmonics of a voice at fundamental f0 (Hz) through three formants (Hz), each about bandwidth
// wide.
Spectrum formantSpectrum(double f0, const double formants[3], double bandwidth);
// The five vowels' first three formants, a to u, interpolated at v (0..4).
void vowelFormants(double v, double out[3]);

// Partials at base * ratio (rounded to harmonics), each fading with its ratio as t grows.
Spectrum partialSpectrum(int base, const double* ratios, const double* levels, int count, double t, double decay);
// Seeded random phases over amplitudes that follow tilt (k^-tilt), harmonics first..last.
Spectrum noiseSpectrum(uint32_t seed, int first, int last, double tilt);

}  // namespace factory
