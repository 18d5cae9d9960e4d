#include "source/engine/amp/AmpGainCurve.h"

#include <algorithm>

#include <immintrin.h>

namespace ampcurve {

namespace {

// The four-lane pass's operations on eight frames a turn, the frames past the last eight left
// to the four-lane pass from there; the peak is a maximum of magnitudes, the same whichever
// lanes gather them (no lane's peak is ever a NaN).
template <bool kLevelRamps, bool kPanRamps, bool kIntoSum>
[[gnu::target("avx")]] float wide(float* samples, const GainCurve& c, int32_t n, float sumGain, float* to)
{
    const __m256 level = _mm256_set1_ps(c.level);
    const __m256 levelRange = _mm256_set1_ps(c.levelRange);
    const __m256 frames = _mm256_set1_ps(c.frames);
    const __m256 pan = _mm256_set1_ps(c.pan);
    const __m256 panRange = _mm256_set1_ps(c.panRange);
    const __m256 panStep = _mm256_set1_ps(c.panStep);
    const __m256 sum = _mm256_set1_ps(sumGain);
    const __m256 eight = _mm256_set1_ps(8.0f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 index = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    __m256 peaks = _mm256_setzero_ps();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 l = level;
        if constexpr (kLevelRamps)
            l = _mm256_add_ps(level, _mm256_div_ps(_mm256_mul_ps(levelRange, index), frames));
        __m256 p = pan;
        if constexpr (kPanRamps)
            p = _mm256_add_ps(pan, _mm256_mul_ps(_mm256_mul_ps(panRange, index), panStep));
        __m256 x = _mm256_mul_ps(_mm256_loadu_ps(samples + i), _mm256_mul_ps(l, p));
        // max answers its second operand, the peaks, where the product is not a number.
        peaks = _mm256_max_ps(_mm256_and_ps(x, magnitude), peaks);
        if constexpr (kIntoSum) {
            x = _mm256_mul_ps(x, sum);
            _mm256_storeu_ps(to + i, _mm256_add_ps(_mm256_loadu_ps(to + i), x));
        }
        _mm256_storeu_ps(samples + i, x);
        index = _mm256_add_ps(index, eight);
    }
    const __m128 four = _mm_max_ps(_mm256_castps256_ps128(peaks), _mm256_extractf128_ps(peaks, 1));
    peaklevel::Lanes lanes;
    std::memcpy(&lanes, &four, sizeof(lanes));
    if (i == n)
        return peaklevel::largestLane(lanes);
    const float rest = fourLanesFrom<kLevelRamps, kPanRamps, kIntoSum>(samples, c, i, n, sumGain, to);
    return std::max(peaklevel::largestLane(lanes), rest);
}

}  // namespace

template <bool kIntoSum>
[[gnu::target("avx")]] float scaleWide(float* samples, const GainCurve& c, int32_t n, float sumGain, float* to)
{
    if (c.levelRamps)
        return c.panRamps ? wide<true, true, kIntoSum>(samples, c, n, sumGain, to)
                          : wide<true, false, kIntoSum>(samples, c, n, sumGain, to);
    return c.panRamps ? wide<false, true, kIntoSum>(samples, c, n, sumGain, to)
                      : wide<false, false, kIntoSum>(samples, c, n, sumGain, to);
}

template float scaleWide<false>(float*, const GainCurve&, int32_t, float, float*);
template float scaleWide<true>(float*, const GainCurve&, int32_t, float, float*);

}  // namespace ampcurve
