#pragma once

#include <cstdint>

// The grain windows, one per window shape index: "TRIANGLE", "TRAPEZOID", "RAMP UP",
// "RAMP UP ROUNDED", "RAMP DOWN", "RAMP DOWN ROUNDED".
constexpr int32_t kGrainWindowShapes = 6;
constexpr int32_t kGrainWindowSize = 2048;

// Fills the six windows of kGrainWindowSize points each.
void buildGrainWindowTables(float tables[kGrainWindowShapes][kGrainWindowSize]);

// The process-wide windows, built once when the module loads; a shape outside 0..5 is limited
// to that range.
const float* grainWindowTable(int32_t shape);
