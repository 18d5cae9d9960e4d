#pragma once

#include <cstdint>

namespace libFX {

// Blend amount of a processed (wet) and an unprocessed (dry) stereo block: 0 dry only, 1 wet only.
// The owner writes target; current glides towards it sample by sample.
struct DryWetMix {
    float target;
    float current;
};

void initDryWetMix(DryWetMix& mix);

// In place in the wet block {left, right}: wet = wet x w + dry x (1 - w).
void applyDryWetMix(DryWetMix& mix, float* const wet[2], const float* const dry[2], uint32_t frames);

// Gains 2w and 2(1 - w), each limited to 1: both signals stay at full level around the middle.
void applyDryWetMixDoubled(DryWetMix& mix, float* const wet[2], const float* const dry[2],
                           uint32_t frames);

}  // namespace libFX
