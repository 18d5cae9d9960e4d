#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "source/engine/dsp/WideLanes.h"

// The oscillator's voice gains while level and pan hold: each voice sample times the linear
// gain and its pan level, kept in the voice buffer, and (its sign turned where the oscillator
// inverts) plus the denormal guard into the dispatcher's output.
namespace steadygains {

constexpr float kDenormalGuard = 1e-19f;

// The steady-gain loops, four frames at a time with the scalar loop's operations in its order.
// Written out so that no overlap checks run per block: the voice buffers are the oscillator's
// own and the outputs the dispatcher's. A buffer handed in as its own output still comes out
// as the scalar loop leaves it, the output store going last.
// kCentred: the two pan gains are one value, so each right product is its left one to the bit and
// is not made again.
template <bool kInverted, bool kCentred>
inline void monoFourLanes(float* left, float* right, float* outL, float* outR, float linearGain, float panLeft,
                          float panRight, int32_t frames)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 gain = _mm_set1_ps(linearGain);
    const __m128 gainLeft = _mm_set1_ps(panLeft);
    const __m128 gainRight = _mm_set1_ps(panRight);
    const __m128 sign = _mm_set1_ps(-1.0f);
    const __m128 guard = _mm_set1_ps(kDenormalGuard);
    for (; i + 4 <= frames; i += 4) {
        const __m128 gained = _mm_mul_ps(_mm_loadu_ps(left + i), gain);
        const __m128 l = _mm_mul_ps(gained, gainLeft);
        const __m128 r = kCentred ? l : _mm_mul_ps(gained, gainRight);
        const __m128 outLeft = _mm_add_ps(kInverted ? _mm_mul_ps(l, sign) : l, guard);
        const __m128 outRight = kCentred ? outLeft : _mm_add_ps(kInverted ? _mm_mul_ps(r, sign) : r, guard);
        _mm_storeu_ps(left + i, l);
        _mm_storeu_ps(right + i, r);
        _mm_storeu_ps(outL + i, outLeft);
        _mm_storeu_ps(outR + i, outRight);
    }
#endif
    for (; i < frames; ++i) {
        const float gained = left[i] * linearGain;
        const float l = gained * panLeft;
        const float r = gained * panRight;
        left[i] = l;
        right[i] = r;
        outL[i] = (kInverted ? l * -1.0f : l) + kDenormalGuard;
        outR[i] = (kInverted ? r * -1.0f : r) + kDenormalGuard;
    }
}

template <bool kInverted>
inline void channelFourLanes(float* buffer, float* out, float linearGain, float panLevel, int32_t frames)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 gain = _mm_set1_ps(linearGain);
    const __m128 level = _mm_set1_ps(panLevel);
    const __m128 sign = _mm_set1_ps(-1.0f);
    const __m128 guard = _mm_set1_ps(kDenormalGuard);
    for (; i + 4 <= frames; i += 4) {
        const __m128 scaled = _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(buffer + i), gain), level);
        _mm_storeu_ps(buffer + i, scaled);
        _mm_storeu_ps(out + i, _mm_add_ps(kInverted ? _mm_mul_ps(scaled, sign) : scaled, guard));
    }
#endif
    for (; i < frames; ++i) {
        const float scaled = (buffer[i] * linearGain) * panLevel;
        buffer[i] = scaled;
        out[i] = (kInverted ? scaled * -1.0f : scaled) + kDenormalGuard;
    }
}

// The same loops eight frames at a time: only on a processor where wideLanesAvailable().
template <bool kInverted, bool kCentred>
[[gnu::target("avx")]] void monoWide(float* left, float* right, float* outL, float* outR, float linearGain,
                                     float panLeft, float panRight, int32_t frames);
template <bool kInverted>
[[gnu::target("avx")]] void channelWide(float* buffer, float* out, float linearGain, float panLevel, int32_t frames);

// The four-lane loops out of line, for a processor without AVX: inline, they would lie unused in
// the middle of the render's code and push other code out of the instruction cache.
template <bool kInverted, bool kCentred>
[[gnu::cold]] void monoNarrow(float* left, float* right, float* outL, float* outR, float linearGain, float panLeft,
                              float panRight, int32_t frames);
template <bool kInverted>
[[gnu::cold]] void channelNarrow(float* buffer, float* out, float linearGain, float panLevel, int32_t frames);

// One source channel for both sides (a mono voice), in the widest form this processor runs.
template <bool kInverted, bool kCentred>
inline void mono(float* left, float* right, float* outL, float* outR, float linearGain, float panLeft, float panRight,
                 int32_t frames)
{
    if (wideLanesAvailable())
        monoWide<kInverted, kCentred>(left, right, outL, outR, linearGain, panLeft, panRight, frames);
    else
        monoNarrow<kInverted, kCentred>(left, right, outL, outR, linearGain, panLeft, panRight, frames);
}

// One channel with its own samples, in the widest form this processor runs.
template <bool kInverted>
inline void channel(float* buffer, float* out, float linearGain, float panLevel, int32_t frames)
{
    if (wideLanesAvailable())
        channelWide<kInverted>(buffer, out, linearGain, panLevel, frames);
    else
        channelNarrow<kInverted>(buffer, out, linearGain, panLevel, frames);
}

}  // namespace steadygains
