/*
 * Computes morphing wavetables of 64 frames from functions that map a position t to a spectrum.
 * The recipe list is built once; writeFactoryWavetables then runs each function at t = n / 63,
 * renders the spectrum to 2048 samples and stores the frames in order. Frames are made
 * independently, so smooth motion depends on a recipe changing gradually with t and, where it
 * draws random numbers, on reusing one seed. renderFrame scales each frame to a peak of 1, so a
 * change of overall level along t is lost, while a change of balance between harmonics stays.
 */
#include "FactoryWavetables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "SpectrumShapes.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/wavetable_data_t.h"

namespace factory {

namespace {

// Frame index of t, for generators that draw a fresh random frame per position.
uint32_t frameSeed(uint32_t base, double t) { return base * 7919u + uint32_t(std::lround(t * (kTableFrames - 1))); }

// Exponential sweep from a to b.
double sweep(double a, double b, double t) { return a * std::pow(b / a, t); }

// Keeps the lambda's own type down to the sampling loop, which calls it 16384 times per frame, so
// that those calls can be inlined. Only the outer call, once per frame, goes through
// std::function.
template <typename Shape>
Spectrum shaped(const Shape& shape)
{
    return spectrumOfShape(shape);
}

// Additive sine partial moving through harmonics, crossfading between neighbours.
Spectrum movingPartial(double position)
{
    // Position 3.25 puts 0.75 on harmonic 3 and 0.25 on harmonic 4. Positions have to be 1 or
    // more, as addHarmonic drops harmonic 0 and with it the lower share.
    Spectrum spectrum = emptySpectrum();
    const int low = int(std::floor(position));
    const double f = position - low;
    addHarmonic(spectrum, low, 1.0 - f);
    addHarmonic(spectrum, low + 1, f);
    return spectrum;
}

Spectrum drawbars(const double levels[9])
{
    // The entries are used as harmonic numbers and are not in rising order: the second level
    // drives harmonic 3 and the third harmonic 2.
    static const int kFeet[9] = {1, 3, 2, 4, 6, 8, 10, 12, 16};
    Spectrum spectrum = emptySpectrum();
    for (int n = 0; n < 9; ++n)
        addHarmonic(spectrum, kFeet[n], levels[n]);
    return spectrum;
}

// Each ratio table has a level table of the same length, and the calls below pass that length by
// hand: 12, 6, 7 and 5. A new partial needs an entry in both tables and a new count.
const double kChurchRatios[] = {0.5, 1.0, 1.2, 1.5, 2.0, 2.5, 2.67, 3.0, 4.0, 5.33, 6.67, 8.0};
const double kChurchLevels[] = {0.6, 1.0, 0.7, 0.5, 0.6, 0.35, 0.3, 0.25, 0.2, 0.15, 0.1, 0.08};
const double kBarRatios[] = {1.0, 2.76, 5.40, 8.93, 13.34, 18.64};
const double kBarLevels[] = {1.0, 0.6, 0.4, 0.25, 0.15, 0.1};
const double kTubeRatios[] = {1.0, 2.0, 3.01, 4.17, 5.43, 6.8, 8.21};
const double kTubeLevels[] = {0.4, 1.0, 0.8, 0.6, 0.4, 0.3, 0.2};
const double kGlassRatios[] = {1.0, 2.32, 4.25, 6.63, 9.38};
const double kGlassLevels[] = {1.0, 0.5, 0.35, 0.2, 0.12};

std::vector<WavetableRecipe> buildRecipes()
{
    std::vector<WavetableRecipe> r;
    const auto add = [&r](const char* family, const char* name, std::function<Spectrum(double)> frame) {
        r.push_back({family, name, std::move(frame)});
    };

    const char* basic = "Basic Morphs";
    add(basic, "Sine to Triangle", [](double t) { return blend(sineSpectrum(), triangleSpectrum(), t); });
    add(basic, "Triangle to Saw", [](double t) { return blend(triangleSpectrum(), sawSpectrum(), t); });
    add(basic, "Saw to Square", [](double t) { return blend(sawSpectrum(), squareSpectrum(), t); });
    // Equal steps of t multiply the number passed: 1 at frame 0, 8 at frame 21, 64 at frame 42,
    // 512 at the end. Rounding keeps a pow result just under a whole number from losing one.
    add(basic, "Harmonic Build", [](double t) { return sawSpectrum(int(std::lround(sweep(1, kMaxHarmonic, t)))); });
    add(basic, "Soft to Hard Saw", [](double t) { return softened(sawSpectrum(), sweep(1.5, 400, t)); });
    add(basic, "Round Square", [](double t) {
        const double drive = sweep(1, 60, t);
        return shaped([drive](double p) { return std::tanh(drive * std::sin(kTwoPi * p)); });
    });

    const char* pulse = "Pulse Width";
    add(pulse, "PWM 50 to 5", [](double t) {
        const double w = 0.5 - 0.45 * t;
        return shaped([w](double p) { return pulseShape(p, w); });
    });
    add(pulse, "PWM Full Sweep", [](double t) {
        const double w = 0.03 + 0.94 * t;
        return shaped([w](double p) { return pulseShape(p, w); });
    });
    add(pulse, "Soft PWM", [](double t) {
        const double w = 0.5 - 0.4 * t;
        return softened(shaped([w](double p) { return pulseShape(p, w); }), 24);
    });
    add(pulse, "Double Pulse", [](double t) {
        const double w = 0.25 - 0.2 * t;
        // The second pulse is read at phases up to 2, so pulseShape has to accept phases past 1.
        return shaped([w](double p) { return 0.5 * (pulseShape(p, w) + pulseShape(2 * p, w)); });
    });
    add(pulse, "Triangle Skew", [](double t) {
        const double peak = 0.5 - 0.49 * t;
        return shaped([peak](double p) { return skewedTriangleShape(p, peak); });
    });
    add(pulse, "Trapezoid Width", [](double t) {
        const double edge = 1.0 + 30.0 * t;
        return shaped([edge](double p) { return std::clamp(edge * skewedTriangleShape(p + 0.25, 0.5), -1.0, 1.0); });
    });

    const char* sync = "Sync Sweeps";
    add(sync, "Saw Sync", [](double t) {
        const double ratio = sweep(1, 8, t);
        return shaped([ratio](double p) { return syncedSawShape(p, ratio); });
    });
    add(sync, "Saw Sync Wide", [](double t) {
        const double ratio = sweep(1, 16, t);
        return shaped([ratio](double p) { return syncedSawShape(p, ratio); });
    });
    add(sync, "Sine Sync", [](double t) {
        const double ratio = sweep(1, 8, t);
        return shaped([ratio](double p) { return syncedSineShape(p, ratio); });
    });
    add(sync, "Square Sync", [](double t) {
        const double ratio = sweep(1, 6, t);
        // The phase runs ratio times as fast but is sampled only for p from 0 to 1, so the restart
        // comes from the end of the cycle: ratio 2.5 gives two and a half periods, then starts
        // over.
        return shaped([ratio](double p) { return pulseShape(p * ratio, 0.5); });
    });
    add(sync, "Windowed Sync", [](double t) {
        const double ratio = sweep(1, 10, t);
        return shaped([ratio](double p) { return (1.0 - p) * syncedSineShape(p, ratio); });
    });
    add(sync, "Triangle Sync", [](double t) {
        const double ratio = sweep(1, 8, t);
        return shaped([ratio](double p) { return skewedTriangleShape(p * ratio, 0.5); });
    });

    const char* formant = "Formant Vowels";
    add(formant, "A E I O U", [](double t) {
        double f[3];
        vowelFormants(4.0 * t, f);
        return formantSpectrum(110, f, 90);
    });
    add(formant, "A to O", [](double t) {
        double f[3];
        // Vowel positions count A, E, I, O, U from 0 to 4, so the way to O at 3 also passes E and
        // I.
        vowelFormants(3.0 * t, f);
        return formantSpectrum(130, f, 100);
    });
    add(formant, "E to I", [](double t) {
        double f[3];
        vowelFormants(1.0 + t, f);
        return formantSpectrum(150, f, 110);
    });
    add(formant, "Low Choir", [](double t) {
        double f[3];
        vowelFormants(4.0 - 4.0 * t, f);
        return formantSpectrum(82, f, 70);
    });
    add(formant, "Formant Sweep", [](double t) {
        const double centre = sweep(200, 4000, t);
        const double f[3] = {centre, centre * 1.9, centre * 3.1};
        return formantSpectrum(110, f, 120);
    });
    add(formant, "Whisper Vowels", [](double t) {
        double f[3];
        vowelFormants(4.0 * t, f);
        Spectrum spectrum = formantSpectrum(55, f, 120);
        // Each harmonic keeps its magnitude, and with it the formants, but gets a random phase.
        // The seed changes with the frame, starting at 11 * 7919 = 87109.
        SeededNoise noise(frameSeed(11, t));
        for (size_t k = 1; k < spectrum.size(); ++k)
            spectrum[k] = std::polar(std::abs(spectrum[k]), kTwoPi * noise.next());
        return spectrum;
    });

    const char* harmonic = "Harmonic Series";
    add(harmonic, "Odd Build", [](double t) {
        Spectrum spectrum = emptySpectrum();
        // The number of partials faded in so far. At t = 0.5 it is 8.5: n = 0 to 7 are full and n
        // = 8, harmonic 17, enters at half of its 1/9, so partials fade in across frames instead
        // of popping.
        const double count = 1.0 + 15.0 * t;
        for (int n = 0; n < 16; ++n)
            addHarmonic(spectrum, 2 * n + 1, std::clamp(count - n, 0.0, 1.0) / (n + 1));
        return spectrum;
    });
    add(harmonic, "Even Build", [](double t) {
        Spectrum spectrum = sineSpectrum();
        // Starts at 0, which leaves the sine alone in the first frame; the + 1 below lets n = 1
        // rise as soon as count does.
        const double count = 15.0 * t;
        for (int n = 1; n <= 15; ++n)
            addHarmonic(spectrum, 2 * n, std::clamp(count - n + 1, 0.0, 1.0) / (n + 1));
        return spectrum;
    });
    add(harmonic, "Partial Sweep", [](double t) { return movingPartial(sweep(1, 32, t)); });
    add(harmonic, "Resonant Peak", [](double t) {
        Spectrum spectrum = sawSpectrum();
        const double centre = sweep(2, 120, t);
        for (size_t k = 1; k < spectrum.size(); ++k) {
            // Distance from the peak, in widths that grow with the centre: 1.3 harmonics at centre
            // 2, 19 at 120. The gain is 4.3 on the peak and falls to 0.3 far from it.
            const double d = (double(k) - centre) / (0.15 * centre + 1.0);
            spectrum[k] *= 0.3 + 4.0 * std::exp(-0.5 * d * d);
        }
        return spectrum;
    });
    add(harmonic, "Tilt Sweep", [](double t) {
        Spectrum spectrum = emptySpectrum();
        const double tilt = 2.5 - 2.2 * t;
        for (int k = 1; k <= kMaxHarmonic; ++k)
            addHarmonic(spectrum, k, std::pow(double(k), -tilt));
        return spectrum;
    });
    add(harmonic, "Drawbars", [](double t) {
        const double a[9] = {1, 0.8, 1, 0.6, 0.3, 0.5, 0.2, 0.1, 0.1};
        const double b[9] = {0.8, 0.2, 1, 1, 0.8, 1, 0.6, 0.7, 0.8};
        double levels[9];
        for (int n = 0; n < 9; ++n)
            levels[n] = (1.0 - t) * a[n] + t * b[n];
        return drawbars(levels);
    });

    const char* fm = "FM and Ring";
    add(fm, "FM 1 to 1", [](double t) {
        const double index = 8.0 * t;
        return shaped([index](double p) { return phaseModulatedShape(p, 1, 1, index); });
    });
    add(fm, "FM 1 to 2", [](double t) {
        const double index = 6.0 * t;
        return shaped([index](double p) { return phaseModulatedShape(p, 1, 2, index); });
    });
    add(fm, "FM 1 to 3", [](double t) {
        const double index = 6.0 * t;
        return shaped([index](double p) { return phaseModulatedShape(p, 1, 3, index); });
    });
    add(fm, "FM 2 to 5", [](double t) {
        const double index = 5.0 * t;
        return shaped([index](double p) { return phaseModulatedShape(p, 2, 5, index); });
    });
    add(fm, "Ring Sweep", [](double t) {
        const double n = sweep(1, 16, t);
        return shaped([n](double p) {
            // Only whole multiples repeat with the cycle, so a fractional n is made by crossfading
            // two of them: 2.5 is half of 2 and half of 3.
            const int low = int(n);
            const double f = n - low;
            const double carrier = (1.0 - f) * std::sin(kTwoPi * low * p) + f * std::sin(kTwoPi * (low + 1) * p);
            return std::sin(kTwoPi * p) * carrier;
        });
    });
    add(fm, "Ring Fifths", [](double t) {
        const double mix = t;
        return shaped([mix](double p) {
            // A product of sines yields the difference and the sum of their multiples: 2 and 3
            // give harmonics 1 and 5, while 4 and 7 give 3 and 11.
            return std::sin(kTwoPi * 2 * p) * std::sin(kTwoPi * 3 * p) * (1.0 - mix) +
                   mix * std::sin(kTwoPi * 4 * p) * std::sin(kTwoPi * 7 * p);
        });
    });

    const char* bell = "Bells and Metal";
    add(bell, "Church Bell", [](double t) { return partialSpectrum(8, kChurchRatios, kChurchLevels, 12, t, 1.5); });
    add(bell, "Struck Bar", [](double t) { return partialSpectrum(6, kBarRatios, kBarLevels, 6, t, 1.2); });
    add(bell, "Tubular", [](double t) { return partialSpectrum(10, kTubeRatios, kTubeLevels, 7, t, 1.0); });
    add(bell, "Glass", [](double t) { return partialSpectrum(12, kGlassRatios, kGlassLevels, 5, t, 2.0); });
    add(bell, "Gong", [](double t) {
        Spectrum spectrum = emptySpectrum();
        // The fixed seed gives each frame the same 40 draws, harmonics 4 to 203 with their phases.
        // Only the level depends on t: by the last frame harmonic 100 has dropped to about 5
        // percent, harmonic 4 to 89.
        SeededNoise noise(29);
        for (int n = 0; n < 40; ++n) {
            const int k = 4 + int(noise.next() * 200);
            const double level = std::exp(-double(k) / 60.0) * std::exp(-3.0 * t * k / 100.0);
            addHarmonic(spectrum, k, level, kTwoPi * noise.next());
        }
        return spectrum;
    });
    add(bell, "Metal Plate", [](double t) {
        Spectrum spectrum = emptySpectrum();
        SeededNoise noise(31);
        // Grows from 6 to 66. As the seed is fixed, a later frame repeats the partials of the
        // earlier ones and adds more.
        const int count = 6 + int(60 * t);
        for (int n = 0; n < count; ++n) {
            const int k = 2 + int(noise.next() * 300);
            addHarmonic(spectrum, k, 0.3 + noise.next(), kTwoPi * noise.next());
        }
        return spectrum;
    });

    const char* noise = "Noise Spectra";
    // The seed depends on the frame, so neighbouring frames are separate draws. This table uses
    // seeds 7919 to 7982 and the next starts at 15838, so the two share none.
    add(noise, "White Frames", [](double t) { return noiseSpectrum(frameSeed(1, t), 1, kMaxHarmonic, 0.0); });
    add(noise, "Pink Frames", [](double t) { return noiseSpectrum(frameSeed(2, t), 1, kMaxHarmonic, 0.5); });
    add(noise, "Band Sweep", [](double t) {
        const int centre = int(sweep(4, 400, t));
        return noiseSpectrum(frameSeed(3, t), centre - centre / 3, centre + centre / 3, 0.0);
    });
    add(noise, "Comb Noise", [](double t) {
        Spectrum spectrum = noiseSpectrum(frameSeed(4, t), 1, kMaxHarmonic, 0.7);
        // Harmonics one above a multiple of the spacing stay: spacing 2 keeps 1, 3, 5, and spacing
        // 8, reached only in the last frame, keeps 1, 9, 17. Spacing 1 would keep none, since k %
        // 1 is 0.
        const int spacing = 2 + int(6 * t);
        for (size_t k = 1; k < spectrum.size(); ++k)
            if (k % size_t(spacing) != 1)
                spectrum[k] *= 0.05;
        return spectrum;
    });
    add(noise, "Breath", [](double t) {
        Spectrum spectrum = noiseSpectrum(frameSeed(5, t), 1, kMaxHarmonic, 1.0);
        addHarmonic(spectrum, 1, 2.0 * (1.0 - t));
        return spectrum;
    });
    add(noise, "Digital Dust", [](double t) {
        Spectrum spectrum = emptySpectrum();
        SeededNoise dust(frameSeed(6, t));
        for (int n = 0; n < 24; ++n)
            addHarmonic(spectrum, 1 + int(dust.next() * kMaxHarmonic), dust.next(), kTwoPi * dust.next());
        return spectrum;
    });
    return r;
}

}  // namespace

const std::vector<WavetableRecipe>& factoryWavetableRecipes()
{
    static const std::vector<WavetableRecipe> recipes = buildRecipes();
    return recipes;
}

bool writeFactoryWavetables(const std::string& root, std::string& error)
{
    for (const WavetableRecipe& recipe : factoryWavetableRecipes()) {
        const std::filesystem::path folder = std::filesystem::path(root) / "wavetables" / recipe.family;
        std::error_code failed;
        std::filesystem::create_directories(folder, failed);
        wavetable_data_t table;
        table.waveSize = kWaveSize;
        table.numWaves = kTableFrames;
        table.transpose = -12;
        table.numSamples = uint32_t(kWaveSize * kTableFrames);
        table.data = new float[table.numSamples];
        for (int n = 0; n < kTableFrames; ++n) {
            // Dividing by 63 makes the last frame land on t = 1. renderFrame returns 2048 samples
            // for any spectrum, so each copy fills exactly one slot of the table.
            const std::vector<float> frame = renderFrame(recipe.frame(double(n) / (kTableFrames - 1)));
            std::copy(frame.begin(), frame.end(), table.data + size_t(n) * kWaveSize);
        }
        const std::string path = (folder / (std::string(recipe.name) + ".table")).string();
        if (!writeQrvlWavetable(table, path.c_str())) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace factory
