/*
 * Makes a WAV file in memory from nothing but its name. The folder selects music, effect or
 * speech, and the rest of the name selects notes, sweeps, noise or vowels. Generators fill a
 * buffer of doubles at any level, and wavFile scales the loudest sample to a fixed peak, so levels
 * matter only relative to each other within one sound. Noise is seeded from the name, so repeated
 * calls agree. Names outside the three folders or without ".wav" give an empty string, while an
 * unlisted effect still gets a short blip.
 */
#include "GameSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zfdat {

namespace {

constexpr double kPi = 3.14159265358979323846;
using Samples = std::vector<double>;

void putLe(std::string& out, uint32_t value, int bytes)
{
    // Lowest byte first, whatever the machine's own order: 0x1234 in two bytes becomes 34 12.
    // Bytes above the requested count are dropped.
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(uint8_t(value >> (8 * i))));
}

// Peak-normalised to 0.7 of full scale; loopEnd < 0 writes no loop.
std::string wavFile(const Samples& samples, int loopStart = -1, int loopEnd = -1)
{
    // The tiny starting value prevents a division by zero when the samples are silent.
    double peak = 1e-9;
    for (double s : samples)
        peak = std::max(peak, std::fabs(s));
    std::string data;
    // The loudest sample becomes 0.7 * 32767, rounded to 22937. Going through int16_t and uint16_t
    // keeps the two's complement pattern, so -1 is stored as FF FF.
    for (double s : samples)
        putLe(data, uint32_t(uint16_t(int16_t(std::lround(s / peak * 0.7 * 32767.0)))), 2);
    std::string smpl;
    // The chunk body is 36 bytes of header and 24 for the loop, 60 in all. The loop end is the
    // last sample played, which is why callers pass the size minus one.
    if (loopEnd >= 0) {
        putLe(smpl, 0, 4);                           // manufacturer
        putLe(smpl, 0, 4);                           // product
        putLe(smpl, 1000000000U / kSoundRate, 4);    // sample period in nanoseconds
        putLe(smpl, 60, 4);                          // unity note
        for (int i = 0; i < 3; ++i)                  // pitch fraction, SMPTE format and offset
            putLe(smpl, 0, 4);
        putLe(smpl, 1, 4);                           // one loop
        putLe(smpl, 0, 4);                           // no sampler data
        putLe(smpl, 0, 4);                           // the loop's id
        putLe(smpl, 0, 4);                           // forward
        putLe(smpl, uint32_t(loopStart), 4);
        putLe(smpl, uint32_t(loopEnd), 4);
        putLe(smpl, 0, 4);                           // fraction
        putLe(smpl, 0, 4);                           // endless
    }
    std::string out = "RIFF";
    // Counts everything after this field: "WAVE", the format chunk, the data chunk's header and
    // bytes, then the optional loop chunk. 1000 samples give 36 + 2000 = 2036, or 2104 with a
    // loop. Both variable parts have even lengths, so no padding byte is needed.
    putLe(out, uint32_t(4 + 8 + 16 + 8 + data.size() + (smpl.empty() ? 0 : 8 + smpl.size())), 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, kSoundRate, 4);
    // Bytes per second: one channel of two-byte samples, matching the block size of 2 below.
    putLe(out, kSoundRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out += "data";
    putLe(out, uint32_t(data.size()), 4);
    out += data;
    if (!smpl.empty()) {
        out += "smpl";
        putLe(out, uint32_t(smpl.size()), 4);
        out += smpl;
    }
    return out;
}

// A repeatable noise source.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761U + 1U) {}
    double next()
    {
        // Unsigned overflow wraps modulo 2 to the 32nd, which this generator relies on.
        state_ = state_ * 1664525U + 1013904223U;
        // The low eight bits are dropped because they repeat soonest in such a generator. The
        // remaining 24 bits over 2 to the 23rd, less 1, give a range from -1 up to but not
        // including 1.
        return double(state_ >> 8) / double(1 << 23) - 1.0;
    }

private:
    uint32_t state_;
};

// Note 69 is 440 Hz and twelve notes double it, so 81 is 880 Hz. Fractions of a note work too.
double noteFrequency(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A soft square: odd partials, fewer at high pitch.
double softSquare(double phase, double frequency)
{
    double value = 0;
    // Partials stop below 5000 Hz and at the eleventh: 440 Hz gets six of them, 880 Hz three (880,
    // 2640 and 4400), and 1760 Hz is a plain sine.
    for (int k = 1; k * frequency < 5000 && k < 12; k += 2)
        value += std::sin(2 * kPi * k * phase) / k;
    return value;
}

// Adds a note of the given length with a short attack and an exponential fall.
void addNote(Samples& out, int start, int length, double note, double level, double decay, bool square)
{
    const double frequency = noteFrequency(note);
    // The second test cuts a note at the buffer's end instead of writing past it; start must not
    // be negative.
    for (int i = 0; i < length && start + i < int(out.size()); ++i) {
        const double t = double(i) / kSoundRate;
        // The attack reaches full level after 5 ms, and the last 60 samples fade towards zero, so
        // a note ends without a click even if its decay is slow.
        const double envelope = std::min(1.0, t * 200.0) * std::exp(-t * decay) * std::min(1.0, (length - i) / 60.0);
        const double phase = frequency * t;
        // Adds to what is there, so overlapping notes mix.
        out[size_t(start + i)] +=
            level * envelope * (square ? softSquare(phase, frequency) : std::sin(2 * kPi * phase));
    }
}

// One bar of arpeggio over a bass line; the track number picks the key, scale and pattern.
std::string musicTrack(int seed, double tempo)
{
    static const int kMinor[] = {0, 2, 3, 5, 7, 8, 10};
    static const int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
    static const int kProgressions[4][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 4, 5, 3}};
    // Remainders of the seed make the choices independently. Seed 21 gives the major scale, root
    // 45 + 105 % 12 = 54, progression 1 and an arpeggio that starts at position 5.
    const int* scale = seed % 3 == 0 ? kMajor : kMinor;
    const int root = 45 + seed * 5 % 12;
    // Half a beat in samples: 30 / tempo seconds, or 0.1875 s at tempo 160, where the 16 steps
    // last 3 s.
    const int eighth = int(std::lround(kSoundRate * 30.0 / tempo));
    const int steps = 16;
    Samples out(size_t(eighth * steps), 0.0);
    const int* progression = kProgressions[seed % 4];
    for (int step = 0; step < steps; ++step) {
        const int degree = progression[step / 4];
        // Degrees past the seventh move up an octave: 9 gives 12 plus the scale's third entry.
        // Degrees must not be negative; both tables hold none that are.
        const auto scaleNote = [&](int d) { return root + 12 * (d / 7) + scale[d % 7]; };
        // Bass notes last two steps and start on even ones, so they join without a gap and the
        // last ends exactly at the loop point.
        if (step % 2 == 0)
            addNote(out, step * eighth, eighth * 2, scaleNote(degree), 0.5, 3.0, false);
        static const int kArpeggio[] = {0, 2, 4, 7, 4, 2, 4, 7};
        const int shape = (seed / 4 + step) % 8;
        addNote(out, step * eighth, eighth, scaleNote(degree + kArpeggio[shape]) + 12, 0.25, 9.0, true);
    }
    return wavFile(out, 0, int(out.size()) - 1);
}

// A tone sliding from one pitch to another, optionally with noise mixed in.
Samples sweep(double seconds, double fromHz, double toHz, double noiseShare, uint32_t seed, double decay)
{
    Samples out(size_t(seconds * kSoundRate));
    Noise noise(seed);
    double phase = 0;
    double smoothed = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSoundRate;
        const double share = t / seconds;
        // Phase is accumulated because the pitch changes all the time. The slide is even in
        // musical terms: halfway from 1800 to 300 Hz it is at about 735 Hz. Both ends must be
        // above zero.
        phase += fromHz * std::pow(toHz / fromHz, share) / kSoundRate;
        // A one-pole low-pass takes the harshest part off the noise.
        smoothed += 0.3 * (noise.next() - smoothed);
        const double tone = std::sin(2 * kPi * phase) > 0 ? 1.0 : -1.0;
        // Attack of 2.5 ms, exponential fall, then a fade over the last 10 ms.
        const double envelope = std::min(1.0, t * 400.0) * std::exp(-t * decay) * std::min(1.0, (seconds - t) * 100);
        out[i] = envelope * ((1 - noiseShare) * tone * 0.6 + noiseShare * smoothed * 2.0);
    }
    return out;
}

// A rumble of low-passed noise, darker as it dies away.
Samples explosion(double seconds, uint32_t seed)
{
    Samples out(size_t(seconds * kSoundRate));
    Noise noise(seed);
    double low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSoundRate;
        // The filter coefficient starts at 0.37 and sinks towards 0.02, which removes the high
        // part first; after a quarter second it is about 0.15.
        const double cutoff = 0.35 * std::exp(-t * 4.0) + 0.02;
        low += cutoff * (noise.next() - low);
        out[i] = low * std::exp(-t * 3.5) * std::min(1.0, t * 500.0);
    }
    return out;
}

Samples notes(const std::vector<double>& pitches, double noteSeconds, bool square)
{
    const int length = int(noteSeconds * kSoundRate);
    // Each note rings for two slots, over the start of the next, so one extra slot holds the tail
    // of the last.
    Samples out(size_t(length) * pitches.size() + size_t(length), 0.0);
    for (size_t i = 0; i < pitches.size(); ++i)
        addNote(out, int(i) * length, length * 2, pitches[i], 0.5, 6.0, square);
    return out;
}

struct Formant {
    double first;
    double second;
};

// One syllable per vowel group: a buzz whose pitch falls, through the vowel's two resonances.
Samples speech(const std::string& word)
{
    std::vector<Formant> vowels;
    bool inVowel = false;
    for (char c : word) {
        const char lower = char(c | 0x20);
        const bool vowel = std::string("aeiouy").find(lower) != std::string::npos;
        // A run of vowels counts once, by its first letter: "cool" is one syllable, "level" two.
        // Setting bit 0x20 above makes the test ignore case.
        if (vowel && !inVowel) {
            switch (lower) {
            case 'a': vowels.push_back({730, 1090}); break;
            case 'e': vowels.push_back({530, 1840}); break;
            case 'i': case 'y': vowels.push_back({300, 2200}); break;
            case 'o': vowels.push_back({570, 840}); break;
            default: vowels.push_back({300, 870}); break;
            }
        }
        inVowel = vowel;
    }
    // A word without vowels gets one neutral syllable, so the buffer is not empty.
    if (vowels.empty())
        vowels.push_back({500, 1500});
    const int syllable = int(0.16 * kSoundRate);
    Samples out(size_t(syllable) * vowels.size(), 0.0);
    double phase = 0;
    for (size_t v = 0; v < vowels.size(); ++v) {
        // Two two-pole resonators per syllable.
        double y1[2] = {0, 0}, y2[2] = {0, 0};
        const double centres[2] = {vowels[v].first, vowels[v].second};
        for (int i = 0; i < syllable; ++i) {
            const double t = double(i) / kSoundRate;
            // The fall from 150 to 120 Hz spans the whole word and does not restart with each
            // syllable.
            const double pitch = 150.0 - 30.0 * (double(v * size_t(syllable) + size_t(i)) / double(out.size()));
            phase += pitch / kSoundRate;
            const double buzz = phase - std::floor(phase) - 0.5;
            double sum = 0;
            for (int f = 0; f < 2; ++f) {
                const double r = 0.97;
                // The angle puts the resonance at the centre frequency. The radius of 0.97 is
                // below 1, so the ringing dies out; nearer to 1 it would be narrower and longer.
                const double c = 2 * r * std::cos(2 * kPi * centres[f] / kSoundRate);
                const double y = buzz + c * y1[f] - r * r * y2[f];
                // The older output must be saved before y1 is overwritten.
                y2[f] = y1[f];
                y1[f] = y;
                sum += y * (f == 0 ? 1.0 : 0.6);
            }
            // A half sine that starts at zero and returns almost to it, which hides the
            // resonators' reset between syllables.
            const double envelope = std::sin(kPi * t / (double(syllable) / kSoundRate));
            out[v * size_t(syllable) + size_t(i)] = sum * envelope;
        }
    }
    return out;
}

uint32_t seedOf(const std::string& name)
{
    // The 32-bit FNV-1a hash. The cast to uint8_t gives the same result whether char is signed or
    // not.
    uint32_t hash = 2166136261U;
    for (char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619U;
    return hash;
}

std::string effect(const std::string& stem)
{
    const uint32_t seed = seedOf(stem);
    // The prefix covers a family of names whose seeds choose 0.6, 0.8 or 1.0 s; the hero's own
    // explosion lasts 1.4 s.
    if (stem.rfind("Explos", 0) == 0 || stem == "heroexplosion")
        return wavFile(explosion(stem == "heroexplosion" ? 1.4 : 0.6 + 0.2 * (seed % 3), seed));
    if (stem == "Lazer1" || stem == "Lazer2")
        return wavFile(sweep(0.18, stem == "Lazer1" ? 1800 : 1400, 300, 0.0, seed, 8));
    if (stem == "LazerBeamLooped") {
        // Phase is measured against the buffer's size, so the periods stay whole at any sample
        // rate; over half a second they sound at 220 and 110 Hz.
        Samples beam(size_t(kSoundRate / 2));
        for (size_t i = 0; i < beam.size(); ++i)  // 55 and 110 whole periods: a seamless loop
            beam[i] = std::sin(2 * kPi * 110.0 * double(i) / beam.size()) * 0.6 +
                      std::sin(2 * kPi * 55.0 * double(i) / beam.size()) * 0.4;
        return wavFile(beam, 0, int(beam.size()) - 1);
    }
    if (stem == "LazerBeamEnd")
        return wavFile(sweep(0.4, 220, 60, 0.2, seed, 6));
    if (stem == "Fanfare")
        return wavFile(notes({60, 64, 67, 72, 67, 72}, 0.14, true));
    if (stem == "GameOver")
        return wavFile(notes({67, 63, 60, 55}, 0.3, true));
    if (stem == "NewGame")
        return wavFile(notes({60, 67, 72, 76}, 0.09, true));
    if (stem == "AcceptEnd")
        return wavFile(notes({72, 79, 84}, 0.08, true));
    if (stem == "Alarm2")
        return wavFile(notes({81, 76, 81, 76}, 0.12, true));
    if (stem == "Block" || stem == "ShieldHit" || stem == "BossHit")
        return wavFile(sweep(0.15, 300, 120, 0.5, seed, 18));
    if (stem == "NegSmart" || stem == "Delete")
        return wavFile(sweep(0.25, 600, 150, 0.1, seed, 6));
    // The seed moves the starting pitch between 400 and 699 Hz, so these effects can differ while
    // all rise to 1600.
    if (stem == "Power1" || stem == "CollectEat" || stem == "CollectEat2")
        return wavFile(sweep(0.2, 400 + seed % 300, 1600, 0.0, seed, 5));
    // Menu and letter blips, the pause tone.
    return wavFile(notes({double(76 + seed % 8)}, 0.06, true));
}

std::string stemOf(const std::string& name, const std::string& folder)
{
    // The caller must have checked the folder and the ending. They cannot overlap, since the
    // folder ends in a slash, so the count does not wrap. "audio/music/track3.wav" gives 22 - 12 -
    // 4 = 6 characters, "track3".
    return name.substr(folder.size(), name.size() - folder.size() - 4);
}

}  // namespace

std::string synthesiseSound(const std::string& name)
{
    const std::string music = "audio/music/", sounds = "audio/sounds/", speechFolder = "audio/speech/";
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".wav") != 0)
        return {};
    if (name.rfind(music, 0) == 0) {
        const std::string stem = stemOf(name, music);
        if (stem == "intro")
            return musicTrack(21, 112);
        if (stem == "hiscore")
            return musicTrack(22, 100);
        // The digits after "Boss" are added to 30, so "Boss2" uses seed 32; with no digits atoi
        // gives 0.
        if (stem.rfind("Boss", 0) == 0)
            return musicTrack(30 + std::atoi(stem.c_str() + 4), 160);
        // The number sets both seed and speed: "track3" plays seed 3 at tempo 134.
        if (stem.rfind("track", 0) == 0)
            return musicTrack(std::atoi(stem.c_str() + 5), 128 + 2 * std::atoi(stem.c_str() + 5));
        return {};
    }
    if (name.rfind(sounds, 0) == 0)
        return effect(stemOf(name, sounds));
    if (name.rfind(speechFolder, 0) == 0)
        return wavFile(speech(stemOf(name, speechFolder)));
    return {};
}

}  // namespace zfdat
