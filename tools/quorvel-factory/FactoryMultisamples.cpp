#include "FactoryMultisamples.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>

#include "SpectrumShapes.h"
#include "source/files/CMultiSample.h"

namespace factory {

namespace {

namespace fs = std::filesystem;

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr int kLowestRoot = 24;  // C1
constexpr int kHighestRoot = 96;  // C7
constexpr int kZoneStep = 4;
constexpr double kHighestPartial = 16000.0;

// One sine component: frequency as a ratio of the fundamental, level, and decay time constant
// in seconds (0: it sustains).
struct Partial {
    double ratio;
    double level;
    double decay;
};

struct InstrumentRecipe {
    const char* group;
    const char* name;
    bool sustains;
    bool velocityLayers;  // the sound changes with velocity: two layers
    double attack;        // seconds
    // Partials of a note at fundamental f0 and velocity 0..1.
    std::function<std::vector<Partial>(double f0, double velocity)> partials;
    double fmIndex = 0.0;   // > 0: a 1:1 FM piano instead of the partials
};

double keyFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// Plucked string by its modes: harmonics weighted by the pluck position, upper ones dying faster.
std::vector<Partial> plucked(double f0, double velocity, double position, double slope, double decay, double damping)
{
    std::vector<Partial> partials;
    for (int h = 1; h * f0 < kHighestPartial && h <= 40; ++h) {
        const double brightness = std::pow(velocity, 0.08 * (h - 1));
        const double level = std::fabs(std::sin(kPi * h * position)) / std::pow(h, slope) * brightness;
        partials.push_back({double(h), level, decay / (1.0 + damping * (h - 1))});
    }
    return partials;
}

std::vector<Partial> modal(const std::vector<double>& ratios, const std::vector<double>& levels,
                           const std::vector<double>& decays, double f0, double velocity)
{
    std::vector<Partial> partials;
    for (size_t k = 0; k < ratios.size(); ++k)
        if (ratios[k] * f0 < kHighestPartial)
            partials.push_back({ratios[k], levels[k] * (k == 0 ? 1.0 : 0.4 + 0.6 * velocity), decays[k]});
    return partials;
}

std::vector<Partial> harmonics(double f0, const std::function<double(int h, double hz)>& level)
{
    std::vector<Partial> partials;
    for (int h = 1; h * f0 < kHighestPartial && h <= 64; ++h)
        partials.push_back({double(h), level(h, h * f0), 0.0});
    return partials;
}

// Level of a harmonic at hz under three vowel formants.
double vowelLevel(double vowel, double hz)
{
    double formants[3];
    vowelFormants(vowel, formants);
    double level = 0.0;
    const double gains[3] = {1.0, 0.5, 0.25};
    for (int k = 0; k < 3; ++k) {
        const double d = (hz - formants[k]) / (60.0 + 0.08 * formants[k]);
        level += gains[k] / (1.0 + d * d);
    }
    return level;
}

std::vector<InstrumentRecipe> recipes()
{
    return {
        {"Keys", "Tine Piano", false, true, 0.002, [](double f0, double v) {
             return modal({1.0, 2.0, 3.0, 4.0, 7.1}, {1.0, 0.35 * v, 0.12 * v, 0.06, 0.25 * v * v}, {1.0, 0.6, 0.4, 0.3, 0.07}, f0, v);
         }},
        {"Keys", "FM Piano", false, true, 0.002, nullptr, 2.5},
        {"Bells", "Glass Bell", false, false, 0.001, [](double f0, double v) {
             return modal({1.0, 2.76, 5.40, 8.93, 13.34}, {1.0, 0.5, 0.35, 0.2, 0.1}, {1.2, 0.8, 0.5, 0.3, 0.2}, f0, v);
         }},
        {"Bells", "Tubular Bell", false, false, 0.001, [](double f0, double v) {
             return modal({1.0, 2.0, 3.01, 4.17, 5.43, 6.8}, {1.0, 0.7, 0.5, 0.35, 0.25, 0.15}, {1.2, 0.9, 0.6, 0.45, 0.3, 0.2}, f0, v);
         }},
        {"Mallets", "Marimba", false, true, 0.001, [](double f0, double v) {
             return modal({1.0, 3.93, 9.2}, {1.0, 0.35 * v, 0.12 * v}, {0.45, 0.12, 0.04}, f0, v);
         }},
        {"Mallets", "Vibraphone", false, false, 0.001, [](double f0, double v) {
             return modal({1.0, 4.0, 10.0}, {1.0, 0.3, 0.08}, {1.2, 0.5, 0.15}, f0, v);
         }},
        {"Plucked", "Plucked String", false, true, 0.001, [](double f0, double v) { return plucked(f0, v, 0.18, 1.1, 1.0, 0.15); }},
        {"Plucked", "Harp", false, false, 0.001, [](double f0, double v) { return plucked(f0, v, 0.3, 1.5, 1.2, 0.1); }},
        {"Basses", "Pluck Bass", false, true, 0.001, [](double f0, double v) { return plucked(f0, v, 0.12, 1.0, 0.8, 0.3); }},
        {"Basses", "Synth Bass", true, false, 0.004, [](double f0, double) {
             return harmonics(f0, [](int h, double hz) { return (h % 2 ? 1.0 : 0.3) / h / (1.0 + std::pow(hz / 900.0, 2)); });
         }},
        {"Pads", "Bowed Pad", true, false, 0.08, [](double f0, double) {
             return harmonics(f0, [](int h, double hz) { return 1.0 / h / (1.0 + std::pow(hz / 2500.0, 2)); });
         }},
        {"Organs", "Drawbar Organ", true, false, 0.006, [](double f0, double) {
             return harmonics(f0, [](int h, double) {
                 switch (h) {
                 case 1: return 1.0;
                 case 2: return 0.8;
                 case 3: return 0.6;
                 case 4: return 0.5;
                 case 6: return 0.35;
                 case 8: return 0.3;
                 default: return 0.0;
                 }
             });
         }},
        {"Voices", "Choir Ah", true, false, 0.06, [](double f0, double) {
             return harmonics(f0, [](int, double hz) { return vowelLevel(0.0, hz); });
         }},
        {"Voices", "Choir Oo", true, false, 0.06, [](double f0, double) {
             return harmonics(f0, [](int, double hz) { return vowelLevel(4.0, hz); });
         }},
    };
}

// Adds a sine of constant frequency, level and decay by a rotating phasor.
void addPartial(std::vector<double>& out, double hz, double level, double decay, double phase = 0.0)
{
    if (level <= 0.0 || hz >= kHighestPartial)
        return;
    const std::complex<double> step = std::polar(decay > 0.0 ? std::exp(-1.0 / (decay * kRate)) : 1.0, 2.0 * kPi * hz / kRate);
    const std::complex<double> start = std::polar(level, phase);  // a phase of 0 starts at 0, rising
    // The complex product by its parts, the same operations in the same order: std::complex
    // costs a library call a sample in the sanitizer build.
    double re = start.real(), im = start.imag();
    for (double& x : out) {
        x += im;
        const double nextRe = re * step.real() - im * step.imag();
        im = re * step.imag() + im * step.real();
        re = nextRe;
    }
}

struct Zone {
    std::vector<float> samples;
    bool loops = false;
    uint32_t loopStart = 0, loopEnd = 0;
};

// A sustained zone: whole cycles in the loop, which starts at a rising zero crossing after the
// attack.
Zone renderSustained(const InstrumentRecipe& recipe, int root)
{
    const double f0 = keyFrequency(root);
    const int periods = std::max(1, int(std::lround(0.15 * f0)));
    const int loop = int(std::lround(periods * kRate / f0));
    const double fundamental = periods * kRate / loop;  // a whole number of cycles per loop
    const size_t attack = size_t(recipe.attack * kRate);
    std::vector<double> out(attack + size_t(2 * loop));
    // Schroeder's phases keep the crest factor low, and so the peaks alike across the keyboard.
    const std::vector<Partial> partials = recipe.partials(fundamental, 1.0);
    const double count = double(partials.size());
    for (const Partial& p : partials)
        addPartial(out, p.ratio * fundamental, p.level, 0.0, kPi * p.ratio * (p.ratio - 1.0) / count);
    for (size_t n = 0; n < attack; ++n)
        out[n] *= 0.5 - 0.5 * std::cos(kPi * double(n) / double(attack));
    // The wave repeats every loop length once the attack is over: any rising zero crossing
    // after it starts a seamless loop.
    size_t start = attack + 1;
    while (start < attack + size_t(loop) && !(out[start - 1] < 0.0 && out[start] >= 0.0))
        ++start;
    // The fade-in leaves a little DC before the loop: a smooth bump over that stretch takes it
    // out without touching the loop.
    double before = 0.0, bump = 0.0;
    for (size_t n = 0; n < start; ++n) {
        before += out[n];
        bump += 0.5 - 0.5 * std::cos(2.0 * kPi * double(n) / double(start));
    }
    for (size_t n = 0; n < start && bump > 0.0; ++n)
        out[n] -= before / bump * (0.5 - 0.5 * std::cos(2.0 * kPi * double(n) / double(start)));
    Zone zone;
    zone.loops = true;
    zone.loopStart = uint32_t(start);
    zone.loopEnd = uint32_t(start + size_t(loop) - 1);
    zone.samples.assign(out.begin(), out.begin() + std::ptrdiff_t(zone.loopEnd + 1));
    return zone;
}

// A decaying zone, shorter up the keyboard, faded to silence at its end.
Zone renderDecaying(const InstrumentRecipe& recipe, int root, double velocity)
{
    const double f0 = keyFrequency(root);
    const double position = double(root - kLowestRoot) / double(kHighestRoot - kLowestRoot);
    const double seconds = 0.8 - 0.45 * position;
    const double shorten = seconds / 0.8 * 0.16;  // decays scaled so that the tail is far down at the end
    std::vector<double> out(size_t(seconds * kRate));
    if (recipe.fmIndex > 0.0) {
        for (size_t n = 0; n < out.size(); ++n) {
            const double t = double(n) / kRate;
            const double index = recipe.fmIndex * (0.3 + 0.7 * velocity) * std::exp(-t / (0.5 * shorten));
            out[n] = std::sin(2.0 * kPi * f0 * t + index * std::sin(2.0 * kPi * f0 * t)) * std::exp(-t / shorten);
        }
    } else {
        for (const Partial& p : recipe.partials(f0, velocity))
            addPartial(out, p.ratio * f0, p.level, p.decay * shorten);
    }
    const size_t attack = std::max<size_t>(1, size_t(recipe.attack * kRate));
    for (size_t n = 0; n < attack && n < out.size(); ++n)
        out[n] *= double(n) / double(attack);
    // Decaying sines leave a little DC: a one-pole blocker at about 10 Hz takes it out.
    const double r = 1.0 - 2.0 * kPi * 10.0 / kRate;
    double previousIn = 0.0, previousOut = 0.0;
    for (double& x : out) {
        const double y = x - previousIn + r * previousOut;
        previousIn = x;
        previousOut = y;
        x = y;
    }
    const size_t fade = std::min(out.size(), size_t(0.03 * kRate));
    for (size_t k = 0; k < fade; ++k) {
        const double g = double(k) / double(fade);
        out[out.size() - 1 - k] *= g * g * g;
    }
    Zone zone;
    zone.samples.assign(out.begin(), out.end());
    return zone;
}

// Sets the zone's level: its loudness over the loop or the first quarter second at -18 dBFS, the peak at
// most -1 dBFS, then the layer's own gain.
void level(Zone& zone, double layerGain)
{
    const size_t from = zone.loops ? zone.loopStart : 0;
    const size_t span = zone.loops ? zone.loopEnd + 1 - from : std::min(zone.samples.size(), size_t(0.25 * kRate));
    double energy = 0.0;
    float peak = 0.0f;
    for (size_t n = from; n < from + span; ++n)
        energy += double(zone.samples[n]) * zone.samples[n];
    for (float x : zone.samples)
        peak = std::max(peak, std::fabs(x));
    const double rms = std::sqrt(energy / double(std::max<size_t>(span, 1)));
    double gain = rms > 0.0 ? std::pow(10.0, -18.0 / 20.0) / rms : 1.0;
    gain = std::min(gain, std::pow(10.0, -1.0 / 20.0) / std::max(double(peak), 1e-9));
    for (float& x : zone.samples)
        x = float(x * gain * layerGain);
}

sample_zone_t* makeZone(CMultiSample& owner, const Zone& zone, int root, int low, int high, float velocityLow,
                        float velocityHigh)
{
    auto* record = new sample_zone_t{};
    record->owner = &owner;
    record->rootKey = root;
    const unsigned frames = unsigned(zone.samples.size());
    record->left = allocPaddedFloatBuffer(frames);
    record->right = allocPaddedFloatBuffer(frames);
    std::copy(zone.samples.begin(), zone.samples.end(), record->left);
    std::copy(zone.samples.begin(), zone.samples.end(), record->right);
    record->numFrames = frames;
    record->sampleRate = float(kRate);
    record->loopEnabled = zone.loops ? 1 : 0;
    record->loopStart = zone.loopStart;
    record->loopEnd = zone.loops ? zone.loopEnd : frames - 1;
    record->velocityLow = velocityLow;
    record->velocityHigh = velocityHigh;
    record->keyLow = low;
    record->keyHigh = high;
    record->index = int32_t(owner.zones.size());
    return record;
}

}  // namespace

bool writeFactoryMultisamples(const std::string& root, std::string& error)
{
    for (const InstrumentRecipe& recipe : recipes()) {
        const fs::path folder = fs::path(root) / "samples" / "Instruments" / recipe.group;
        std::error_code failed;
        fs::create_directories(folder, failed);
        CMultiSample multisample;
        for (int key = kLowestRoot; key <= kHighestRoot; key += kZoneStep) {
            const int low = key == kLowestRoot ? 0 : key - kZoneStep / 2;
            const int high = key == kHighestRoot ? 127 : key + kZoneStep / 2 - 1;
            if (recipe.sustains) {
                Zone zone = renderSustained(recipe, key);
                level(zone, 1.0);
                multisample.zones.push_back(makeZone(multisample, zone, key, low, high, 0.0f, 1.0f));
            } else if (recipe.velocityLayers) {
                Zone soft = renderDecaying(recipe, key, 0.45);
                level(soft, 0.6);
                multisample.zones.push_back(makeZone(multisample, soft, key, low, high, 0.0f, 0.6f));
                Zone hard = renderDecaying(recipe, key, 1.0);
                level(hard, 1.0);
                multisample.zones.push_back(makeZone(multisample, hard, key, low, high, 0.6f, 1.0f));
            } else {
                Zone zone = renderDecaying(recipe, key, 1.0);
                level(zone, 1.0);
                multisample.zones.push_back(makeZone(multisample, zone, key, low, high, 0.0f, 1.0f));
            }
        }
        const std::string path = (folder / (std::string(recipe.name) + ".qvms")).string();
        multisample.save(path.c_str());
        multisample.path = path;
        multisample.writeTuneFile(0.0f, 0.0f);
        if (!fs::is_regular_file(path, failed) || !fs::is_regular_file(path + ".tune", failed)) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace factory
