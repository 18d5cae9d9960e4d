#pragma once

#include <cstdint>

// The gain curve of a voice's micro-fade: 265 values rising from 0 to 1 along a raised cosine,
// built once at start-up and shared read-only.
constexpr int32_t kRaisedCosineEntries = 265;

void initRaisedCosineTable(float* table);
const float* getRaisedCosineTable();
