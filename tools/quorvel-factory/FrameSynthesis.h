#pragma once

// Single-cycle frames built from their spectrum: harmonics 1..kMaxHarmonic only, so a frame is
// band-limited by construction whatever shape it was drawn from, with no DC and a peak of 1.

#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

namespace factory {

constexpr int kWaveSize = 2048;
// An octave of headroom below the frame's own Nyquist (harmonic 1024): the engine plays a table
// an octave down at its base note.
constexpr int kMaxHarmonic = 512;

// Complex amplitudes of harmonics 0..kMaxHarmonic; bin 0 stays 0.
using Spectrum = std::vector<std::complex<double>>;

Spectrum emptySpectrum();
// A harmonic of the given amplitude and phase (radians, of a sine); ignored outside the range.
void addHarmonic(Spectrum& spectrum, int harmonic, double amplitude, double phase = 0.0);
// Samples a cycle is drawn at: fine enough that what folds back from above the sampled band is
// below the 16-bit floor of a stored frame for every shape the factory draws.
constexpr int kShapeSize = kWaveSize * 8;
// The spectrum of one cycle given as kShapeSize samples, cut above kMaxHarmonic.
Spectrum spectrumOfCycle(const std::vector<float>& cycle);
// The spectrum of a periodic shape given over one cycle (phase 0..1), sampled finely and then cut
// above kMaxHarmonic. A template, so that the shape inlines into the sampling loop.
template <typename Shape>
Spectrum spectrumOfShape(const Shape& shape)
{
    std::vector<float> cycle(kShapeSize);
    for (int n = 0; n < kShapeSize; ++n)
        cycle[size_t(n)] = float(shape(double(n) / kShapeSize));
    return spectrumOfCycle(cycle);
}
// The spectrum's frame, kWaveSize samples with its peak scaled to 1 (silence stays silent).
std::vector<float> renderFrame(const Spectrum& spectrum);
// A frame straight from a shape.
std::vector<float> frameOfShape(const std::function<double(double phase)>& shape);

// A small seeded generator, so that "random" spectra give the same bytes on every build.
class SeededNoise {
public:
    explicit SeededNoise(uint32_t seed) : state_(seed ? seed : 1u) {}
    // Uniform in [0, 1).
    double next();

private:
    uint32_t state_;
};

}  // namespace factory
