#include "source/engine/dsp/GainRamp.h"

void ApplyGainRamp(float* buffer, float start, float end, int n)
{
    if (n <= 0)
        return;
    if (start == end) {
        // In place, so the loop needs no overlap check of two pointers.
        for (int i = 0; i < n; ++i)
            buffer[i] *= start;
        return;
    }
    // Each gain from its own index rather than by repeated addition: no drift over the block,
    // and independent lanes the compiler can vectorise.
    const float step = 1.0f / static_cast<float>(n);
    const float range = end - start;
    for (int i = 0; i < n; ++i)
        buffer[i] *= start + range * static_cast<float>(i) * step;
}

// One channel after the other: where the buffers overlap, a shared sample gets both gains,
// as it would in one interleaved loop.
void ApplyGainRampStereo(float* left, float* right, float start, float end, int n)
{
    ApplyGainRamp(left, start, end, n);
    ApplyGainRamp(right, start, end, n);
}
