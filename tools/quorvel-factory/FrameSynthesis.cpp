/*
 * Converts between sampled cycles and harmonic spectra, and draws repeatable pseudo-random
 * numbers. Shapes are analysed at 16384 samples but frames are rendered at 2048, so the cut to 512
 * harmonics happens in the spectrum, before the shorter frame is made.
 */
#include "FrameSynthesis.h"

#include <algorithm>
#include <cmath>

#include "source/engine/wavetable/CRealFFT.h"

namespace factory {

Spectrum emptySpectrum() { return Spectrum(kMaxHarmonic + 1); }

void addHarmonic(Spectrum& spectrum, int harmonic, double amplitude, double phase)
{
    // NaN is unequal to itself, so the last test drops it; one NaN bin would otherwise spread
    // through the whole frame.
    if (harmonic < 1 || harmonic > kMaxHarmonic || !(amplitude == amplitude))
        return;
    spectrum[size_t(harmonic)] += std::polar(amplitude, phase);
}

Spectrum spectrumOfCycle(const std::vector<float>& cycle)
{
    static CRealFFT transform(kShapeSize);
    std::vector<float> bins(kShapeSize + 2);
    transform.forward(cycle.data(), bins.data());
    Spectrum spectrum = emptySpectrum();
    // The forward transform halves a harmonic's amplitude; the inverse below does not double it.
    for (int k = 1; k <= kMaxHarmonic; ++k)
        spectrum[size_t(k)] = {2.0 * bins[size_t(2 * k)], 2.0 * bins[size_t(2 * k + 1)]};
    return spectrum;
}

std::vector<float> renderFrame(const Spectrum& spectrum)
{
    static CRealFFT transform(kWaveSize);
    std::vector<float> bins(kWaveSize + 2, 0.0f);
    for (int k = 1; k <= kMaxHarmonic && k < int(spectrum.size()); ++k) {
        bins[size_t(2 * k)] = float(0.5 * spectrum[size_t(k)].real());
        bins[size_t(2 * k + 1)] = float(0.5 * spectrum[size_t(k)].imag());
    }
    std::vector<float> frame(kWaveSize);
    transform.inverse(bins.data(), frame.data());
    float peak = 0.0f;
    for (float sample : frame)
        peak = std::max(peak, std::fabs(sample));
    // A nearly silent frame is zeroed, as scaling it would magnify rounding noise or divide by 0.
    if (peak > 1e-9f)
        for (float& sample : frame)
            sample /= peak;
    else
        std::fill(frame.begin(), frame.end(), 0.0f);
    return frame;
}

std::vector<float> frameOfShape(const std::function<double(double phase)>& shape)
{
    return renderFrame(spectrumOfShape(shape));
}

// The state must not be 0, since shifts and xors would keep it there; the constructor turns seed 0
// into 1.
double SeededNoise::next()
{
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return double(state_) / 4294967296.0;
}

}  // namespace factory
