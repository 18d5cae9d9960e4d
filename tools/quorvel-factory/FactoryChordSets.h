#pragma once

// The factory chord sets: "/chords/<name>.chordPreset", the chorder voices of one chord each,
// written by the instrument's chord file writer. The chorder's module presets use the same
// chords.

#include <cstdint>
#include <string>
#include <vector>

class CQuorvel;

namespace factory {

struct ChordRecipe {
    const char* name;
    std::vector<int> offsets;  // semitones of chorder voices 1..3 above the played note
};

const std::vector<ChordRecipe>& factoryChords();

// Sets the oscillator's chorder voices to the offsets (at most four; the rest switched off).
void applyChord(CQuorvel& core, int32_t osc, const std::vector<int>& offsets);

bool writeFactoryChordSets(CQuorvel& core, const std::string& root, std::string& error);

}  // namespace factory
