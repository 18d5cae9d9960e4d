/*
 * Delays a signal through a circular buffer with feedback and feedforward of the same coefficient,
 * which smears it in time while leaving its spectrum level. Between blocks position + remaining
 * equals length, and both setLength and process keep it so.
 */
#include "source/fx/CAllpass_32.h"

#include <algorithm>
#include <iterator>

#include <xmmintrin.h>

void CAllpass_32::setLength(int32_t samples)
{
    const int32_t n = std::clamp(samples, kMinLength, kCapacity);
    // The position survives a length change as long as it still fits. At position 150 of 200, a
    // new length of 160 leaves 10 remaining and the position stays; a length of 100 gives -50 and
    // restarts at 0.
    remaining += n - length;
    if (remaining <= 0) {
        position = 0;
        remaining = n;
    }
    // Without this, growing the line again later would replay old samples.
    std::fill(buffer + n, std::end(buffer), 0.0f);
    length = n;
}

void CAllpass_32::setCoefficient(float c)
{
    // The stored signal recirculates with gain c, so a magnitude above 1 would grow without end.
    coefficient = std::clamp(c, -1.0f, 1.0f);
}

void CAllpass_32::clear()
{
    std::fill(std::begin(buffer), std::end(buffer), 0.0f);
    cleared = true;
}

void CAllpass_32::process(const float* src, float* dst, int32_t frames)
{
    // Read once per block, so a length set meanwhile never moves the position out of the buffer.
    const int32_t n = std::clamp(length, kMinLength, kCapacity);
    const float c = coefficient;
    int32_t pos = position;
    if (pos < 0 || pos >= n)
        pos = 0;
    // In runs up to the wrap.
    for (int32_t i = 0; i < frames;) {
        // With length 200, position 190 and 64 frames, the runs are 10 and 54. Inside a run each
        // slot is visited once, so four frames can be computed together.
        const int32_t run = std::min(frames - i, n - pos);
        float* __restrict line = buffer + pos;
        const __m128 cv = _mm_set1_ps(c);
        const __m128 tiny = _mm_set1_ps(1e-19f);
        int32_t k = 0;
        for (; k + 4 <= run; k += 4) {
            const __m128 x = _mm_loadu_ps(src + i + k);
            const __m128 y = _mm_sub_ps(_mm_loadu_ps(line + k), _mm_mul_ps(cv, x));
            // The tiny offset keeps a fading tail out of slow denormal arithmetic.
            _mm_storeu_ps(line + k, _mm_add_ps(_mm_add_ps(_mm_mul_ps(cv, y), x), tiny));
            _mm_storeu_ps(dst + i + k, y);
        }
        for (; k < run; ++k) {
            const float x = src[i + k];
            const float y = line[k] - c * x;
            line[k] = c * y + x + 1e-19f;
            dst[i + k] = y;
        }
        i += run;
        if ((pos += run) >= n)
            pos = 0;
    }
    position = pos;
    remaining = n - pos;
    if (frames > 0)
        cleared = false;
}
