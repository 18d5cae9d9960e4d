#include "source/game/data/ChordTables.h"

#include <initializer_list>

namespace Zapfield {

namespace {

// The runs from which the groups are written, in the US notation.
const ChordGroup kN4 = {"C", "D", "E", "F"};
const ChordGroup kN7 = {"C", "D", "E", "F", "G", "A", "B"};
const ChordGroup kCH = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const ChordGroup kIV = {"C+D#", "C+E", "C+F", "C+F#", "C+G", "C+G#", "C+A", "C+A#", "C+B"};
const ChordGroup kMJ = {"Cmaj", "Dmaj", "Emaj", "Fmaj", "Gmaj", "Amaj", "Bmaj"};
const ChordGroup kMN = {"Cmin", "Dmin", "Emin", "Fmin", "Gmin", "Amin", "Bmin"};
// The natural roots, then C#, D#, F#, G#, A#; minor before major.
const ChordGroup kTA = {"Cmin",  "Cmaj",  "Dmin",  "Dmaj",  "Emin",  "Emaj",  "Fmin",  "Fmaj",
                        "Gmin",  "Gmaj",  "Amin",  "Amaj",  "Bmin",  "Bmaj",  "C#min", "C#maj",
                        "D#min", "D#maj", "F#min", "F#maj", "G#min", "G#maj", "A#min", "A#maj"};
// The twelve roots in chromatic order; major before minor.
const ChordGroup kTB = {"Cmaj",  "Cmin", "C#maj", "C#min", "Dmaj",  "Dmin", "D#maj", "D#min",
                        "Emaj",  "Emin", "Fmaj",  "Fmin",  "F#maj", "F#min", "Gmaj", "Gmin",
                        "G#maj", "G#min", "Amaj", "Amin",  "A#maj", "A#min", "Bmaj",  "Bmin"};
const ChordGroup kS7 = {"Cmaj7", "Cmin7", "Fmaj7", "Fmin7", "Gmaj7", "Gmin7", "Amin7", "Amaj7"};

ChordGroup firstOf(const ChordGroup& run, size_t count) { return ChordGroup(run.begin(), run.begin() + count); }

// The pieces (runs and single names) one after the other.
ChordGroup group(std::initializer_list<ChordGroup> pieces)
{
    ChordGroup names;
    for (const ChordGroup& piece : pieces)
        names.insert(names.end(), piece.begin(), piece.end());
    return names;
}

ChordTable buildWaveChordsUS()
{
    return {
        kN4,
        kN7,
        kCH,
        group({kN7, {"C+E", "C+F", "C+G"}}),
        group({kCH, {"C+E", "C+F", "C+G", "C+A"}}),
        group({kCH, {"C+E", "C+F", "C+G", "C+A", "C+D#", "C+F#", "C+G#"}}),
        group({kN4, {"Cmaj", "Fmaj", "Gmaj", "C+E", "C+F", "C+D#", "C+F#"}}),
        group({kN4, {"Cmaj", "Fmaj", "Gmaj", "Cmin", "Fmin", "Gmin", "Amin", "Dmin", "C+F#", "D#+G"}}),
        {"C", "D", "E", "F", "F#", "Cmin", "Dmin", "Emin", "Cmaj", "Dmaj", "Emaj", "A+C", "D+F", "F+A"},
        // "Fmin" twice, so it comes up twice as often.
        group({kN7, {"Cmin", "Fmin", "Gmin", "Fmin", "Gmaj", "Amaj", "Bmaj", "F#min", "F+G#"}}),
        {"C",    "C#",   "D",    "E",    "F",    "F#",   "G",    "A",   "A#",    "B",     "C+E",  "C+F",
         "C+G",  "Cmaj", "Dmaj", "Cmin", "Fmin", "Gmin", "Fmin", "Gmaj", "Emaj", "D+F", "C#+F#", "G#min"},
        group({kCH, kIV, kMJ, {"D#maj", "C#+G#"}}),
        group({kCH, kIV, kMJ, kMN}),
        group({kCH, kIV,
               {"Cmaj", "D#maj", "Emaj", "F#maj", "Gmaj", "Amaj", "A#maj", "Bmaj", "C#min", "Dmin", "Emin", "F#min",
                "G#min", "Amin", "Bmin", "D#+F#"}}),
        group({kCH, kIV, firstOf(kTA, 20)}),
        group({kCH, kIV, firstOf(kTA, 22)}),
        group({kCH, kIV, kTA}),
        group({kCH, kIV, kTA, firstOf(kS7, 2)}),
        group({kCH, kIV, kTA, firstOf(kS7, 5)}),
        group({kCH, kIV, kTA, firstOf(kS7, 7)}),
        group({kCH, kIV, kTB, kS7, {"F+G#", "G+A#", "C#+F#", "F#+A"}}),
    };
}

ChordTable buildBossChordsUS()
{
    const ChordGroup sharps = {"C#", "D#", "F#", "G#", "A#"};
    return {
        kN7,
        group({kN7, {"Cmaj", "Dmaj", "Emaj", "Fmaj", "Gmaj", "Amaj"}}),
        group({kN7, sharps, kMJ, kMN}),
        group({kN7, sharps, kMJ, kMN,
               {"C#maj", "C#min", "D#maj", "D#min", "F#maj", "F#min", "G#maj", "G#min", "A#maj", "A#min"}}),
        group({kIV, kTB, kS7}),
    };
}

ChordTable toEuTable(const ChordTable& usTable)
{
    ChordTable euTable;
    for (const ChordGroup& usGroup : usTable) {
        ChordGroup& euGroup = euTable.emplace_back();
        for (const std::string& name : usGroup)
            euGroup.push_back(toEuNotation(name));
    }
    return euTable;
}

bool isNoteLetter(char c) { return c >= 'A' && c <= 'H'; }

}  // namespace

// Each EU table is defined after its US table in this file, so it is built from a finished one.
const ChordTable waveChordsUS = buildWaveChordsUS();
const ChordTable waveChordsEU = toEuTable(waveChordsUS);
const ChordTable bossChordsUS = buildBossChordsUS();
const ChordTable bossChordsEU = toEuTable(bossChordsUS);

std::string toEuNotation(const std::string& usName)
{
    std::string euName;
    // A note name starts the name and follows each "+".
    bool atNote = true;
    for (size_t i = 0; i < usName.size(); ++i) {
        const char c = usName[i];
        if (atNote && isNoteLetter(c)) {
            const bool sharp = i + 1 < usName.size() && usName[i + 1] == '#';
            if (c == 'A' && sharp) {
                euName += 'B';
                ++i;
            } else if (c == 'B' && !sharp) {
                euName += 'H';
            } else {
                euName += c;
            }
        } else {
            euName += c;
        }
        atNote = c == '+';
    }
    return euName;
}

int chordRoot(const std::string& name, const std::string& keyLayout)
{
    if (name.empty())
        return -1;
    int root = 0;
    switch (name[0]) {
    case 'C': root = 0; break;
    case 'D': root = 2; break;
    case 'E': root = 4; break;
    case 'F': root = 5; break;
    case 'G': root = 7; break;
    case 'A': root = 9; break;
    case 'B': root = keyLayout == "EU" ? 10 : 11; break;
    case 'H': root = 11; break;
    default: return -1;
    }
    if (name.size() > 1 && name[1] == '#')
        ++root;
    return root;
}

}  // namespace Zapfield
