#pragma once

// The vocabulary of every chord name: the twelve note names, indexed by pitch class (C = 0), in
// the US notation and in the EU notation (B for the US "A#", H for the US "B"), and the suffixes
// of three- and four-note chords, indexed by 4 x (notes - 3) + pattern.

#include <string>

namespace Zapfield {

inline constexpr int kNoteNameCount = 12;
inline constexpr int kChordTypeNameCount = 8;

extern const std::string noteNamesUS[kNoteNameCount];
extern const std::string noteNamesEU[kNoteNameCount];
// "---" stands where no pattern is defined and never becomes part of a name.
extern const std::string chordTypeNames[kChordTypeNameCount];

}  // namespace Zapfield
