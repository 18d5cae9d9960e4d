#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace peaklevel {

using Lanes = float __attribute__((vector_size(16)));
using Bits = int32_t __attribute__((vector_size(16)));

// max(peaks, |x|) per lane. A comparison with a NaN is false: the lane keeps its peak. The max
// instruction gives x > peaks ? x : peaks, its second operand when either is a NaN.
inline Lanes withMagnitude(Lanes peaks, Lanes x)
{
    const Bits magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    x = (Lanes)((Bits)x & magnitude);
#if defined(__SSE__)
    return (Lanes)_mm_max_ps((__m128)x, (__m128)peaks);
#else
    return x > peaks ? x : peaks;
#endif
}

inline float withMagnitude(float peak, float x)
{
    x = std::fabs(x);
    return x > peak ? x : peak;
}

inline float largestLane(Lanes peaks) { return std::max(std::max(peaks[0], peaks[1]), std::max(peaks[2], peaks[3])); }

}  // namespace peaklevel

// The largest magnitude of a block for the level meters, NaNs skipped: max(peak, |x|) keeps the
// peak when x is not a number. Four lanes at once; the maximum of a set does not depend on the
// order it is taken in, so the answer is the one-by-one loop's to the bit.
inline float peakSkippingNaN(const float* samples, int32_t frames)
{
    peaklevel::Lanes peaks = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        peaklevel::Lanes x;
        std::memcpy(&x, samples + i, sizeof(x));
        peaks = peaklevel::withMagnitude(peaks, x);
    }
    float peak = peaklevel::largestLane(peaks);
    for (; i < frames; ++i)
        peak = peaklevel::withMagnitude(peak, samples[i]);
    return peak;
}

// samples[i] *= gains[i] (gains null: *= gain) in place, answering peakSkippingNaN of the
// products: one pass instead of a multiply and a second read for the meter.
inline float scaleMeasuringPeak(float* samples, const float* gains, float gain, int32_t frames)
{
    const peaklevel::Lanes constant = {gain, gain, gain, gain};
    peaklevel::Lanes peaks = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        peaklevel::Lanes x;
        std::memcpy(&x, samples + i, sizeof(x));
        peaklevel::Lanes g = constant;
        if (gains)
            std::memcpy(&g, gains + i, sizeof(g));
        x *= g;
        std::memcpy(samples + i, &x, sizeof(x));
        peaks = peaklevel::withMagnitude(peaks, x);
    }
    float peak = peaklevel::largestLane(peaks);
    for (; i < frames; ++i) {
        samples[i] *= gains ? gains[i] : gain;
        peak = peaklevel::withMagnitude(peak, samples[i]);
    }
    return peak;
}
