#include "NoiseRecordings.h"

#include <cmath>
#include <cstring>

namespace pack {

namespace {

constexpr uint32_t kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

// Small seeded generator so every build packs the same bytes.
struct Random {
    uint32_t state;
    double next()  // -1..1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
    double unit() { return 0.5 * (next() + 1.0); }
};

using Channels = std::vector<double>[2];

void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void putText(std::vector<uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}

std::vector<uint8_t> encode(const Channels& channels)
{
    const auto frames = static_cast<uint32_t>(channels[0].size());
    const uint32_t dataSize = frames * 4;
    constexpr uint32_t kSmplSize = 36 + 24;
    std::vector<uint8_t> wav;
    putText(wav, "RIFF");
    putLittle(wav, 4 + 24 + 8 + dataSize + 8 + kSmplSize, 4);
    putText(wav, "WAVEfmt ");
    putLittle(wav, 16, 4);
    putLittle(wav, 1, 2);  // PCM
    putLittle(wav, 2, 2);  // stereo
    putLittle(wav, kRate, 4);
    putLittle(wav, kRate * 4, 4);
    putLittle(wav, 4, 2);
    putLittle(wav, 16, 2);
    putText(wav, "data");
    putLittle(wav, dataSize, 4);
    for (uint32_t n = 0; n < frames; ++n)
        for (const std::vector<double>& channel : channels) {
            const double v = std::fmax(-1.0, std::fmin(1.0, channel[n]));
            putLittle(wav, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 32767.0))), 2);
        }
    putText(wav, "smpl");
    putLittle(wav, kSmplSize, 4);
    for (uint32_t field : {0u, 0u, 1000000000u / kRate, 60u, 0u, 0u, 0u, 1u, 0u})
        putLittle(wav, field, 4);  // maker, product, period (ns), unity note, fraction, SMPTE, loops, extra
    for (uint32_t field : {0u, 0u, 0u, frames - 1, 0u, 0u})
        putLittle(wav, field, 4);  // one forward loop over every frame, end inclusive
    return wav;
}

void resize(Channels& c, uint32_t frames)
{
    c[0].assign(frames, 0.0);
    c[1].assign(frames, 0.0);
}

// Mains hum: the fundamental with odd-heavy harmonics, whole cycles in one second.
void hum(Channels& c, double mains)
{
    resize(c, kRate);
    const double harmonics[][2] = {{1, 1.0}, {2, 0.35}, {3, 0.5}, {4, 0.12}, {5, 0.25}, {7, 0.1}};
    for (uint32_t n = 0; n < kRate; ++n) {
        double v = 0.0;
        for (const auto& h : harmonics)
            v += h[1] * std::sin(kTwoPi * mains * h[0] * n / kRate + 0.3 * h[0]);
        c[0][n] = 0.05 * v;
        c[1][n] = 0.05 * v * 0.97;
    }
}

// Rumble: a sum of whole-hertz partials from 2 Hz up, falling with frequency, with random
// phases per channel; periodic over its two seconds.
void rumble(Channels& c, uint32_t seed, double top)
{
    const uint32_t frames = 2 * kRate;
    resize(c, frames);
    Random random{seed};
    for (int ch = 0; ch < 2; ++ch)
        for (double f = 2.0; f <= top; f += 1.0) {
            const double amplitude = 0.05 / f;
            const double phase = kTwoPi * random.unit();
            const double step = kTwoPi * f / kRate;
            for (uint32_t n = 0; n < frames; ++n)
                c[ch][n] += amplitude * std::sin(step * n + phase);
        }
}

// Adds a decaying click at a position, wrapped around the end so the loop stays seamless.
void click(std::vector<double>& channel, uint32_t at, double amplitude, double decay, Random& random)
{
    const auto frames = static_cast<uint32_t>(channel.size());
    double a = amplitude;
    for (uint32_t k = 0; k < 400 && std::fabs(a) > 1e-4; ++k) {
        channel[(at + k) % frames] += a * random.next();
        a *= decay;
    }
}

// Crackle: sparse clicks of random size over a faint hiss, denser with the variant.
void crackle(Channels& c, uint32_t seed, int clicksPerSecond)
{
    const uint32_t frames = 2 * kRate;
    resize(c, frames);
    Random random{seed};
    for (int ch = 0; ch < 2; ++ch) {
        for (uint32_t n = 0; n < frames; ++n)
            c[ch][n] = 0.004 * random.next();
        for (int k = 0; k < 2 * clicksPerSecond; ++k) {
            const double size = random.unit();
            click(c[ch], static_cast<uint32_t>(random.unit() * (frames - 1)), 0.5 * size * size * size + 0.02,
                  0.55 + 0.3 * random.unit(), random);
        }
    }
}

// Scratches: one burst of hissy clicks per turn of a 33 rpm record (1.8 s), the same spot on
// both channels with a different grain.
void scratch(Channels& c, uint32_t seed, int burstLength)
{
    const uint32_t frames = kRate * 18 / 10;
    resize(c, frames);
    Random random{seed};
    const auto at = static_cast<uint32_t>(random.unit() * (frames - 1));
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < burstLength; ++k) {
            const double envelope = std::sin(M_PI * k / burstLength);
            c[ch][(at + static_cast<uint32_t>(k)) % frames] += 0.25 * envelope * envelope * random.next();
            if (random.unit() < 0.01)
                click(c[ch], at + static_cast<uint32_t>(k), 0.4 * envelope, 0.7, random);
        }
}

}  // namespace

std::vector<uint8_t> makeVinylNoise(const std::string& kind)
{
    Channels c;
    if (kind == "hum50")
        hum(c, 50.0);
    else if (kind == "hum60")
        hum(c, 60.0);
    else if (kind == "rumble1")
        rumble(c, 11, 40.0);
    else if (kind == "rumble2")
        rumble(c, 12, 90.0);
    else if (kind.size() == 8 && kind.compare(0, 7, "crackle") == 0 && kind[7] >= '1' && kind[7] <= '4')
        crackle(c, 20u + uint32_t(kind[7] - '0'), 8 * (kind[7] - '0'));
    else if (kind.size() == 8 && kind.compare(0, 7, "scratch") == 0 && kind[7] >= '1' && kind[7] <= '4')
        scratch(c, 30u + uint32_t(kind[7] - '0'), 1500 * (kind[7] - '0'));
    else
        return {};
    return encode(c);
}

}  // namespace pack
