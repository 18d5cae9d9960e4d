/*
 * Clears the channel pairs chosen by a bit mask, once with AVX stores and once with memset;
 * zeroPairs picks between the two by processor.
 */
#include "source/engine/dsp/ZeroPairs.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

// Without loop distribution, which would make the store loop a memset call again.
[[gnu::target("avx"), gnu::optimize("no-tree-loop-distribute-patterns")]] void zeroPairsWide(float* const* channels, uint32_t pairs, int32_t frames)
{
    const __m256 zero = _mm256_setzero_ps();
    // Each turn takes the lowest set bit and then drops it: pairs 0b101 gives p = 0, then p = 2,
    // so channels 0, 1, 4 and 5.
    for (; pairs != 0; pairs &= pairs - 1) {
        const int32_t p = std::countr_zero(pairs);
        for (int32_t c = 2 * p; c < 2 * p + 2; ++c) {
            float* out = channels[c];
            if (!out)
                continue;
            int32_t i = 0;
#pragma GCC unroll 8
            for (; i + 8 <= frames; i += 8)
                _mm256_storeu_ps(out + i, zero);
            // The last frames % 8 samples.
            for (; i < frames; ++i)
                out[i] = 0.0f;
        }
    }
}

void zeroPairsNarrow(float* const* channels, uint32_t pairs, int32_t frames)
{
    for (; pairs != 0; pairs &= pairs - 1) {
        const int32_t p = std::countr_zero(pairs);
        for (int32_t c = 2 * p; c < 2 * p + 2; ++c)
            if (channels[c])
                std::memset(channels[c], 0, sizeof(float) * size_t(frames));
    }
}
