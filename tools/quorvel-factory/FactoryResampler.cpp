#include "FactoryResampler.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>

#include "SampleFileSaving.h"
#include "SpectrumShapes.h"
#include "source/files/CResamplerFile.h"

namespace factory {

namespace {

constexpr double kSourceHz = 44100.0 / kResamplerPeriod;
// Harmonics of the source up to about 11 kHz.
constexpr int kHarmonics = 150;

// The sound: its spectrum at time t (0 first period .. 1 last) and its level there.
struct ResamplerRecipe {
    const char* group;
    const char* name;
    std::function<Spectrum(double t)> spectrum;
    std::function<double(double t)> level;
};

double sweep(double a, double b, double t) { return a * std::pow(b / a, t); }

// Every harmonic weighted by weight(k).
Spectrum weighted(const std::function<double(int k)>& weight, double phaseStep = 0.0)
{
    Spectrum spectrum = emptySpectrum();
    for (int k = 1; k <= kMaxHarmonic; ++k)
        addHarmonic(spectrum, k, weight(k), phaseStep * k);
    return spectrum;
}

Spectrum pluckedDecay(double t)
{
    // The pluck position shapes the harmonics; high ones die first.
    return weighted([t](int k) { return std::fabs(std::sin(kPi * k * 0.17)) / k * std::exp(-t * 0.35 * (k - 1)); });
}

Spectrum brassSwell(double t)
{
    const double brightness = 2.0 + 38.0 * std::sin(kPi * std::min(1.0, 1.3 * t)) + 6.0 * t;
    return softened(sawSpectrum(), brightness);
}

Spectrum resonantSweep(double t)
{
    const double cutoff = sweep(1.5, 160.0, t);
    constexpr double kResonance = 6.0;
    return weighted([cutoff](int k) {
        const double x = k / cutoff;
        const double response = 1.0 / std::sqrt((1.0 - x * x) * (1.0 - x * x) + x * x / (kResonance * kResonance));
        return response / k;
    });
}

Spectrum vowelWalk(double t)
{
    double formants[3];
    vowelFormants(4.0 * t, formants);
    return formantSpectrum(kSourceHz, formants, 90.0);
}

Spectrum breathChoir(double t)
{
    double formants[3];
    vowelFormants(0.5 + 2.5 * t, formants);
    Spectrum voice = formantSpectrum(kSourceHz, formants, 110.0);
    // Several voices slightly apart: each harmonic's phases wander slowly, and more so later.
    SeededNoise noise(4100u);
    for (int k = 1; k <= kMaxHarmonic; ++k) {
        const double drift = 2.0 * kPi * (noise.next() + (0.5 + 2.0 * noise.next()) * t * t);
        voice[size_t(k)] *= 0.6 + 0.4 * std::cos(drift);
    }
    return voice;
}

Spectrum driftingSaws(double t)
{
    // Seven saws a few cents apart, frozen into one cycle: each harmonic's phases drift apart
    // through the file, so the sum rises and falls as a chorus does.
    static const double kDetune[7] = {-0.11, -0.07, -0.03, 0.0, 0.035, 0.075, 0.1};
    Spectrum spectrum = emptySpectrum();
    for (int k = 1; k <= kMaxHarmonic; ++k)
        for (double detune : kDetune)
            addHarmonic(spectrum, k, 1.0 / (7.0 * k), 2.0 * kPi * detune * k * t * 1.5);
    return spectrum;
}

Spectrum fmFall(double t)
{
    const double index = 3.5 * (1.0 - t) + 0.5;
    return spectrumOfShape([index](double p) { return phaseModulatedShape(p, 1, 3, index); });
}

Spectrum drawbarWalk(double t)
{
    // The organ's drawbars pulled out one after the other, each over a ninth of the file.
    static const int kFeet[9] = {1, 2, 3, 4, 6, 8, 10, 12, 16};
    Spectrum spectrum = emptySpectrum();
    for (int bar = 0; bar < 9; ++bar) {
        const double pulled = std::clamp(t * 9.0 - bar + 0.5, 0.0, 1.0);
        addHarmonic(spectrum, kFeet[bar], 0.5 - 0.5 * std::cos(kPi * pulled));
    }
    return spectrum;
}

Spectrum narrowingPulse(double t)
{
    const double width = 0.5 - 0.42 * t;
    return softened(spectrumOfShape([width](double p) { return pulseShape(p, width); }), 60.0);
}

std::vector<ResamplerRecipe> recipes()
{
    const auto steady = [](double) { return 1.0; };
    return {
        {"Instruments", "Plucked Decay", pluckedDecay, [](double t) { return sweep(1.0, 0.3, t); }},
        {"Instruments", "Brass Swell", brassSwell, [](double t) { return 0.55 + 0.45 * std::sin(kPi * std::min(1.0, 1.3 * t)); }},
        {"Voices", "Vowel Walk", vowelWalk, steady},
        {"Voices", "Breath Choir", breathChoir, steady},
        {"Synths", "Resonant Sweep", resonantSweep, steady},
        {"Synths", "Drifting Saws", driftingSaws, steady},
        {"Synths", "FM Fall", fmFall, steady},
        {"Instruments", "Drawbar Walk", drawbarWalk, steady},
        {"Synths", "Narrowing Pulse", narrowingPulse, steady},
    };
}

// A spectrum scaled to an RMS of one, harmonics above kHarmonics dropped.
Spectrum unitLevel(Spectrum spectrum)
{
    double energy = 0.0;
    for (int k = 1; k <= kMaxHarmonic; ++k) {
        if (k > kHarmonics)
            spectrum[size_t(k)] = 0.0;
        energy += 0.5 * std::norm(spectrum[size_t(k)]);
    }
    if (energy > 0.0)
        for (auto& bin : spectrum)
            bin /= std::sqrt(energy);
    return spectrum;
}

// Period by period, each harmonic's amplitude glides from the period's spectrum to the next
// one's; the harmonics are whole multiples of the period, so every period joins the next.
std::vector<double> renderSource(const ResamplerRecipe& recipe)
{
    std::vector<Spectrum> spectra;
    for (int p = 0; p <= kResamplerPeriods; ++p) {
        const double t = std::min(1.0, double(p) / double(kResamplerPeriods - 1));
        Spectrum spectrum = unitLevel(recipe.spectrum(t));
        for (auto& bin : spectrum)
            bin *= recipe.level(t);
        spectra.push_back(std::move(spectrum));
    }
    std::vector<double> out(size_t(kResamplerPeriods) * kResamplerPeriod, 0.0);
    for (int k = 1; k <= kHarmonics; ++k) {
        const std::complex<double> step = std::polar(1.0, 2.0 * kPi * k / kResamplerPeriod);
        for (int p = 0; p < kResamplerPeriods; ++p) {
            const std::complex<double> from = spectra[size_t(p)][size_t(k)], to = spectra[size_t(p) + 1][size_t(k)];
            if (std::abs(from) + std::abs(to) < 1e-9)
                continue;
            // On the products' parts, with the same operations in the same order: only the
            // imaginary part is kept, and std::complex cost seconds in the sanitizer build.
            double rotorRe = 1.0, rotorIm = 0.0;
            double* period = out.data() + size_t(p) * kResamplerPeriod;
            for (int n = 0; n < kResamplerPeriod; ++n) {
                const double x = double(n) / kResamplerPeriod;
                const double re = (1.0 - x) * from.real() + x * to.real();
                const double im = (1.0 - x) * from.imag() + x * to.imag();
                // A sine's amplitude and phase as the bin holds them (the imaginary part).
                period[n] += re * rotorIm + im * rotorRe;
                const double nextRe = rotorRe * step.real() - rotorIm * step.imag();
                rotorIm = rotorRe * step.imag() + rotorIm * step.real();
                rotorRe = nextRe;
            }
        }
    }
    return out;
}

}  // namespace

bool writeFactoryResampler(const std::string& root, std::string& error)
{
    const double ceiling = std::pow(10.0, -1.0 / 20.0);
    for (const ResamplerRecipe& recipe : recipes()) {
        const std::vector<double> source = renderSource(recipe);
        double peak = 0.0;
        for (double x : source)
            peak = std::max(peak, std::fabs(x));
        std::vector<float> samples(source.size());
        for (size_t n = 0; n < source.size(); ++n)
            samples[n] = float(source[n] * ceiling / std::max(peak, 1e-9));
        const std::string path = (std::filesystem::path(root) / "resampler" / recipe.group /
                                  (std::string(recipe.name) + ".rsmpl")).string();
        CResamplerFile file(1);
        // Wave position then reaches every period of the file through the default window.
        file.numWaves = kResamplerPeriods;
        file.waveSize = kWaveSize;
        file.transpose = -12;
        if (!saveThroughWav(file, samples, path, error))
            return false;
    }
    return true;
}

}  // namespace factory
