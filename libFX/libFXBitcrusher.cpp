/*
 * Lowers the resolution and sample rate of a stereo signal by holding quantised samples until a
 * phase accumulator passes 1. setParameter stores the controls and updateMapping derives the level
 * count and phase increment from two of them; process scales the increment by rateFactor, adds
 * smoothed noise to the phase and blends the held samples with the input. Both channels share one
 * phase, so they are always captured together.
 */
#include "libFX/libFXBitcrusher.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "libFX/NoiseMultiplierTable.h"
#include "platform/os/OsProcessClock.h"

namespace libFX {

namespace {

constexpr float kBaseRate = 44100.0f;

// One generator for the whole program. Each block loads it, runs its frames and stores it back;
// blocks on different threads may interleave their runs, which only reorders jitter noise.
std::atomic<uint32_t> noiseState{0};
// With a multiplier of 0 the sequence would stick at 1, so process seeds before it draws.
std::atomic<uint32_t> noiseMultiplier{0};
std::atomic<bool> noiseSeeded{false};

// The first process of any instance seeds the generator from the process clock, unless it was
// seeded before.
void ensureNoiseSeeded()
{
    if (noiseSeeded.load(std::memory_order_acquire))
        return;
    static std::once_flag once;
    std::call_once(once, [] {
        // Checked again inside the once-call so that an explicit seed set in the meantime is kept.
        if (!noiseSeeded.load(std::memory_order_acquire))
            libFXBitcrusher::seedSharedNoise(os::processClockMs());
    });
}

}  // namespace

// Derives levels and increment from the default controls, so they are valid before any parameter
// is set.
libFXBitcrusher::libFXBitcrusher() { updateMapping(); }

libFXBitcrusher::SharedNoise libFXBitcrusher::getSharedNoise()
{
    return {noiseState.load(std::memory_order_relaxed), noiseMultiplier.load(std::memory_order_relaxed)};
}

void libFXBitcrusher::seedSharedNoise(uint32_t c)
{
    const uint32_t state = c * kNoiseMultiplierTable[c % kNumNoiseMultipliers];
    noiseState.store(state, std::memory_order_relaxed);
    noiseMultiplier.store(kNoiseMultiplierTable[state % kNumNoiseMultipliers], std::memory_order_relaxed);
    // Stored last with release order: a thread that sees the flag through its acquire load also
    // sees the state and multiplier.
    noiseSeeded.store(true, std::memory_order_release);
}

void libFXBitcrusher::setSampleRate(float value)
{
    CFXBase::setSampleRate(value);
    setTailLength(1);
    // Keeps the hold time independent of the host rate: at 88200 Hz the factor is 0.5 and each
    // hold spans twice as many samples.
    rateFactor = kBaseRate / value;
}

void libFXBitcrusher::updateMapping()
{
    const float u = 1.0f - bits;
    // Bits 1 gives 16002 levels and bits 0 gives 2; the curve drops steeply just below 1.
    levels = (1.0f - 501.0f * u / (500.0f * u + 1.0f)) * 16000.0f + 2.0f;
    levelStep = 1.0f / levels;
    const float v = 1.0f - rate / kBaseRate;
    // A rate of 44100 gives an increment of 1, a capture on every sample at that host rate; a rate
    // of 0 gives 0.01.
    increment = (1.0f - 15.0f * v / (14.0f * v + 1.0f)) * 0.99f + 0.01f;
}

void libFXBitcrusher::setParameter(int32_t id, float value)
{
    switch (id) {
    case kBits:
        bits = value;
        updateMapping();
        break;
    case kRate:
        rate = value;
        updateMapping();
        break;
    case kMix:
        mix = value;
        break;
    case kJitter:
        jitter = value;
        break;
    case kJitterSpeed:
        jitterSpeed = value;
        break;
    default:
        break;
    }
}

int32_t libFXBitcrusher::reset()
{
    heldLeft = heldRight = 0.0f;
    phase = 0.0f;
    jitterState = 0.0f;
    return 0;
}

void libFXBitcrusher::process(float** input, float** output, int32_t frames, double /*value*/)
{
    if (passThroughWhenBypassed(input, output, frames))
        return;
    ensureNoiseSeeded();

    const float d = increment * rateFactor;
    const float k = jitterSpeed * jitterSpeed * jitterSpeed * jitterSpeed * jitterSpeed;
    // The fifth power spreads out the slow settings; for speeds 0 to 1 the smoothing coefficient
    // runs from 0.001 to 1.
    const float c = 0.999f * k + 0.001f;
    const bool quantise = bits < 1.0f;
    uint32_t state = noiseState.load(std::memory_order_relaxed);
    const uint32_t multiplier = noiseMultiplier.load(std::memory_order_relaxed);

    for (int32_t i = 0; i < frames; ++i) {
        // Takes the upper 16 bits, because the low bits of such a generator repeat after short
        // periods.
        const float n = static_cast<float>(state >> 16) / 65535.0f;
        state = state * multiplier + 1u;
        // One-pole smoothing towards noise within plus or minus 2 x jitter x d, so the jitter
        // scales with the hold rate.
        jitterState += ((2.0f * n - 1.0f) * 2.0f * jitter * d - jitterState) * c;

        // Both inputs are read before either output is written, so the buffers may be the same.
        const float inL = input[0][i];
        const float inR = input[1][i];
        float xl = inL;
        float xr = inR;
        if (quantise) {
            // Truncation rounds towards zero: with 2 levels, 0.7 becomes 0.5 and anything smaller
            // than 0.5 in magnitude becomes 0.
            xl = std::trunc(xl * levels) * levelStep;
            xr = std::trunc(xr * levels) * levelStep;
        }
        float p = jitterState + d + phase;
        if (p < 0.0f) {
            p = p - std::trunc(p);
            if (p < 0.0f)
                p = 1.0f - p;
        }
        if (p >= 1.0f) {
            heldLeft = xl;
            heldRight = xr;
            // Keeping the fraction preserves the average rate: without jitter, d = 0.4 from phase
            // 0 goes 0.4, 0.8, 1.2, captures there and continues from 0.2.
            phase = p - std::trunc(p);
        } else {
            phase = p;
        }
        output[0][i] = inL + (heldLeft - inL) * mix;
        output[1][i] = inR + (heldRight - inR) * mix;
    }
    noiseState.store(state, std::memory_order_relaxed);
}

}  // namespace libFX
