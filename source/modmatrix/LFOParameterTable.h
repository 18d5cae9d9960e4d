#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumLFOParams = 15;

// The fifteen host parameters every matrix LFO exposes, shared by the four instances. The
// automatable rows are the LFO's modulation targets; auxCode is a target's order in its group
// menu. Every host default is 0. The shape, mode, sync, rate and division texts come with the
// LFO module; until then those rows show their number.
const param_descriptor_t* lfoParameterTable();

// Whether the matrix modulates row k per voice (Shape, Phase, Offset, Sync, Rate); false
// outside the table.
bool isLFOParameterPerVoice(int32_t k);
