#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumOscillatorParameters = 161;

// The 161 host parameters every oscillator exposes, indexed by parameter number. Filled when
// the module loads, read-only afterwards and shared by all instances. auxCode holds the
// modulation-target order within the row's group.
extern param_descriptor_t OscillatorParameterTable[kNumOscillatorParameters];

// The row's group ("General", "Shape/Transform", ..., "Granular"); empty outside the table.
const char* getOscillatorParamGroup(int32_t index);
// The row's target order (its auxCode); 0 outside the table.
int32_t getOscillatorParamTargetOrder(int32_t index);
