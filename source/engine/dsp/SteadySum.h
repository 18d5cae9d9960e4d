#pragma once

#include <cstdint>
#include <cstring>

#include "source/engine/dsp/PeakLevel.h"
#include "source/engine/dsp/WideLanes.h"

// from[i] *= gain, and the product added to to[i]: the master mixer's steady sum of a voice
// block into its bus. Four lanes at once by hand: the compiler's own vector loop spends about as
// much on its overlap checks and remainder set-up as on the block's 64 frames.
inline void scaleAddInto(float* from, float* to, float gain, int32_t frames)
{
    const peaklevel::Lanes lanes = {gain, gain, gain, gain};
    int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        peaklevel::Lanes x;
        peaklevel::Lanes sum;
        std::memcpy(&x, from + i, sizeof(x));
        x *= lanes;
        std::memcpy(from + i, &x, sizeof(x));
        std::memcpy(&sum, to + i, sizeof(sum));
        sum += x;
        std::memcpy(to + i, &sum, sizeof(sum));
    }
    for (; i < frames; ++i) {
        const float x = from[i] * gain;
        from[i] = x;
        to[i] += x;
    }
}

// scaleMeasuringPeak with a constant gain followed by scaleAddInto with sumGain, in one pass:
// the answer is the peak of samples[i] * gain, the block left holding those times sumGain.
// Sixteen frames a turn: the loop's own count and branch would otherwise be a quarter of it.
[[gnu::always_inline]] inline float scaleMeasuringPeakIntoSumFourLanes(float* samples, float gain, float sumGain,
                                                                      float* to, int32_t frames)
{
    const peaklevel::Lanes constant = {gain, gain, gain, gain};
    const peaklevel::Lanes sumLanes = {sumGain, sumGain, sumGain, sumGain};
    peaklevel::Lanes peaks = {0.0f, 0.0f, 0.0f, 0.0f};
    const auto group = [&](int32_t i) {
        peaklevel::Lanes x;
        peaklevel::Lanes sum;
        std::memcpy(&x, samples + i, sizeof(x));
        x *= constant;
        peaks = peaklevel::withMagnitude(peaks, x);
        x *= sumLanes;
        std::memcpy(samples + i, &x, sizeof(x));
        std::memcpy(&sum, to + i, sizeof(sum));
        sum += x;
        std::memcpy(to + i, &sum, sizeof(sum));
    };
    int32_t i = 0;
    for (; i + 16 <= frames; i += 16) {
        group(i);
        group(i + 4);
        group(i + 8);
        group(i + 12);
    }
    for (; i + 4 <= frames; i += 4)
        group(i);
    float peak = peaklevel::largestLane(peaks);
    for (; i < frames; ++i) {
        float x = samples[i] * gain;
        peak = peaklevel::withMagnitude(peak, x);
        x *= sumGain;
        samples[i] = x;
        to[i] += x;
    }
    return peak;
}

// The same, eight lanes at once: only on a processor where wideLanesAvailable().
[[gnu::target("avx")]] float scaleMeasuringPeakIntoSumWide(float* samples, float gain, float sumGain, float* to,
                                                          int32_t frames);

// The four-lane form out of line, for a processor without AVX: inline, it would lie unused in the
// middle of the render's code and push other code out of the instruction cache.
[[gnu::cold]] float scaleMeasuringPeakIntoSumNarrow(float* samples, float gain, float sumGain, float* to,
                                                    int32_t frames);

// The amplifier's steady block into the sum, in the widest form this processor runs.
[[gnu::always_inline]] inline float scaleMeasuringPeakIntoSum(float* samples, float gain, float sumGain, float* to,
                                                             int32_t frames)
{
    if (wideLanesAvailable())
        return scaleMeasuringPeakIntoSumWide(samples, gain, sumGain, to, frames);
    return scaleMeasuringPeakIntoSumNarrow(samples, gain, sumGain, to, frames);
}
