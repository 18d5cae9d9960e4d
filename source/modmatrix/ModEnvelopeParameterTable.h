#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumModEnvelopeParams = 5;

// The five host parameters every modulation envelope exposes (Enabled, Sync, Speed, Offset,
// Mode), shared by the eight instances. The list and speed texts come with the envelopes; until
// then those rows show their number.
const param_descriptor_t* modEnvelopeParameterTable();
