#pragma once

// Gains that move linearly across one block, so that a level changed since the last block
// arrives without a step. Sample i of n is multiplied by start + (end - start) * i / n: the
// block starts at start and end arrives with the first sample of the next block, whose ramp
// starts from it. Equal start and end multiply by that constant; n <= 0 changes nothing.
// Audio thread: in place, no allocation.

void ApplyGainRamp(float* buffer, float start, float end, int n);

// The same ramp on both channels of a pair; the buffers may overlap.
void ApplyGainRampStereo(float* left, float* right, float start, float end, int n);
