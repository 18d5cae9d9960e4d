#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumModEnvelopeParams = 5;

// The five host parameters every modulation envelope exposes (Enabled, Sync, Speed, Offset,
// Mode), shared by the eight instances, with the list and speed texts and the speed parser.
const param_descriptor_t* modEnvelopeParameterTable();
