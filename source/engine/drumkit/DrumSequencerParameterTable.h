#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumDrumSequencerParams = 4;

// The four host parameters of the drum sequencer (Enabled, Length, Speed, Velocity). Three
// identifiers keep the "(null)" and "null" their stored presets and host automation carry. The
// step-length text comes with the sequencer; until then Speed shows its index.
const param_descriptor_t* drumSequencerParameterTable();
