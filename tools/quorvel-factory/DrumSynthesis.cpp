/*
 * Renders drum sounds into mono float buffers by running small generators sample by sample and
 * summing what they return. The generators start at time zero in a fresh buffer, mixInto layers
 * one over another, and the recipe functions choose pitches, decays and levels from the kit's
 * style. One noise generator is passed by reference through the recipes, so the order of calls is
 * part of the result. Each sound is then crushed by the kit's grit and finally cleared of DC,
 * faded and set to its peak.
 */
#include "DrumSynthesis.h"

#include <algorithm>
#include <cmath>

#include "Biquad.h"

namespace factory {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest frame, so 0.02 s gives 882. The duration must not be negative, because the
// cast would turn it into a huge length.
size_t framesOf(double seconds) { return size_t(std::lround(seconds * kDrumRate)); }

class Noise {
public:
    // Zero is a fixed point of the shifts and xors in next() and would give a constant -1, so a
    // zero seed is replaced.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The state is never zero, so it runs from 1 to 2^32 - 1 and the result stays strictly
        // between -1 and 1.
        return double(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

using Sound = std::vector<float>;

void mixInto(Sound& into, const Sound& add, double level)
{
    // Grows to the longer of the two and never shortens, so a short layer leaves the rest of a
    // long one untouched.
    into.resize(std::max(into.size(), add.size()), 0.0f);
    for (size_t n = 0; n < add.size(); ++n)
        into[n] += float(level * add[n]);
}

// A sine gliding from high to low, exponentially decaying, with a short noise click on top.
Sound sweptSine(double high, double low, double sweep, double decay, double click, double seconds, Noise& noise)
{
    Sound out(framesOf(seconds));
    double phase = 0.0;
    Biquad clickTone(Biquad::kBandPass, 3500.0, 0.8);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / kDrumRate;
        // After one sweep time about 37% of the glide is left: from 180 to 48 Hz with a sweep of
        // 0.03 s, the pitch at 30 ms is near 97 Hz.
        const double hz = low + (high - low) * std::exp(-t / sweep);
        // The phase is summed in cycles because the frequency changes with each sample;
        // multiplying the current frequency by t would bend the pitch wrongly.
        phase += hz / kDrumRate;
        const double body = std::sin(2.0 * kPi * phase) * std::exp(-t / decay);
        // Noise is drawn even when the click level is 0, so a silent click still moves the shared
        // generator on for the sounds after it.
        const double clickPart = click * clickTone(noise.next()) * std::exp(-t / 0.004);
        out[n] = float(body + clickPart);
    }
    return out;
}

// Noise through a filter, with an attack of a millisecond and an exponential decay.
Sound filteredNoise(Biquad filter, double decay, double seconds, Noise& noise)
{
    Sound out(framesOf(seconds));
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / kDrumRate;
        // Rises from 0 to 1 over about 44 samples, so the noise does not start with a jump.
        const double attack = std::min(1.0, t / 0.001);
        out[n] = float(filter(noise.next()) * attack * std::exp(-t / decay));
    }
    return out;
}

// Six detuned square waves at inharmonic ratios, high-passed: the metal of hats and cymbals.
Sound metal(double base, double decay, double seconds, double highPass, Noise& noise)
{
    static const double kRatios[6] = {1.0, 1.4471, 1.6170, 1.9265, 2.5028, 2.6637};
    Sound out(framesOf(seconds));
    Biquad high(Biquad::kHighPass, highPass, 0.7);
    Biquad band(Biquad::kBandPass, highPass * 1.6, 0.6);
    double phases[6] = {};
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / kDrumRate;
        double sum = 0.0;
        for (int k = 0; k < 6; ++k) {
            phases[k] += base * kRatios[k] / kDrumRate;
            // Keeps the phase in 0..1, which the half-cycle test below relies on to choose between
            // +1 and -1.
            phases[k] -= std::floor(phases[k]);
            sum += phases[k] < 0.5 ? 1.0 : -1.0;
        }
        const double x = sum / 6.0 + 0.25 * noise.next();
        out[n] = float(band(high(x)) * std::min(1.0, t / 0.0005) * std::exp(-t / decay));
    }
    return out;
}

// Two-operator FM: the modulator's index falls faster than the carrier's level.
Sound fm(double carrier, double ratio, double index, double decay, double seconds)
{
    Sound out(framesOf(seconds));
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / kDrumRate;
        // The index is the peak phase deviation in radians. With 0.3 of the carrier's decay time,
        // the tone starts bright and ends close to a plain sine.
        const double modulator = std::sin(2.0 * kPi * carrier * ratio * t) * index * std::exp(-t / (decay * 0.3));
        out[n] = float(std::sin(2.0 * kPi * carrier * t + modulator) * std::min(1.0, t / 0.0005) * std::exp(-t / decay));
    }
    return out;
}

// A hand clap: three quick bursts of band-passed noise before the tail.
Sound clap(double tone, double seconds, Noise& noise)
{
    Sound out(framesOf(seconds));
    Biquad band(Biquad::kBandPass, tone, 1.4);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = double(n) / kDrumRate;
        // The tail is held at zero until 24 ms, when the third burst ends. The bursts start at 0,
        // 8 and 16 ms and their windows do not overlap; each falls to about 7% before the next one
        // restarts at full level.
        double envelope = std::exp(-std::max(0.0, t - 0.024) / 0.09) * (t >= 0.024 ? 1.0 : 0.0);
        for (int burst = 0; burst < 3; ++burst) {
            const double since = t - 0.008 * burst;
            if (since >= 0.0 && since < 0.008)
                envelope = std::max(envelope, std::exp(-since / 0.003));
        }
        out[n] = float(band(noise.next()) * envelope);
    }
    return out;
}

// Lower sample rate and word length for the gritty kits: holds and rounds, then smooths a little.
void crush(Sound& sound, double grit)
{
    // Clean kits leave here unchanged and so also skip the low-pass at the end.
    if (grit <= 0.0)
        return;
    // Grit 0.6 holds each value for 3 samples, an effective rate of 14.7 kHz, and rounds to 2^8.4,
    // or about 338, steps per unit of amplitude.
    const int hold = 1 + int(std::lround(grit * 3.0));
    const double steps = std::pow(2.0, 12.0 - 6.0 * grit);
    float held = 0.0f;
    for (size_t n = 0; n < sound.size(); ++n) {
        if (n % size_t(hold) == 0)
            held = float(std::round(sound[n] * steps) / steps);
        sound[n] = held;
    }
    Biquad smooth(Biquad::kLowPass, 9000.0, 0.7);
    for (float& x : sound)
        x = float(smooth(x));
}

Sound kick(const DrumKitStyle& s, Noise& noise)
{
    // Five decay times bring the body down to about 0.7% before the buffer ends. Dividing by
    // tanh(1.6) below keeps an input of 1 at 1, while quiet parts are raised by about 1.7.
    Sound body = sweptSine(s.kickHigh, s.kickLow, s.kickSweep, s.kickDecay, s.kickClick, s.kickDecay * 5.0, noise);
    // A little drive rounds the sine into a punchier wave.
    for (float& x : body)
        x = float(std::tanh(1.6 * x) / std::tanh(1.6));
    return body;
}

// The scales let tunedNoiseSnare derive a higher, shorter snare from the same style.
Sound snare(const DrumKitStyle& s, double toneScale, double decayScale, Noise& noise)
{
    const double decay = s.snareDecay * decayScale;
    Sound out = sweptSine(s.snareTone * toneScale * 1.5, s.snareTone * toneScale, 0.01, decay * 0.5, 0.3, decay * 5.0, noise);
    mixInto(out, sweptSine(s.snareTone * toneScale * 2.3, s.snareTone * toneScale * 1.6, 0.01, decay * 0.35, 0.0, decay * 5.0, noise),
            0.4);
    // The tonal part is scaled before the noise joins, so the share acts as a balance: 0.6 leaves
    // 0.4 of the tone and adds noise at 0.84.
    for (float& x : out)
        x *= float(1.0 - s.snareNoise);
    mixInto(out, filteredNoise(Biquad(Biquad::kHighPass, 1800.0, 0.6), decay, decay * 5.0, noise), s.snareNoise * 1.4);
    return out;
}

Sound tom(const DrumKitStyle& s, double hz, Noise& noise)
{
    Sound out = sweptSine(hz * 1.6, hz, 0.05, 0.14, 0.15, 0.5, noise);
    // The noise lasts 0.3 s against the tone's 0.5 s, so the end of the tom is pure tone. Grit
    // raises the noise level from 0.15 up to 0.35.
    mixInto(out, filteredNoise(Biquad(Biquad::kBandPass, hz * 4.0, 1.0), 0.03, 0.3, noise), 0.15 + 0.2 * s.grit);
    return out;
}

Sound rim(const DrumKitStyle& s, Noise& noise)
{
    Sound out = fm(1700.0, 1.48, 1.0 + s.fmIndex * 0.5, 0.025, 0.2);
    mixInto(out, filteredNoise(Biquad(Biquad::kBandPass, 2500.0, 2.0), 0.01, 0.1, noise), 0.5);
    return out;
}

// A short, bright chick of metal and noise.
Sound pedalHat(const DrumKitStyle& s, Noise& noise)
{
    Sound out = metal(s.metalBase, 0.02, 0.2, 7000.0, noise);
    mixInto(out, filteredNoise(Biquad(Biquad::kHighPass, 6000.0, 0.7), 0.015, 0.2, noise), 0.4);
    return out;
}

// A short snare with a ring of tuned noise on top.
Sound tunedNoiseSnare(const DrumKitStyle& s, Noise& noise)
{
    Sound out = snare(s, 1.25, 0.6, noise);
    mixInto(out, filteredNoise(Biquad(Biquad::kBandPass, s.snareTone * 5.0, 6.0), 0.06, 0.45, noise), 2.5);
    return out;
}

// Metal with a bell: a long, quieter wash under an FM ping.
Sound ride(const DrumKitStyle& s, Noise& noise)
{
    Sound out = metal(s.metalBase * 1.1, 0.25, 1.3, 5000.0, noise);
    mixInto(out, fm(s.metalBase * 2.7, 1.41, 1.0 + 0.3 * s.fmIndex, 0.2, 1.3), 0.35);
    return out;
}

Sound crash(const DrumKitStyle& s, Noise& noise)
{
    Sound out = metal(s.metalBase * 0.83, 0.25, 1.3, 4000.0, noise);
    mixInto(out, filteredNoise(Biquad(Biquad::kHighPass, 3000.0, 0.5), 0.25, 1.3, noise), 0.6);
    mixInto(out, fm(s.metalBase * 1.31, 1.41, 2.0 + s.fmIndex, 0.2, 1.3), 0.2);
    return out;
}

}  // namespace

void finishDrumSound(std::vector<float>& sound, double peakDb)
{
    // One-pole DC blocker at about 10 Hz, then the last 20 ms faded to zero.
    const double r = 1.0 - 2.0 * kPi * 10.0 / kDrumRate;
    double previousIn = 0.0, previousOut = 0.0;
    for (float& x : sound) {
        const double y = double(x) - previousIn + r * previousOut;
        // The filter needs the unfiltered input as its history, so it is stored before x is
        // overwritten.
        previousIn = x;
        previousOut = y;
        x = float(y);
    }
    // Sounds shorter than 20 ms are faded over their whole length, and an empty one skips the
    // loop.
    const size_t fade = std::min(sound.size(), framesOf(0.02));
    for (size_t k = 0; k < fade; ++k) {
        const double g = double(k) / double(fade);
        // Runs backwards from the last sample, which is multiplied by exactly 0; halfway through
        // the fade the cubic gain is 0.125.
        sound[sound.size() - 1 - k] *= float(g * g * g);
    }
    float peak = 0.0f;
    for (float x : sound)
        peak = std::max(peak, std::fabs(x));
    // A silent or empty sound has no peak to scale by, and the division below would fail.
    if (peak <= 0.0f)
        return;
    // The peak is measured after filtering and fading, since both can change it. For -1 dB the
    // target is about 0.891.
    const float gain = float(std::pow(10.0, peakDb / 20.0)) / peak;
    for (float& x : sound)
        x *= gain;
}

std::vector<std::vector<float>> synthesiseDrumKit(const DrumKitStyle& style, uint32_t seed)
{
    // All sounds share this one sequence, so adding, moving or lengthening one that draws noise
    // changes the noise of those after it. The order of the calls is also the slot order that
    // callers index by.
    Noise noise(seed);
    std::vector<Sound> sounds;
    sounds.push_back(kick(style, noise));
    sounds.push_back(rim(style, noise));
    sounds.push_back(snare(style, 1.0, 1.0, noise));
    sounds.push_back(clap(1100.0 + 400.0 * style.grit, 0.45, noise));
    sounds.push_back(tunedNoiseSnare(style, noise));
    sounds.push_back(tom(style, style.tomBase, noise));
    sounds.push_back(metal(style.metalBase, style.hatDecay, style.hatDecay * 7.0, 6500.0, noise));
    sounds.push_back(fm(style.tomBase * 2.2, 1.5, style.fmIndex, 0.09, 0.45));
    sounds.push_back(pedalHat(style, noise));
    sounds.push_back(ride(style, noise));
    sounds.push_back(metal(style.metalBase * 1.02, 0.12, 0.65, 6000.0, noise));
    sounds.push_back(crash(style, noise));
    // Crushing comes first because its rounding and smoothing alter the peak and the last samples,
    // which the finishing step then sets.
    for (Sound& sound : sounds) {
        crush(sound, style.grit);
        finishDrumSound(sound, -1.0);
    }
    return sounds;
}

}  // namespace factory
