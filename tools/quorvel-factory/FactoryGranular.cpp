/*
 * Renders a fixed set of three-second mono sounds and saves each as a granular source file. Every
 * sound has a function that returns a buffer of kFrames doubles, mixed from filtered noise,
 * gliding sines or decaying strikes and shaped by the raised-cosine curves swell() and hold(). The
 * writer at the end walks the recipe table, calls each function, converts the result to float,
 * finishes its level and ends, and saves it. The functions share no state: each one that uses
 * noise seeds its own, so the order of the table does not change the sound.
 */
#include "FactoryGranular.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "Biquad.h"
#include "DrumSynthesis.h"
#include "SampleFileSaving.h"
#include "SpectrumShapes.h"
#include "source/files/CGranularFile.h"

namespace factory {

namespace {

constexpr double kRate = 44100.0;
// 132300 frames. hold() follows this length, but several sounds below carry times in seconds that
// assume three seconds, such as the swell from 0.0 to 3.0 in windSweep(), so a new length means
// going through those as well.
constexpr size_t kFrames = size_t(3.0 * kRate);
constexpr double kC4 = 261.6255653005986;
// Band-pass centres are set again every few samples as they move.
constexpr size_t kControlStep = 32;

using Signal = std::vector<double>;

double seconds(size_t n) { return double(n) / kRate; }

// White noise from a fixed seed, -1..1.
class Noise {
public:
    explicit Noise(uint32_t seed) : source_(seed) {}
    // Maps a source value of 0..1 to -1..1. next() and uniform() advance the same stream, so an
    // added or moved call changes every value drawn after it.
    double next() { return 2.0 * source_.next() - 1.0; }
    double uniform() { return source_.next(); }

private:
    SeededNoise source_;
};

// Noise through three vowel formants; vowel(t) moves them (0 = a .. 4 = u).
Signal formantNoise(uint32_t seed, const std::function<double(double t)>& vowel, double q)
{
    Noise noise(seed);
    Biquad bands[3] = {{Biquad::kBandPass, 700.0, q}, {Biquad::kBandPass, 1200.0, q}, {Biquad::kBandPass, 2400.0, q}};
    const double gains[3] = {1.0, 0.6, 0.35};
    Signal out(kFrames);
    for (size_t n = 0; n < kFrames; ++n) {
        // Retuning happens about 1378 times a second (44100 / 32) instead of at every sample.
        // Frame 0 is included, so the centres given to the constructors above are replaced before
        // the first sample is filtered.
        if (n % kControlStep == 0) {
            double formants[3];
            vowelFormants(vowel(seconds(n)), formants);
            for (int k = 0; k < 3; ++k)
                bands[k].tune(formants[k], q);
        }
        // One noise value is drawn per frame and fed to all three bands; a draw per band would
        // give three unrelated noises.
        const double x = noise.next();
        for (int k = 0; k < 3; ++k)
            out[n] += gains[k] * bands[k](x);
    }
    return out;
}

// A sine whose frequency and level follow the given curves (phase kept across changes). The
// curves are called twice a sample: as templates they inline into the loop.
template <typename Hz, typename Level>
void addGliding(Signal& out, const Hz& hz, const Level& level)
{
    // The phase is summed up step by step instead of computed as frequency times time, because
    // with a moving frequency that product would jump and click.
    double phase = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = seconds(n);
        const double f = hz(t);
        // Above 16 kHz the partial is silent but its phase keeps running, so it would come back in
        // step.
        if (f < 16000.0)
            out[n] += level(t) * std::sin(phase);
        phase += 2.0 * kPi * f / kRate;
        // One subtraction is enough, since a frequency below the sample rate advances the phase by
        // less than a full turn.
        if (phase > 2.0 * kPi)
            phase -= 2.0 * kPi;
    }
}

// A decaying sine starting at a frame.
void addStrike(Signal& out, size_t at, double hz, double level, double decay)
{
    if (hz >= 16000.0)
        return;
    // decay is the time in seconds in which the amplitude falls to 1/e. With 0.45 that takes 19845
    // frames.
    const double shrink = std::exp(-1.0 / (decay * kRate));
    const double step = 2.0 * kPi * hz / kRate;
    double amplitude = level;
    // Stops once the strike is inaudible, which from level 1 takes about 13.8 decay times: 0.28 s
    // for a decay of 0.02. An onset at or past the end of the buffer adds nothing.
    for (size_t n = at; n < out.size() && amplitude > 1e-6; ++n) {
        out[n] += amplitude * std::sin(step * double(n - at));
        amplitude *= shrink;
    }
}

// 0 -> 1 -> 0 over the span, a raised cosine.
double swell(double t, double from, double to)
{
    // Also covers an empty span: with from equal to to every t returns here, before the division.
    if (t <= from || t >= to)
        return 0.0;
    return 0.5 - 0.5 * std::cos(2.0 * kPi * (t - from) / (to - from));
}

// Rises over attack seconds and falls over the last release seconds of the source.
double hold(double t, double attack, double release)
{
    // With attack 0.3 and release 0.6 the level rises until 0.3 s, stays at 1 until 2.4 s, is 0.5
    // at 2.7 s and reaches 0 at 3 s. If the two ramps overlap, their product is used.
    const double end = seconds(kFrames);
    const double in = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    const double out = t > end - release ? 0.5 + 0.5 * std::cos(kPi * (t - (end - release)) / release) : 1.0;
    return in * out;
}

// A factor around 1 to multiply a frequency with. A depth of 0.005 swings the pitch by about 9
// cents either way.
double vibrato(double t, double rate, double depth) { return 1.0 + depth * std::sin(2.0 * kPi * rate * t); }

Signal windSweep()
{
    Noise noise(11);
    Biquad low(Biquad::kBandPass, 350.0, 3.0), high(Biquad::kBandPass, 2400.0, 5.0);
    Signal out(kFrames);
    for (size_t n = 0; n < kFrames; ++n) {
        const double t = seconds(n);
        if (n % kControlStep == 0) {
            // The swell is used as an exponent, so the sweep is even in pitch: 350 Hz at the
            // start, 2100 Hz at 1.5 s and back again. The upper band moves an octave either way
            // around 2400 Hz.
            low.tune(350.0 * std::pow(6.0, swell(t, 0.0, 3.0)), 3.0);
            high.tune(2400.0 * std::pow(2.0, std::sin(2.0 * kPi * 0.7 * t)), 5.0);
        }
        const double x = noise.next();
        const double gust = 0.6 + 0.4 * std::sin(2.0 * kPi * 1.3 * t + 1.0);
        out[n] = (low(x) + 0.5 * high(x)) * gust * hold(t, 0.3, 0.6);
    }
    return out;
}

Signal shimmerCloud()
{
    Noise noise(23);
    static const int kRatios[] = {2, 3, 4, 5, 6, 8, 10, 12, 16};
    Signal out(kFrames);
    for (int grain = 0; grain < 48; ++grain) {
        // The remainder keeps the index within the nine ratios even if the draw were exactly 1.
        const double hz = kC4 * kRatios[size_t(noise.uniform() * 9.0) % 9];
        const double length = 0.35 + 0.6 * noise.uniform();
        // Every grain ends by 2.7 s: one of 0.9 s starts before 1.8 s.
        const double start = noise.uniform() * (2.7 - length);
        const double level = 0.3 + 0.7 * noise.uniform();
        addGliding(out, [hz](double) { return hz; }, [=](double t) { return level * swell(t, start, start + length); });
    }
    return out;
}

Signal rainTicks()
{
    Noise noise(37);
    Signal out(kFrames);
    for (int drop = 0; drop < 260; ++drop) {
        // Drops fall in the first 2.6 s. Even the longest decay, 0.008 s, dies away in about 0.11
        // s, so none is cut off by the end of the buffer.
        const size_t at = size_t(noise.uniform() * 2.6 * kRate);
        addStrike(out, at, 1500.0 + 4500.0 * noise.uniform(), 0.2 + 0.8 * noise.uniform(),
                  0.002 + 0.006 * noise.uniform());
    }
    Biquad hiss(Biquad::kBandPass, 5000.0, 0.7);
    for (size_t n = 0; n < kFrames; ++n)
        out[n] += 0.15 * hiss(noise.next()) * hold(seconds(n), 0.2, 0.4);
    return out;
}

Signal breathSwell()
{
    Signal out = formantNoise(41, [](double t) { return 3.0 + 0.6 * std::sin(kPi * t / 3.0); }, 3.5);
    for (size_t n = 0; n < kFrames; ++n) {
        const double t = seconds(n);
        // Two breaths, the first peaking at 0.7 s and the second, softer, at 2.225 s, with silence
        // from 1.35 s to 1.5 s.
        out[n] *= swell(t, 0.05, 1.35) + 0.8 * swell(t, 1.5, 2.95);
    }
    return out;
}

Signal breathyFlute()
{
    Signal out(kFrames);
    // The vibrato deepens from nothing to its full 0.4 % over the first 0.8 s, so the note starts
    // straight.
    const auto pitch = [](double t) { return kC4 * vibrato(t, 5.0, 0.004 * std::min(1.0, t / 0.8)); };
    const double levels[] = {1.0, 0.25, 0.12, 0.05};
    for (int h = 1; h <= 4; ++h)
        addGliding(out, [pitch, h](double t) { return h * pitch(t); },
                   [&levels, h](double t) { return levels[h - 1] * hold(t, 0.09, 0.5); });
    Noise noise(43);
    Biquad breath(Biquad::kBandPass, 2.0 * kC4, 2.0);
    for (size_t n = 0; n < kFrames; ++n) {
        const double t = seconds(n);
        // The breath opens faster than the tone (0.03 s against 0.09 s) and starts at full
        // strength before settling towards 0.4, which puts the noise into the onset.
        out[n] += 0.9 * breath(noise.next()) * (0.4 + 0.6 * std::exp(-t / 0.12)) * hold(t, 0.03, 0.5);
    }
    return out;
}

Signal bowedString()
{
    Signal out(kFrames);
    // The body's resonances over a bowed saw-like source.
    const auto body = [](double hz) {
        const double peaks[3][2] = {{280.0, 1.0}, {1100.0, 0.7}, {2700.0, 0.45}};
        double g = 0.15;
        for (const auto& peak : peaks) {
            // Distance from the peak in units of 30 % of its frequency: a peak has half its height
            // 84 Hz away from 280 Hz.
            const double d = (hz - peak[0]) / (0.3 * peak[0]);
            g += peak[1] / (1.0 + d * d);
        }
        return g;
    };
    const auto pitch = [](double t) { return kC4 * vibrato(t, 5.5, 0.003 * std::min(1.0, t / 0.6)); };
    // Reaches harmonic 45, about 11773 Hz. The body is read at the unmodulated frequency, so
    // vibrato moves the pitch but not the level of a harmonic.
    for (int h = 1; h * kC4 < 12000.0; ++h)
        addGliding(out, [pitch, h](double t) { return h * pitch(t); },
                   [&body, h](double t) { return body(h * kC4) / h * hold(t, 0.18, 0.45); });
    Noise noise(53);
    Biquad rosin(Biquad::kBandPass, 3200.0, 1.5);
    for (size_t n = 0; n < kFrames; ++n)
        out[n] += 0.25 * rosin(noise.next()) * hold(seconds(n), 0.05, 0.45);
    return out;
}

Signal bowedGlass()
{
    Signal out(kFrames);
    // Ratio to C4, level, and delay in seconds. The first two partials lie about 0.84 Hz apart and
    // beat slowly, roughly every 1.2 s.
    const double partials[][3] = {{1.0, 1.0, 0.0}, {1.0032, 0.8, 0.0}, {2.0, 0.22, 0.7}, {3.0, 0.1, 1.5}};
    for (const auto& p : partials)
        addGliding(out, [ratio = p[0]](double) { return ratio * kC4; },
                   [level = p[1], delay = p[2]](double t) { return level * hold(std::max(0.0, t - delay), 0.5, 0.7); });
    return out;
}

// Hits of a modal body at the given onsets, each softer or harder.
Signal strikes(const double* ratios, const double* levels, const double* decays, int modes, const double* onsets,
               const double* strengths, int hits, double base)
{
    Signal out(kFrames);
    for (int hit = 0; hit < hits; ++hit) {
        const size_t at = size_t(onsets[hit] * kRate);
        // Modes above the first are scaled by the strength twice, so softer hits are also duller.
        // At strength 0.5 a first mode of level 1.0 gives 0.5, and a second of 0.6 gives 0.15.
        for (int m = 0; m < modes; ++m)
            addStrike(out, at, ratios[m] * base, levels[m] * strengths[hit] * (m == 0 ? 1.0 : strengths[hit]),
                      decays[m]);
    }
    return out;
}

Signal struckMetal()
{
    const double ratios[] = {1.0, 2.76, 5.40, 8.93, 13.34};
    const double levels[] = {1.0, 0.6, 0.45, 0.3, 0.2};
    const double decays[] = {0.45, 0.3, 0.2, 0.12, 0.08};
    const double onsets[] = {0.0, 0.55, 1.1, 1.5};
    const double strengths[] = {1.0, 0.6, 0.8, 0.5};
    // The counts 5 and 4 are the lengths of the mode and hit arrays, which strikes() cannot check;
    // change them together.
    return strikes(ratios, levels, decays, 5, onsets, strengths, 4, kC4);
}

Signal woodKnocks()
{
    const double ratios[] = {1.0, 3.93, 9.2};
    const double levels[] = {1.0, 0.4, 0.15};
    const double decays[] = {0.14, 0.05, 0.02};
    const double onsets[] = {0.0, 0.25, 0.5, 0.625, 0.75, 1.0, 1.25, 1.375, 1.5, 1.75, 2.0, 2.25};
    const double strengths[] = {1.0, 0.5, 0.8, 0.4, 0.6, 0.9, 0.5, 0.4, 0.8, 0.6, 0.7, 0.5};
    return strikes(ratios, levels, decays, 3, onsets, strengths, 12, kC4);
}

Signal vowelMorph()
{
    Signal out(kFrames);
    // Stays on the first vowel until 0.3 s and arrives at the last at 2.5 s; at 1.4 s it is
    // halfway, at 2.0.
    const auto vowel = [](double t) { return 4.0 * std::clamp((t - 0.3) / 2.2, 0.0, 1.0); };
    const auto pitch = [](double t) { return kC4 * vibrato(t, 5.2, 0.005 * std::min(1.0, t / 0.7)); };
    for (int h = 1; h * kC4 < 9000.0; ++h)
        addGliding(out, [pitch, h](double t) { return h * pitch(t); },
                   [vowel, h](double t) {
                       double formants[3];
                       vowelFormants(vowel(t), formants);
                       const double hz = h * kC4;
                       double level = 0.0;
                       const double gains[3] = {1.0, 0.5, 0.25};
                       for (int k = 0; k < 3; ++k) {
                           // The width grows with the formant: 116 Hz at a formant of 700 Hz. As
                           // the formants move, the harmonics stay in place and only change level.
                           const double d = (hz - formants[k]) / (60.0 + 0.08 * formants[k]);
                           level += gains[k] / (1.0 + d * d);
                       }
                       return level * hold(t, 0.12, 0.4);
                   });
    return out;
}

Signal whisperVowels()
{
    // Runs through the vowels backwards, from 4 to 0 in 2.6 s, and then stays there.
    Signal out = formantNoise(61, [](double t) { return 4.0 - 4.0 * std::clamp(t / 2.6, 0.0, 1.0); }, 6.0);
    for (size_t n = 0; n < kFrames; ++n)
        out[n] *= hold(seconds(n), 0.2, 0.4);
    return out;
}

struct GranularRecipe {
    const char* group;
    const char* name;
    Signal (*render)();
};

// The group becomes a folder and the name a file in it, so a name must be unique within its group.
const GranularRecipe kRecipes[] = {
    {"Textures", "Wind Sweep", windSweep},
    {"Textures", "Shimmer Cloud", shimmerCloud},
    {"Textures", "Rain Ticks", rainTicks},
    {"Breaths", "Breath Swell", breathSwell},
    {"Breaths", "Breathy Flute", breathyFlute},
    {"Bowed", "Bowed String", bowedString},
    {"Bowed", "Bowed Glass", bowedGlass},
    {"Struck", "Struck Metal", struckMetal},
    {"Struck", "Wood Knocks", woodKnocks},
    {"Voices", "Vowel Morph", vowelMorph},
    {"Voices", "Whisper Vowels", whisperVowels},
};

}  // namespace

bool writeFactoryGranular(const std::string& root, std::string& error)
{
    for (const GranularRecipe& recipe : kRecipes) {
        const Signal signal = recipe.render();
        // The sums may exceed 1 here; float holds them until the level is set below.
        std::vector<float> samples(signal.begin(), signal.end());
        // Ends faded to silence (a source is unlooped), free of DC, its peak at -1 dBFS.
        finishDrumSound(samples, -1.0);
        const std::string path = (std::filesystem::path(root) / "granular" / recipe.group /
                                  (std::string(recipe.name) + ".grnlr")).string();
        CGranularFile file(1);
        if (!saveThroughWav(file, samples, path, error))
            return false;
    }
    return true;
}

}  // namespace factory
