#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumDrumSequencerParams = 4;

// The four host parameters of the drum sequencer (Enabled, Length, Speed, Velocity). Three
// identifiers keep the "(null)" and "null" their stored presets and host automation carry.
const param_descriptor_t* drumSequencerParameterTable();

// Speed's display text: the step length ("1/16" .. "1/4T") at (int)(value + 0.02), empty past
// the list.
void getStepLengthText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
