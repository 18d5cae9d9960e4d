#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumShaperParams = 8;
// The EQ frequency rows' range; positions between map to hertz by a quartic law.
constexpr float kShaperFrequencyMin = 40.0f;
constexpr float kShaperFrequencyMax = 16000.0f;

// The eight host parameters every waveshaper exposes, shared by the four instances; all are
// automatable, linear, and start at their host default.
const param_descriptor_t* shaperParameterTable();

// An EQ frequency row's value (40..16000) as the frequency its quartic law gives, "%.0fHz".
void formatShaperFrequency(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
// An EQ Q row's value, "%.3f".
void formatShaperQ(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
