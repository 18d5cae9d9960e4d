#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

constexpr int32_t kNumArpParams = 14;

// The fourteen host parameters every arpeggiator exposes, shared by the eight instances. The
// initial value is what a reset sets; the host default differs from it only for Speed (the
// initial 4 is 1/16, the host default 0 is 1/256). auxCode is the target tag the arpeggiator
// hands on with its modulation targets.
const param_descriptor_t* arpParameterTable();

// Octaves 0..3 shown as the octave count 1..4.
void formatArpOctaves(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
// Shift 0, 1, 2 shown in semitones: -12, 0, 12.
void formatArpShift(char* buffer, CQuorvelParam* parameter, float value, int32_t flags);
