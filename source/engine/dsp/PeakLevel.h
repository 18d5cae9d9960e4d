#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// The largest magnitude of a block for the level meters, NaNs skipped: max(peak, |x|) keeps the
// peak when x is not a number. Four lanes at once; the maximum of a set does not depend on the
// order it is taken in, so the answer is the one-by-one loop's to the bit.
inline float peakSkippingNaN(const float* samples, int32_t frames)
{
    using Lanes = float __attribute__((vector_size(16)));
    using Bits = int32_t __attribute__((vector_size(16)));
    const Bits magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    Lanes peaks = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        Lanes x;
        std::memcpy(&x, samples + i, sizeof(x));
        x = (Lanes)((Bits)x & magnitude);
        // A comparison with a NaN is false: the lane keeps its peak. The max instruction gives
        // x > peaks ? x : peaks, its second operand when either is a NaN.
#if defined(__SSE__)
        peaks = (Lanes)_mm_max_ps((__m128)x, (__m128)peaks);
#else
        peaks = x > peaks ? x : peaks;
#endif
    }
    float peak = std::max(std::max(peaks[0], peaks[1]), std::max(peaks[2], peaks[3]));
    for (; i < frames; ++i) {
        const float x = std::fabs(samples[i]);
        peak = x > peak ? x : peak;
    }
    return peak;
}
