#pragma once

// A played note, interval or chord as the chord detection names it. The records are shared:
// the detection hands them out, and every holder (a shot, the laser, the display) keeps the
// ones it holds alive.

#include <memory>
#include <string>
#include <vector>

namespace Zapfield {

struct Chord {
    // "C", "C+E" or a root's note name with a chord-type name, "Amin7".
    std::string name;
    // Pitch class 0..11: the note, the lower note of an interval, or the chord's root.
    int root = 0;
    // 1 note (or no chord matched), 2 interval, 3 or 4 notes of a chord.
    int noteCount = 0;
};

using ChordPtr = std::shared_ptr<Chord>;
using ChordList = std::vector<ChordPtr>;

}  // namespace Zapfield
