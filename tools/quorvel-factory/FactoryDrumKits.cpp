/*
 * Turns tables of kit styles and step patterns into WAV files, drum kit files and sequence files
 * under the expansion root. For each kit the sounds are synthesised, written as WAVs and loaded
 * into the core's drum kit module, whose state is then saved; a groove named after the kit
 * follows. The separate sequences come last. The core's kit module, sequencer and preset holder
 * are reused throughout, so each kit or sequence sets up its state before saving.
 */
#include "FactoryDrumKits.h"

#include <filesystem>

#include "DrumSynthesis.h"
#include "ExpansionInfo.h"
#include "CORE/CDataStore.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"

namespace factory {

namespace {

namespace fs = std::filesystem;

// Sizes the tables below and indexes the result of synthesiseDrumKit, which returns twelve sounds;
// the two counts must agree.
constexpr int kSlots = CDrumKitModule::kNumSlots;

// The style values are given by position, so the rows below depend on the member order of
// DrumKitStyle. As all members are doubles, a reordering would compile and silently swap values.
struct KitRecipe {
    const char* name;
    DrumKitStyle style;
};

// clang-format off
const KitRecipe kKits[] = {
    //                kick: high  low  sweep  decay click  snare: tone noise decay  metal  hat    tom  fm   grit
    {"Analog Boom",     {180, 48, 0.030, 0.12, 0.3,  180, 0.60, 0.08, 320, 0.025,  90, 2.0, 0.0}},
    {"Machine Punch",   {260, 55, 0.020, 0.09, 0.6,  200, 0.70, 0.07, 410, 0.020, 110, 3.0, 0.0}},
    {"Tight Studio",    {150, 60, 0.015, 0.06, 0.8,  230, 0.50, 0.06, 520, 0.015, 120, 1.5, 0.0}},
    {"FM Lab",          {400, 50, 0.010, 0.10, 0.2,  300, 0.40, 0.07, 610, 0.030, 130, 6.0, 0.0}},
    {"Lo-Fi Dust",      {200, 52, 0.030, 0.10, 0.4,  190, 0.65, 0.09, 350, 0.030,  95, 2.5, 0.6}},
    {"Industrial Steel",{320, 40, 0.025, 0.14, 1.0,  160, 0.80, 0.12, 470, 0.040,  75, 4.0, 0.35}},
};
// clang-format on

// Kit mix: bass drum and snares in front, metals a little down and to the sides.
const float kSlotLevels[kSlots] = {1.0f, 0.7f, 0.9f, 0.85f, 0.8f, 0.85f, 0.7f, 0.8f, 0.65f, 0.7f, 0.7f, 0.65f};
const float kSlotPans[kSlots] = {0.0f, 0.15f, 0.0f, -0.1f, 0.05f, -0.3f, 0.25f, 0.35f, 0.3f, -0.35f, 0.25f, -0.2f};

// A pattern of one bar: per slot sixteen sixteenth steps, 'X' accent, 'x' normal, 'o' ghost,
// 'f' a flam; anything else a rest.
struct SequenceRecipe {
    // The folder under "drumsq" and the file name without its extension, as in "drumsq/Fills/Tom
    // Fill.qvsq".
    const char* folder;
    const char* name;
    float shuffle;
    // One string per slot, in slot order. Unused slots need an empty string, because a left-out
    // row would be a null pointer and the conversion to std::string needs a valid one.
    const char* rows[kSlots];
};

// clang-format off
const SequenceRecipe kSequences[] = {
    //                                   BD                  RIM                 SN1                 CLP                 SN2                 PRC1                CLHH1               PRC2                CLHH2               RIDE                OPHH                CRSH
    {"Straight", "Four on the Floor", 0, {"X...X...X...X...", "", "....X.......X...", "", "", "", "x.x.x.x.x.x.x.x.", "", "", "", "..x...x...x...x.", ""}},
    {"Straight", "Rock Beat", 0,        {"X.....x.X.x.....", "", "....X.......X...", "", "", "", "x.x.x.x.x.x.x.x.", "", "", "", "", "X..............."}},
    {"Straight", "Half Time", 0,        {"X.........x.....", "", "........X.......", "", "", "", "x.x.x.x.x.x.x.x.", "", "", "x...x...x...x...", "", ""}},
    {"Broken", "Two Step", 0,           {"X......x..X.....", "", "....X.......X...", "", "", "", "x.xx.x.xx.x.x.xx", "", "", "", "", ""}},
    {"Broken", "Breakbeat", 0,          {"X.X.......X..x..", "", "....X..o.o..X..o", "", "", "", "xxxxxxxxxxxxxxxx", "", "", "", "", ""}},
    {"Broken", "Syncopated", 0,         {"X..x..x...x..x..", "..x.....x.....x.", "....X.......X...", "", "", "", "x.x.x.x.x.x.x.x.", "...x.......x....", "", "", "", ""}},
    {"Shuffled", "Shuffle Groove", 0.6f,{"X.....x.X.......", "", "....X.......X..o", "", "", "", "x.xxx.xxx.xxx.xx", "", "", "", "", ""}},
    {"Shuffled", "Swing Hats", 0.5f,    {"X.......X.x.....", "", "....X.......X...", "", "", "", "xxxxxxxxxxxxxxxx", "", "", "", "......x.......x.", ""}},
    {"Shuffled", "Lazy Clap", 0.7f,     {"X..x......X.....", "", "", "....X.......X...", "", "", "x.x.x.x.x.x.x.x.", "", "..x...x...x...x.", "", "", ""}},
    {"Fills", "Tom Fill", 0,            {"X.......X.......", "", "....X...........", "", "", "........x.x.xxxx", "x.x.x.x.", "", "", "", "", ""}},
    {"Fills", "Snare Roll", 0,          {"X.......X.......", "", "....X...xxxxffff", "", "", "", "x.x.x.x.", "", "", "", "", ""}},
    {"Fills", "Crash Fill", 0,          {"X.......X...X.X.", "", "....X.....f.f.f.", "", "", "..........x.x...", "x.x.x.x.x.", "", "", "", "", "............X..."}},
};

// Each kit's own groove: every slot sounds at least once.
const SequenceRecipe kGroove =
    {"Grooves", "", 0.2f, {"X.....x...X..x..", "..........o.....", "....X.......X...", "............X...", ".......o.......o",
                           "..............xx", "x.x.x.x.x.x.x...", ".....x.......x..", "..x.......x.....", "x...............",
                           "..............x.", "X..............."}};
// clang-format on

bool writeSequence(CQuorvel& core, const SequenceRecipe& recipe, const fs::path& path, std::string& error)
{
    CDrumKitSequencer& sequencer = *core.getDrumKitSequencer();
    // The same sequencer serves all recipes, so it is reset before this one's settings and events
    // go in.
    sequencer.resetToDefaults();
    // One bar of sixteenths.
    sequencer.setParameterValue(CDrumKitSequencer::kSpeed, 0.0f);
    sequencer.setParameterValue(CDrumKitSequencer::kLength, 3.0f / 15.0f);
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string row = recipe.rows[slot];
        // A row may be shorter than the bar, and its missing steps are rests: the hat of "Tom
        // Fill" has 8 characters and stops at the half bar. Characters past the sixteenth are
        // ignored.
        for (size_t step = 0; step < row.size() && step < 16; ++step) {
            const char c = row[step];
            const float velocity = c == 'X' ? 1.0f : c == 'x' ? 0.75f : c == 'o' ? 0.4f : c == 'f' ? 0.85f : 0.0f;
            // An exact comparison works here, since a rest yields the literal 0.
            if (velocity == 0.0f)
                continue;
            // Steps lie a quarter of a beat apart, so step 4 is placed at 1.0 and step 15 at 3.75.
            DrumSeqEvent* event = sequencer.addEvent(0.25 * double(step), slot, velocity);
            if (c == 'f')
                event->flam = 1;
        }
    }
    sequencer.setShuffle(recipe.shuffle);
    std::error_code failed;
    fs::create_directories(path.parent_path(), failed);
    if (!core.getPresetHolder()->saveSequenceFile(path.string().c_str())) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Makes a path relative to the expansion root into a reference by id, such as
// "#ID#763165/drumkits/Analog Boom.qvdk".
std::string referenceOf(const std::string& inside) { return "#ID#" + std::to_string(kFactoryExpansionId) + "/" + inside; }

// Works in a fixed order: WAVs and slots first, then the kit file from the filled module, then the
// groove. It stops at the first error and leaves the files written so far.
bool writeKit(CQuorvel& core, const KitRecipe& recipe, uint32_t seed, const fs::path& root, std::string& error)
{
    const std::vector<std::vector<float>> sounds = synthesiseDrumKit(recipe.style, seed);
    CDrumKitModule& kit = *core.getDrumKitModule();
    CQuorvelPreset& presets = *core.getPresetHolder();
    const param_descriptor_t* table = CDrumKitModule::descriptorTable();
    const std::string samples = std::string("samples/Drums/") + recipe.name + "/";
    std::error_code failed;
    fs::create_directories(root / samples, failed);
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::vector<float>& sound = sounds[size_t(slot)];
        // This relative path serves twice: joined to the root for writing the WAV, and as a
        // reference in the slot, so the stored location does not depend on where the root is.
        const std::string inside = samples + CDrumKitModule::getDrumSlotName(slot) + ".wav";
        const std::string path = (root / inside).string();
        // The sounds are mono, so both channels point at the same buffer. The casts are there
        // because the array holds non-const pointers.
        float* channels[2] = {const_cast<float*>(sound.data()), const_cast<float*>(sound.data())};
        Core::writeWavStereo16(path.c_str(), channels, int32_t(sound.size()), float(kDrumRate), nullptr, 0);
        if (!fs::is_regular_file(path, failed)) {
            error = "cannot write " + path;
            return false;
        }
        // The kit keeps its own copy of the samples; the slot names the WAV it came from.
        DrumKitSlot record;
        // The trailing parentheses zero the buffer, so the ten extra samples past the end are
        // silent. The length set below does not count them.
        record.left = new float[sound.size() + 10]();
        record.right = new float[sound.size() + 10]();
        std::copy(sound.begin(), sound.end(), record.left);
        std::copy(sound.begin(), sound.end(), record.right);
        record.length = int32_t(sound.size());
        record.sampleRate = float(kDrumRate);
        record.location = referenceOf(inside);
        kit.setSlotSample(slot, record);
        // The slot's parameters all start from their defaults, in normalised form; level and pan
        // must be set after this loop or it would overwrite them.
        for (int p = 0; p < CDrumKitModule::kNumSlotParams; ++p)
            presets.drumKitParams[slot][p] = table[p].toNormalized(table[p].defaultValue);
        presets.drumKitParams[slot][1] = table[1].toNormalized(kSlotLevels[slot]);
        presets.drumKitParams[slot][2] = table[2].toNormalized(kSlotPans[slot]);
    }
    // Locked slots are the ones whose sample data the kit's section stores.
    const std::string kitInside = std::string("drumkits/") + recipe.name + ".qvdk";
    // Sets one bit per slot, 4095 for twelve. It has to be in place when saveState runs, and is
    // cleared afterwards so that the locks do not outlast this save.
    presets.setDrumKitState((1 << kSlots) - 1);
    presets.setDrumKitName(referenceOf(kitInside).c_str());
    Core::CDataStore store(0);
    // The storage options are chosen before the kit writes its state into the store.
    store.set_compress(true);
    store.set_scramble(true);
    kit.saveState(&store);
    presets.setDrumKitState(0);
    fs::create_directories(root / "drumkits", failed);
    const std::string path = (root / kitInside).string();
    if (!store.save_to_file(path.c_str())) {
        error = "cannot write " + path;
        return false;
    }
    // Works on a copy because kGroove is shared by all kits. They play the same pattern, each
    // saved under its own name in "drumsq/Grooves".
    SequenceRecipe groove = kGroove;
    groove.name = recipe.name;
    return writeSequence(core, groove, root / "drumsq" / groove.folder / (std::string(recipe.name) + ".qvsq"), error);
}

}  // namespace

// Writes the kits, each with its groove, then the separate sequences. The first failure stops the
// run, with the message already in error.
bool writeFactoryDrumKits(CQuorvel& core, const std::string& root, std::string& error)
{
    // Each kit takes the next seed, so its noise depends on its position in kKits: the second kit
    // gets 0x5EED0002. Appending a kit leaves the others as they are, while inserting one changes
    // those after it.
    uint32_t seed = 0x5EED0001u;
    for (const KitRecipe& recipe : kKits)
        if (!writeKit(core, recipe, seed++, root, error))
            return false;
    for (const SequenceRecipe& recipe : kSequences)
        if (!writeSequence(core, recipe, fs::path(root) / "drumsq" / recipe.folder / (std::string(recipe.name) + ".qvsq"), error))
            return false;
    return true;
}

}  // namespace factory
