/*
 * Stateless stages that reshape one cycle of a table in the time domain: rate and bit crushing,
 * phase bending, formant scaling and sync. They write kWaveLength samples to out, and the paired
 * Active functions tell whether a stage has an audible setting. applyXCiteBend, applyFormant and
 * applySync still read their input after writing output, so in and out must not overlap there; the
 * two crushers also work in place. The reads interpolate linearly, most of them wrapping at the
 * end of the cycle.
 */
#include "source/engine/wavetable/TableWaveTransforms.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace TableWave {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFormantFadeLength = 409;
constexpr int kSeamFadeLength = 256;
// 10^(-5/20): the crusher's level drop of up to 5 dB.
constexpr float kCrushHeadroom = 0.56234133f;

std::array<float, kWaveLength> makeSyncWindow()
{
    std::array<float, kWaveLength> window{};
    for (int i = 0; i < kWaveLength; ++i) {
        const double c = std::cos(2.0 * kPi * i / 2047.0);
        // A Blackman window written in powers of the cosine: 0.16 - 0.5 + 0.34 = 0 at the ends and
        // 0.16 + 0.5 + 0.34 = 1 at the peak.
        window[i] = static_cast<float>(0.16 * c * c - 0.5 * c + 0.34);
    }
    return window;
}

const std::array<float, kWaveLength> gSyncWindow = makeSyncWindow();

// The read without wrap: the caller keeps int(p) + 1 inside the buffer.
double readLinear(const float* s, double p)
{
    const int i = static_cast<int>(p);
    return s[i] + (p - i) * (double(s[i + 1]) - s[i]);
}

}  // namespace

const float* syncWindow() { return gSyncWindow.data(); }

double readLinearWrap(const float* s, int length, double p)
{
    int i = static_cast<int>(p);
    // A position that rounds up to the length reads the first sample.
    while (i >= length)
        i -= length;
    if (i < 0)
        i = 0;
    // The last sample interpolates toward the first: with length 512, position 511.5 lies halfway
    // between samples 511 and 0.
    const int j = i + 1 >= length ? i + 1 - length : i + 1;
    const double fraction = p - std::floor(p);
    return s[i] + fraction * (double(s[j]) - s[i]);
}

float readCycleAtPhase(const float* s, double p)
{
    const float x = static_cast<float>(kWaveLength) * static_cast<float>(p);
    int i = static_cast<int>(x);
    const float fraction = x - static_cast<float>(i);
    // A phase just below 1 can round up to the full length in float; it then reads sample 0. One
    // subtraction is enough for phases below 2.
    if (i >= kWaveLength)
        i -= kWaveLength;
    const int j = i + 1 < kWaveLength ? i + 1 : 0;
    return s[i] + fraction * (s[j] - s[i]);
}

void resampleToWave(const float* s, int length, float* out)
{
    if (length == kWaveLength) {
        std::copy(s, s + kWaveLength, out);
        return;
    }
    const float step = static_cast<float>(length) / static_cast<float>(kWaveLength);
    double p = 0.0;
    for (int n = 0; n < kWaveLength; ++n) {
        out[n] = static_cast<float>(readLinearWrap(s, length, p));
        p += step;
    }
}

// Maps 0..1 onto itself with both ends fixed, and f = 0 is the identity. At t = 0.5, f = 1 gives
// 1/3 and f = -1 gives 2/3. Each sign has its own form so that the denominator never falls below
// 1.
float bendCurve(float t, float f)
{
    if (f < 0.0f)
        return (1.0f - f) * t / (1.0f - f * t);
    return 1.0f - (1.0f + f) * (1.0f - t) / ((1.0f - t) * f + 1.0f);
}

// Bends the second half with the opposite sign, which makes the curve symmetric about its centre:
// f = 1 maps 0.25 to 1/6 and 0.75 to 5/6, while 0.5 stays in place.
float bendCurveMirrored(float t, float f)
{
    if (t < 0.5f)
        return 0.5f * bendCurve(2.0f * t, f);
    const double c = (double(t) - 0.5) * 2.0;
    return 0.5f + 0.5f * bendCurve(static_cast<float>(c), -f);
}

bool rateCrushActive(float crusher, int32_t crusherMode)
{
    return crusher < 0.999f && (crusherMode == kCrushRate || crusherMode == kCrushBoth);
}

void applyRateCrush(const float* s, int length, float rate, float* out)
{
    float wave[kWaveLength];
    resampleToWave(s, length, wave);
    float hold = wave[0];
    double accumulator = 0.0;
    for (int n = 0; n < kWaveLength; ++n) {
        accumulator += rate;
        if (accumulator >= 1.0) {
            // Keeps the remainder, so that the average rate is right when 1 / rate is not whole.
            // With rate 0.25, samples 0 to 2 hold wave[0], 3 to 6 hold wave[3] and 7 to 10 hold
            // wave[7].
            accumulator -= static_cast<int64_t>(accumulator);
            hold = wave[n];
        }
        out[n] = hold;
    }
}

void applyXCiteBend(const float* in, int length, float xcite, int32_t xciteMode, float* out)
{
    // A square that keeps its sign, for fine control near 0: 0.5 gives 5 and -0.5 gives -5.
    const float f = 20.0f * xcite * std::fabs(xcite);
    for (int n = 0; n < kWaveLength; ++n) {
        const float t = static_cast<float>(n) / static_cast<float>(kWaveLength);
        const float y = xciteMode == kXCiteMid ? bendCurveMirrored(t, f) : bendCurve(t, f);
        const float position = y * static_cast<float>(length);
        out[n] = static_cast<float>(readLinearWrap(in, length, position));
    }
}

bool formantActive(float formant) { return std::fabs(formant) >= 0.01f; }

void applyFormant(const float* in, float formant, int32_t formantMode, float* out)
{
    const float d = formant;
    // The read step: formant 0.5 gives 3.5, which squeezes the cycle into the first part of out,
    // and -0.5 gives 1 / 3.5, which stretches the start of the cycle over all of it.
    float h = 10.0f * d * d + 1.0f;
    if (d < 0.0f)
        h = 1.0f / h;
    std::fill(out, out + kWaveLength, 0.0f);
    int written = 0;
    for (double p = 0.0; written < kWaveLength && static_cast<int>(p) + 1 < kWaveLength; p += h)
        out[written++] = static_cast<float>(readLinear(in, p));

    const float last = in[kWaveLength - 1];
    switch (formantMode) {
    case kFormantFade:
        // A stretched cycle is cut off midway, so its end is ramped down to 0 to avoid a jump at
        // the wrap.
        if (d < 0.0f) {
            const int start = kWaveLength - kFormantFadeLength;
            for (int k = 0; k < kFormantFadeLength; ++k)
                out[start + k] *= static_cast<float>(kFormantFadeLength - 1 - k) / kFormantFadeLength;
        }
        break;
    case kFormantXFade:
    case kFormantXFade2:
        // Holds the last input sample where the squeezed cycle left zeros, so that the crossfade
        // below starts from the cycle's end value.
        std::fill(out + written, out + kWaveLength, last);
        if (formantMode == kFormantXFade || d > 0.0f) {
            // Blends head and tail into each other. At k = 0 the weight is 0.5, so the first and
            // last samples meet at their average; it falls toward 0 further in.
            for (int k = 0; k < kSeamFadeLength; ++k) {
                const float w =
                    static_cast<float>(0.5 - 0.5 * std::cos((1.0 - double(k) / kSeamFadeLength) * kPi / 2.0));
                const float a = out[k];
                const float b = out[kWaveLength - 1 - k];
                out[k] = a + (b - a) * w;
                out[kWaveLength - 1 - k] = b - (b - a) * w;
            }
        } else {
            // Only the tail changes here: the weight is 1 at the last sample, which returns to the
            // input's own, so the cycle wraps as the input did.
            for (int k = 0; k < kSeamFadeLength; ++k) {
                const float w = static_cast<float>(0.5 - 0.5 * std::cos((1.0 - double(k) / kSeamFadeLength) * kPi));
                float& sample = out[kWaveLength - 1 - k];
                sample += (in[kWaveLength - 1 - k] - sample) * w;
            }
        }
        break;
    default:
        break;
    }
}

bool syncActive(float sync) { return sync >= 0.0005f; }

void applySync(const float* in, float sync, int32_t syncBase, float* out)
{
    // Sync 0.5 runs through the input 16.5 times per cycle.
    const float q = 31.0f * sync + 1.0f;
    double p = 0.0;
    for (int n = 0; n < kWaveLength; ++n) {
        out[n] = static_cast<float>(readLinearWrap(in, kWaveLength, p));
        p += q;
        while (p >= kWaveLength)
            p -= kWaveLength;
    }
    // Fades the effect in over small settings, so that passing the syncActive threshold makes no
    // large jump. f reaches 1 at sync 0.05, or at 1/7 for the windowed add.
    const float f = std::min(1.0f, (syncBase == kSyncWindowedAdd ? 7.0f : 20.0f) * sync);
    const bool windowed = syncBase == kSyncWindowedPure || syncBase == kSyncWindowedAdd;
    const bool adds = syncBase == kSyncWindowedAdd || syncBase == kSyncAdd;
    if (windowed) {
        const float* window = syncWindow();
        for (int n = 0; n < kWaveLength; ++n)
            out[n] = out[n] * (f * 1.2f) * window[n];
    }
    if (adds) {
        for (int n = 0; n < kWaveLength; ++n)
            out[n] = (f < 1.0f ? out[n] * f : out[n]) + in[n];
    } else if (f > 0.0f) {
        for (int n = 0; n < kWaveLength; ++n)
            out[n] = (1.0f - f) * in[n] + f * out[n];
    }
}

bool bitCrushActive(float crusher, int32_t crusherMode)
{
    return (crusherMode == kCrushBits || crusherMode == kCrushBoth) && crusher <= 0.999f;
}

void applyBitCrush(const float* in, float crusher, float* out)
{
    const float e = crusher;
    const float inverse = 1.0f - e;
    // Crusher 1 gives k = 0, the dry signal; from 0.5 down the output is fully quantised.
    const float k = std::min(1.0f, 2.0f * inverse);
    const float steps = 13.0f * e * e + 1.0f;
    const float scale = (1.0f + inverse * (kCrushHeadroom - 1.0f)) / steps;
    for (int n = 0; n < kWaveLength; ++n) {
        const float x = in[n];
        // Rounds away from zero, so quiet samples move up to the first step and only exact zeros
        // stay 0. At crusher 0 there is one step, and any other sample becomes about +0.56 or
        // -0.56.
        float q = x > 0.0f ? std::ceil(steps * x) : std::floor(steps * x);
        // The step count need not be whole. At crusher 0.5 it is 4.25, so a full-scale sample
        // rounds up to 5 and is brought back to 4.25, which keeps the peak at the intended level.
        q = std::clamp(q, -steps, steps);
        out[n] = x * (1.0f - k) + q * k * scale;
    }
}

}  // namespace TableWave
