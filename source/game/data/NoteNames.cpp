#include "source/game/data/NoteNames.h"

namespace Zapfield {

const std::string noteNamesUS[kNoteNameCount] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const std::string noteNamesEU[kNoteNameCount] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "B", "H"};
const std::string chordTypeNames[kChordTypeNameCount] = {"min", "maj", "---", "---", "maj7", "min7", "maj7", "min7"};

}  // namespace Zapfield
