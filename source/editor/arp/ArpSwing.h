#pragma once

#include <cstdint>

// Which steps the arpeggiator delays for its swing, and by how much of a step, as the pattern
// display draws them: at speed index 3 every fourth step from the third, at speed index 4 every
// odd step; no other speed swings.
inline bool arpIsSwingStep(int32_t step, int32_t speedIndex)
{
    if (speedIndex == 3)
        return step % 4 == 2;
    if (speedIndex == 4)
        return step % 2 != 0;
    return false;
}

// The delay in steps; the swing is halved first for speed index 4, whose swung steps come twice
// as often.
inline float arpSwingFactor(int32_t speedIndex, float swing)
{
    if (speedIndex == 4)
        swing *= 0.5f;
    return swing * 0.75f;
}
