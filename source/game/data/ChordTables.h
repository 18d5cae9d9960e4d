#pragma once

// The chord names that the enemies carry: one group per wave and one per five bosses, each in
// the US and the EU notation. The EU table of a pair is its US table with every note name
// renamed, so one position names the same chord in both. Built when the module is loaded and
// never changed, so any thread reads them without a lock.

#include <string>
#include <vector>

namespace Zapfield {

using ChordGroup = std::vector<std::string>;
using ChordTable = std::vector<ChordGroup>;

extern const ChordTable waveChordsUS;
extern const ChordTable waveChordsEU;
extern const ChordTable bossChordsUS;
extern const ChordTable bossChordsEU;

// A chord name in the US notation written in the EU notation: in every note name, "A#" becomes
// "B" and "B" becomes "H"; the rest stays.
std::string toEuNotation(const std::string& usName);

// The pitch class of the name's first note: C 0, D 2, E 4, F 5, G 7, A 9, H 11, B 11 or, with
// keyLayout exactly "EU", 10; one more for a '#' after the letter. -1 when the name does not
// begin with a note letter.
int chordRoot(const std::string& name, const std::string& keyLayout);

}  // namespace Zapfield
