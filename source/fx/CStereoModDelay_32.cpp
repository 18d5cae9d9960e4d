/*
 * Runs two modulated delay rings that feed each other: every output frame is low-pass filtered,
 * inverted and placed ahead in the opposite ring, where later input is added to it. Setters turn
 * user amounts into frame counts and gains that process copies at the start of a block. Because
 * the feedback gains are powers of the taps, setFeedback has to follow a change of delays or
 * sample rate. Two sine oscillators move the read distances, and ringsWritten spares clearing
 * rings that are still zero.
 */
#include "source/fx/CStereoModDelay_32.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kTwoPi = 6.283185307179586;

inline int32_t periodFor(float rate, float amount)
{
    // Squaring gives finer control at the slow end. At 44,100 Hz an amount of 0 gives about
    // 882,000 frames, a 20-second cycle, and an amount of 1 about 2,205 frames, or 20 cycles per
    // second.
    return std::max(1, int32_t(rate / (19.95f * amount * amount + 0.05f)));
}

inline int32_t clampTap(int64_t samples)
{
    // The clamp takes 64-bit input so that a very long delay is limited before it is narrowed to
    // 32 bits.
    return int32_t(std::clamp<int64_t>(samples, 0, CStereoModDelay_32::kRingLength));
}

}  // namespace

void CRecursiveSine::init(double rate_, double frequency_, double phase_)
{
    w = frequency_ * kTwoPi / 44100.0;
    rate = rate_ > 1.0 ? rate_ : 44100.0;
    frequency = frequency_;
    phase = phase_;
    dirty = true;
}

void CRecursiveSine::setRate(double rate_)
{
    if (rate_ > 1.0) {
        rate = rate_;
        dirty = true;
    }
}

void CRecursiveSine::setFrequency(double frequency_)
{
    if (frequency_ > 0.0) {
        frequency = frequency_;
        dirty = true;
    }
}

void CRecursiveSine::restart()
{
    // Seeds the identity sin(x) = 2 cos(w) sin(x - w) - sin(x - 2w): with the two samples before
    // the phase stored, the next value of the recurrence is sin(phase).
    w = frequency * kTwoPi / rate;
    k = 2.0 * std::cos(w);
    y1 = std::sin(phase - w);
    y2 = std::sin(phase - 2.0 * w);
    dirty = false;
}

CStereoModDelay_32::CStereoModDelay_32()
{
    // A failed allocation leaves a null pointer instead of throwing; process and the clearing code
    // check isAllocated before they touch a ring. The extra cell is index 0, the mirror of the
    // last one.
    ringL = new (std::nothrow) float[kRingLength + 1]();
    ringR = new (std::nothrow) float[kRingLength + 1]();
    oscL.init(sampleRate, 490.0, 0.0);
    oscR.init(sampleRate, 44100.0 / 120.0, 0.0);
}

CStereoModDelay_32::~CStereoModDelay_32()
{
    delete[] ringL;
    delete[] ringR;
}

void CStereoModDelay_32::setRates(float a, float b)
{
    a = std::clamp(a, 0.0f, 1.0f);
    b = std::clamp(b, 0.0f, 1.0f);
    periodL = periodFor(sampleRate, a);
    periodR = periodFor(sampleRate, b);
    oscL.setFrequency(double(sampleRate) / double(periodL));
    oscR.setFrequency(double(sampleRate) / double(periodR));
}

void CStereoModDelay_32::setDepths(float a, float b)
{
    a = std::clamp(a, 0.0f, 1.0f);
    b = std::clamp(b, 0.0f, 1.0f);
    // At 44,100 Hz a full amount gives 2,205 frames and an amount of 0.5 gives 551, cut from
    // 551.25.
    depthL = int32_t(0.05f * sampleRate * a * a);
    depthR = int32_t(0.05f * sampleRate * b * b);
    halfDepthL = float(depthL) * 0.5f;
    halfDepthR = float(depthR) * 0.5f;
}

void CStereoModDelay_32::setDelays(float msL, float msR)
{
    // 250 ms at 44,100 Hz is 11,025 frames before the clamp.
    tapL = clampTap(int64_t(double(msL) / 1000.0 * double(sampleRate)));
    tapR = clampTap(int64_t(double(msR) / 1000.0 * double(sampleRate)));
    if (!isAllocated() || !ringsWritten)
        return;
    std::fill(ringL + tapL, ringL + kRingLength + 1, 0.0f);
    std::fill(ringR + tapR, ringR + kRingLength + 1, 0.0f);
}

void CStereoModDelay_32::setFeedback(float damp, double q)
{
    // q acts as a gain per frame, so a longer tap gets a smaller gain and the decay over time
    // stays the same. With q = 0.9999 and a tap of 11,025 the gain is about 0.33.
    feedbackL = float(std::pow(q, double(tapL)));
    feedbackR = float(std::pow(q, double(tapR)));
    direct = 1.0f - damp;
    filterCoefficient = kFilterFactor * damp;
}

void CStereoModDelay_32::setSampleRate(float rate)
{
    if (!(rate > 0.0f))
        return;
    // The ratio needs the old rate, so it is taken before sampleRate is replaced. Periods scale
    // with the rate, which leaves the oscillators' frequencies valid; only their rate is updated.
    const double scale = double(rate) / double(sampleRate);
    tapL = clampTap(int64_t(tapL * scale));
    tapR = clampTap(int64_t(tapR * scale));
    periodL = std::max(1, int32_t(periodL * scale));
    periodR = std::max(1, int32_t(periodR * scale));
    depthL = int32_t(depthL * scale);
    depthR = int32_t(depthR * scale);
    halfDepthL = float(depthL) * 0.5f;
    halfDepthR = float(depthR) * 0.5f;
    sampleRate = rate;
    oscL.setRate(rate);
    oscR.setRate(rate);
    clearRings();
    writeL = writeR = 1;
    filterL = filterR = 0.0f;
    modDelayL = modDelayR = 0.0f;
    targetL = targetR = 0.0f;
}

void CStereoModDelay_32::clearRings()
{
    if (!isAllocated() || !ringsWritten)
        return;
    std::fill(ringL, ringL + kRingLength + 1, 0.0f);
    std::fill(ringR, ringR + kRingLength + 1, 0.0f);
    ringsWritten = false;
}

void CStereoModDelay_32::clear()
{
    // Write positions and oscillator phases carry on from where they were.
    clearRings();
    filterL = filterR = 0.0f;
    modDelayL = modDelayR = 0.0f;
    targetL = targetR = 0.0f;
}

void CStereoModDelay_32::process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames)
{
    if (!isAllocated())
        return;
    ringsWritten = true;
    static constexpr int32_t kLast = kRingLength;
    // Settings read once per block; every index stays within 0..kLast whatever a setter wrote.
    const int32_t tL = std::clamp(tapL, 0, kLast);
    const int32_t tR = std::clamp(tapR, 0, kLast);
    const float fL = feedbackL;
    const float fR = feedbackR;
    const float dry = direct;
    const float wet = filterCoefficient;
    const float hL = halfDepthL;
    const float hR = halfDepthR;
    float* const rL = ringL;
    float* const rR = ringR;
    int32_t wL = std::clamp(writeL, 1, kLast);
    int32_t wR = std::clamp(writeR, 1, kLast);
    float dL = std::clamp(modDelayL, 0.0f, float(kLast - 1));
    float dR = std::clamp(modDelayR, 0.0f, float(kLast - 1));
    float zL = filterL;
    float zR = filterR;
    float aimL = targetL;
    float aimR = targetR;

    auto read = [](const float* ring, int32_t write, float delay) {
        float p = float(write) - delay;
        // For a write position of 1 and a delay of 0.5, p becomes kLast + 0.5, halfway between the
        // last two cells. Should the sum round up to kLast + 1, the clamped index gets a fraction
        // of 1 and still returns the last cell.
        if (p < 1.0f)
            p += float(kLast);
        const int32_t i = std::clamp(int32_t(p), 1, kLast);
        return ring[i - 1] + (p - float(i)) * (ring[i] - ring[i - 1]);
    };

    for (int32_t n = 0; n < frames; ++n) {
        const float xL = inL[n];
        const float xR = inR[n];
        const float yL = read(rL, wL, dL);
        const float yR = read(rR, wR, dR);
        outL[n] = yL;
        outR[n] = yR;
        // This cell may already hold feedback placed there a tap earlier, so the input is added
        // rather than stored.
        rL[wL] += xL;
        rR[wR] += xR;
        zL = yL * dry + zL * wet;
        zR = yR * dry + zR * wet;
        int32_t crossR = wR + tR;
        if (crossR > kLast)
            crossR -= kLast;
        int32_t crossL = wL + tL;
        if (crossL > kLast)
            crossL -= kLast;
        // Plain assignment discards the sample left from the previous lap, which keeps the
        // addition above from piling up lap after lap.
        rR[crossR] = -fL * zL;
        rL[crossL] = -fR * zR;
        if (++wL > kLast) {
            // The mirror is copied once the last cell has received its input, so a read between
            // cells 0 and 1 continues smoothly across the wrap.
            rL[0] = rL[kLast];
            wL = 1;
        }
        if (++wR > kLast) {
            rR[0] = rR[kLast];
            wR = 1;
        }
        // Adding 1 shifts a sine from -1..1 to 0..2, so half the depth as factor sweeps the aim
        // between 0 and the full depth.
        aimL = float(oscL.tick() + 1.0) * hL;
        aimR = float(oscR.tick() + 1.0) * hR;
        // The read distance closes 1% of the gap per frame, and the new value takes effect with
        // the next frame's read.
        dL += (aimL - dL) * 0.01f + 1e-19f;
        dR += (aimR - dR) * 0.01f + 1e-19f;
    }
    writeL = wL;
    writeR = wR;
    modDelayL = dL;
    modDelayR = dR;
    targetL = aimL;
    targetR = aimR;
    filterL = zL;
    filterR = zR;
}
