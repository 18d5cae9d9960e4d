#pragma once

#include <cstdint>

#include "source/engine/chords/CChord.h"

// One chord type of the recognition: its name, intervals above the root (the first always 0),
// quality, display suffix (null for none) and inversion table.
struct ChordType {
    const char* name;
    int32_t intervals[4];
    int32_t intervalCount;
    int32_t quality;  // 1 major, 2 minor
    const char* suffix;
    const InversionTable* inversions;
};

namespace ChordTypes {

constexpr int32_t kNumTypes = 41;
constexpr int32_t kMajorRow = 5;

const ChordType& row(int32_t index);
// The row of that name, -1 when none.
int32_t find(const char* name);
// "maj" or "min".
const char* qualityText(int32_t quality);
// Root names of recognised chords, key mod 12.
extern const char* const kRootNames[12];
// Root names of chords built from a name.
extern const char* const kLowerRootNames[12];

}  // namespace ChordTypes

// The display text of a chord type: its suffix, the name itself when the suffix is empty or the
// name is unknown, and an empty text for a type without suffix.
const char* findChordType(const char* name);
