/*
 * Sets up one oscillator's chorder for each chord in a fixed table and has the preset holder save
 * that state as a file. The core is the working surface between the two steps, so it is left
 * holding the last chord.
 */
#include "FactoryChordSets.h"

#include <filesystem>

#include "InstanceEdits.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CQuorvelPreset.h"

namespace factory {

namespace {

constexpr int32_t kChorderVoices = 4;
// First parameter of three runs of four: voice k uses 49 + k, 53 + k and 65 + k.
constexpr int32_t kChorderEnabled = 49, kChorderOffset = 53, kChorderVolume = 65;
constexpr int32_t kChordOscillator = 0;

}  // namespace

const std::vector<ChordRecipe>& factoryChords()
{
    static const std::vector<ChordRecipe> chords = {
        {"Major", {4, 7, 12}},     {"Minor", {3, 7, 12}},      {"Sus4", {5, 7, 12}},
        {"Major 7", {4, 7, 11}},   {"Minor 7", {3, 7, 10}},    {"Dominant 7", {4, 7, 10}},
        {"Power", {7, 12, 19}},    {"Add 9", {4, 7, 14}},      {"Minor 9", {3, 10, 14}},
        {"Diminished", {3, 6, 9}}, {"Octaves", {-12, 12, 24}}, {"Fifths Stack", {7, 14, 21}},
    };
    return chords;
}

void applyChord(CQuorvel& core, int32_t osc, const std::vector<int>& offsets)
{
    // Writes all four voices, so nothing of the previous chord remains. Major {4, 7, 12} enables
    // voices 0 to 2 with those offsets; voice 3 is switched off with offset 0 and volume 1.
    // Offsets past the fourth are ignored.
    for (int32_t voice = 0; voice < kChorderVoices; ++voice) {
        const bool used = voice < int32_t(offsets.size());
        setNormalizedValue(core, kParamKindOscillator, osc, kChorderEnabled + voice, used ? 1.0 : 0.0);
        setPlainValue(core, kParamKindOscillator, osc, kChorderOffset + voice, used ? offsets[size_t(voice)] : 0);
        // Four voices together stay near the level of one played note.
        setPlainValue(core, kParamKindOscillator, osc, kChorderVolume + voice, used ? 0.8 : 1.0);
    }
}

bool writeFactoryChordSets(CQuorvel& core, const std::string& root, std::string& error)
{
    const std::filesystem::path folder = std::filesystem::path(root) / "chords";
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    for (const ChordRecipe& chord : factoryChords()) {
        applyChord(core, kChordOscillator, chord.offsets);
        const std::string path = (folder / (std::string(chord.name) + ".chordPreset")).string();
        // Saves the same oscillator that applyChord has just set. The first failure ends the run
        // and leaves earlier files in place.
        if (!core.getPresetHolder()->saveChordFile(path.c_str(), kChordOscillator)) {
            error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace factory
