#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumGlobalParams = 6;

// The core's own six host parameters: the shuffle, three macro knobs and two macro buttons; all
// 0..1, starting at 0, automatable.
const param_descriptor_t* globalParameterTable();
