#pragma once

#include <cstdint>

#include "source/engine/dsp/WideLanes.h"

// Zeros the first `frames` samples of both channels of every pair whose bit is set in `pairs`
// (pair p: channels 2p and 2p + 1); a null channel is left out.
void zeroPairsWide(float* const* channels, uint32_t pairs, int32_t frames);
void zeroPairsNarrow(float* const* channels, uint32_t pairs, int32_t frames);

// Eight-lane stores in one loop where the processor has them: a call of the library's memset
// per channel of 256 frames takes about twice the instructions.
inline void zeroPairs(float* const* channels, uint32_t pairs, int32_t frames)
{
    if (wideLanesAvailable())
        zeroPairsWide(channels, pairs, frames);
    else
        zeroPairsNarrow(channels, pairs, frames);
}
