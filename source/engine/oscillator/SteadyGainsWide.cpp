#include "source/engine/oscillator/SteadyGains.h"

#include <immintrin.h>

namespace steadygains {

// The forms the render calls out of line. The eight-lane ones: the four-lane loops' operations in
// their order, on eight frames a turn; the frames past the
// last eight go through the four-lane loop.
template <bool kInverted, bool kCentred>
[[gnu::target("avx")]] void monoWide(float* left, float* right, float* outL, float* outR, float linearGain,
                                     float panLeft, float panRight, int32_t frames)
{
    const __m256 gain = _mm256_set1_ps(linearGain);
    const __m256 gainLeft = _mm256_set1_ps(panLeft);
    const __m256 gainRight = _mm256_set1_ps(panRight);
    const __m256 sign = _mm256_set1_ps(-1.0f);
    const __m256 guard = _mm256_set1_ps(kDenormalGuard);
    int32_t i = 0;
    for (; i + 8 <= frames; i += 8) {
        const __m256 gained = _mm256_mul_ps(_mm256_loadu_ps(left + i), gain);
        const __m256 l = _mm256_mul_ps(gained, gainLeft);
        const __m256 r = kCentred ? l : _mm256_mul_ps(gained, gainRight);
        const __m256 outLeft = _mm256_add_ps(kInverted ? _mm256_mul_ps(l, sign) : l, guard);
        const __m256 outRight = kCentred ? outLeft : _mm256_add_ps(kInverted ? _mm256_mul_ps(r, sign) : r, guard);
        _mm256_storeu_ps(left + i, l);
        _mm256_storeu_ps(right + i, r);
        _mm256_storeu_ps(outL + i, outLeft);
        _mm256_storeu_ps(outR + i, outRight);
    }
    monoFourLanes<kInverted, kCentred>(left + i, right + i, outL + i, outR + i, linearGain, panLeft, panRight,
                                       frames - i);
}

template <bool kInverted>
[[gnu::target("avx")]] void channelWide(float* buffer, float* out, float linearGain, float panLevel, int32_t frames)
{
    const __m256 gain = _mm256_set1_ps(linearGain);
    const __m256 level = _mm256_set1_ps(panLevel);
    const __m256 sign = _mm256_set1_ps(-1.0f);
    const __m256 guard = _mm256_set1_ps(kDenormalGuard);
    int32_t i = 0;
    for (; i + 8 <= frames; i += 8) {
        const __m256 scaled = _mm256_mul_ps(_mm256_mul_ps(_mm256_loadu_ps(buffer + i), gain), level);
        _mm256_storeu_ps(buffer + i, scaled);
        _mm256_storeu_ps(out + i, _mm256_add_ps(kInverted ? _mm256_mul_ps(scaled, sign) : scaled, guard));
    }
    channelFourLanes<kInverted>(buffer + i, out + i, linearGain, panLevel, frames - i);
}

template <bool kInverted, bool kCentred>
void monoNarrow(float* left, float* right, float* outL, float* outR, float linearGain, float panLeft, float panRight,
                int32_t frames)
{
    monoFourLanes<kInverted, kCentred>(left, right, outL, outR, linearGain, panLeft, panRight, frames);
}

template <bool kInverted>
void channelNarrow(float* buffer, float* out, float linearGain, float panLevel, int32_t frames)
{
    channelFourLanes<kInverted>(buffer, out, linearGain, panLevel, frames);
}

template void monoWide<false, false>(float*, float*, float*, float*, float, float, float, int32_t);
template void monoWide<false, true>(float*, float*, float*, float*, float, float, float, int32_t);
template void monoWide<true, false>(float*, float*, float*, float*, float, float, float, int32_t);
template void monoWide<true, true>(float*, float*, float*, float*, float, float, float, int32_t);
template void channelWide<false>(float*, float*, float, float, int32_t);
template void channelWide<true>(float*, float*, float, float, int32_t);
template void monoNarrow<false, false>(float*, float*, float*, float*, float, float, float, int32_t);
template void monoNarrow<false, true>(float*, float*, float*, float*, float, float, float, int32_t);
template void monoNarrow<true, false>(float*, float*, float*, float*, float, float, float, int32_t);
template void monoNarrow<true, true>(float*, float*, float*, float*, float, float, float, int32_t);
template void channelNarrow<false>(float*, float*, float, float, int32_t);
template void channelNarrow<true>(float*, float*, float, float, int32_t);

}  // namespace steadygains
