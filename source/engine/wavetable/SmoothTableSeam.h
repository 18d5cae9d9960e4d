#pragma once

// Smooths the seam of a cyclic table (the jump from its last sample back to its first): the table
// is low-passed forward and backward with the seam in the middle, and only its first and last 400
// samples are cross-faded toward the smoothed form. amount 0..1: 1 smooths the most.
// For tables of up to kMaxSeamTableLength values; longer ones are left unchanged.
constexpr int kMaxSeamTableLength = 2112;

void smoothTableSeam(float* values, int length, float amount);
