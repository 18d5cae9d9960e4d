#include "source/engine/dsp/SteadySum.h"

#include <immintrin.h>

// Each sample's two products as the four-lane loop makes them; the peak is a maximum of
// magnitudes, the same whichever lanes gather them (no lane's peak is ever a NaN).
[[gnu::target("avx")]] float scaleMeasuringPeakIntoSumWide(float* samples, float gain, float sumGain, float* to,
                                                          int32_t frames)
{
    const __m256 constant = _mm256_set1_ps(gain);
    const __m256 sumLanes = _mm256_set1_ps(sumGain);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 peaks = _mm256_setzero_ps();
    int32_t i = 0;
    // Two groups a turn: the loop's own count and branch would otherwise be a third of it.
#pragma GCC unroll 2
    for (; i + 8 <= frames; i += 8) {
        __m256 x = _mm256_mul_ps(_mm256_loadu_ps(samples + i), constant);
        // max answers its second operand, the peaks, where the product is not a number.
        peaks = _mm256_max_ps(_mm256_and_ps(x, magnitude), peaks);
        x = _mm256_mul_ps(x, sumLanes);
        _mm256_storeu_ps(samples + i, x);
        _mm256_storeu_ps(to + i, _mm256_add_ps(_mm256_loadu_ps(to + i), x));
    }
    __m128 four = _mm_max_ps(_mm256_castps256_ps128(peaks), _mm256_extractf128_ps(peaks, 1));
    peaklevel::Lanes lanes;
    std::memcpy(&lanes, &four, sizeof(lanes));
    // The last frames as the four-lane loop takes them.
    const float rest = scaleMeasuringPeakIntoSumFourLanes(samples + i, gain, sumGain, to + i, frames - i);
    return std::max(peaklevel::largestLane(lanes), rest);
}

float scaleMeasuringPeakIntoSumNarrow(float* samples, float gain, float sumGain, float* to, int32_t frames)
{
    return scaleMeasuringPeakIntoSumFourLanes(samples, gain, sumGain, to, frames);
}
