#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumTranceGateParams = 11;

// The eleven host parameters every trance gate exposes, shared by the eight instances. The
// automatable rows are the gate's modulation targets: aliasText is a target's alias name and
// auxCode its target number. Speed, mode, delay and fade show their option texts.
const param_descriptor_t* tranceGateParameterTable();
