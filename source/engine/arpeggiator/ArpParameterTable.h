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

// The 27 speeds: 0..8 straight (1/256 to 1/1), 9..17 dotted, 18..26 triplets.
constexpr int32_t kNumArpSpeeds = 27;
constexpr int32_t kFirstArpTripletSpeed = 18;
const char* const* getArpSpeedNames();
int32_t getArpSpeedCount();
// One step of speed i as a fraction of a whole note; i is limited to 0..26.
double arpSpeedFraction(int32_t i);
// "Up", "Down", "Alternate", "Alternate2", "Order", "Random", "Poly", "Chords".
const char* const* getArpModeNames();
int32_t getArpModeCount();
// "First Note", "Last Note", "Each Note", "Lowest Note".
const char* const* getArpVelocityModeNames();
int32_t getArpVelocityModeCount();
