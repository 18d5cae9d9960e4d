/*
 * Turns tables of settings into preset files by dialling each preset into the modules of a live
 * synth instance and letting the matching save routine write it. Each kind is first built as a
 * list of names paired with closures, and nothing touches the instance until writeModulePresets()
 * calls them one by one. All presets work on the same instance and its first modules, so whatever
 * a preset does not set itself stays as an earlier one left it. The effect presets follow at the
 * end, through their own writer.
 */
#include "FactoryModulePresets.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "CORE/CDataStore.h"
#include "FactoryChordSets.h"
#include "FactoryEffectPresets.h"
#include "InstanceEdits.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/presets/CFreeformPresetInterface.h"
#include "source/editor/spectral/SpectralPresetFile.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/oscillator/CGranularEnvelope.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/GranularEnvelopePreset.h"

namespace factory {

namespace {

namespace fs = std::filesystem;

// Every preset is made on the first module of its kind.
constexpr int32_t kFirst = 0;

// Writes one preset to the path; false when it was not written.
using PresetWriter = std::function<bool(CQuorvel& core, const std::string& path)>;

struct PresetFile {
    // The name becomes part of the path, so two presets of one kind with the same name would write
    // to the same file.
    std::string name;  // relative to the kind's folder, without extension; may hold one sub-folder
    PresetWriter write;
};

struct ModulePresetKind {
    const char* folder;
    // Without the dot, which is added when the path is put together.
    const char* extension;
    std::vector<PresetFile> presets;
};

// A breakpoint shape: time from the previous point (ms), level 0..1, curve.
struct Breakpoint {
    // Relative times add up: 0, 10 and 40 place points at 0, 10 and 50 ms.
    double timeMs;
    float level;
    float curve;
};

void setBreakpoints(libFX::CNPointEnvelope& envelope, const std::vector<Breakpoint>& points)
{
    // The envelope still holds the points of the preset before, so it is emptied first; a shorter
    // shape would otherwise keep leftovers.
    envelope.clearPoints();
    for (size_t n = 0; n < points.size(); ++n) {
        libFX::NPoint point;
        point.index = int32_t(n);
        point.timeMs = points[n].timeMs;
        point.level = points[n].level;
        point.curve = points[n].curve;
        envelope.insertPoint(int32_t(n), point);
    }
    // Called once, after the last point is in, instead of after each insertion.
    envelope.updateAllPoints();
}

bool saveModuleState(CBasicModule* module, const std::string& path)
{
    // A missing module counts as a failed write, which the caller reports with the path.
    if (!module)
        return false;
    // A new store for each file, so no entries of an earlier preset get in. Both flags are set
    // before the store is filled and saved.
    Core::CDataStore store(0);
    store.set_compress(true);
    store.set_scramble(true);
    module->saveState(&store);
    return store.save_to_file(path.c_str());
}

// Needs an instance that has a dispatcher, as the pointer is dereferenced without a test.
CModuleDispatcher& dispatcherOf(CQuorvel& core) { return *core.getDispatcher(); }

// ---- Arpeggiator ----------------------------------------------------------------------------

struct ArpRecipe {
    // The part before the slash becomes a sub-folder: "Basic/Up Eighths" ends up as
    // "Arpeggiator/Basic/Up Eighths.arpPreset".
    const char* name;
    int speed;
    int octaves;
    double gate;
    int length;
    int mode;
};

// Parameter indices within the arpeggiator. Each recipe sets all five, so none of these values
// carries over from the preset before.
constexpr int32_t kArpSpeed = 0, kArpOctaves = 1, kArpGate = 2, kArpLength = 3, kArpMode = 5;

ModulePresetKind arpPresets()
{
    // Speeds: 3 is 1/32, 4 1/16, 5 1/8, 6 1/4; modes: 0 up, 1 down, 2 alternate, 7 chords.
    static const ArpRecipe kRecipes[] = {
        {"Basic/Up Eighths", 5, 0, 0.8, 8, 0},      {"Basic/Up Sixteenths", 4, 1, 0.6, 16, 0},
        {"Basic/Down Sixteenths", 4, 1, 0.6, 16, 1}, {"Basic/Up Down Wide", 4, 2, 0.5, 16, 2},
        {"Basic/Staccato Run", 3, 2, 0.25, 16, 0},  {"Basic/Long Steps", 6, 0, 1.0, 4, 0},
        {"Chords/Basic Chords 1", 5, 0, 0.9, 8, 7}, {"Chords/Basic Chords 2", 4, 0, 0.5, 16, 7},
        {"Chords/Chord Pulse", 4, 0, 0.3, 16, 7},
    };
    ModulePresetKind kind{"Arpeggiator", "arpPreset", {}};
    // The closure copies its recipe and runs later, when the kinds are written, not in this loop.
    for (const ArpRecipe& recipe : kRecipes)
        kind.presets.push_back({recipe.name, [recipe](CQuorvel& core, const std::string& path) {
                                    // The grid is reset before the values are set, because one
                                    // arpeggiator serves all presets in turn.
                                    if (CPatternArpeggiator* arp = dispatcherOf(core).getPatternArpeggiator(kFirst))
                                        arp->resetStepGrid();
                                    setPlainValue(core, kParamKindArpeggiator, kFirst, kArpSpeed, recipe.speed);
                                    setPlainValue(core, kParamKindArpeggiator, kFirst, kArpOctaves, recipe.octaves);
                                    setPlainValue(core, kParamKindArpeggiator, kFirst, kArpGate, recipe.gate);
                                    setPlainValue(core, kParamKindArpeggiator, kFirst, kArpLength, recipe.length);
                                    setPlainValue(core, kParamKindArpeggiator, kFirst, kArpMode, recipe.mode);
                                    return core.getPresetHolder()->saveArpPresetFile(path.c_str(), kFirst);
                                }});
    return kind;
}

// ---- Trance gate ----------------------------------------------------------------------------

struct GateRecipe {
    const char* name;
    // One character per step. The length of the text also becomes the length of the pattern, so it
    // needs at least one character.
    const char* steps;  // 'x' on, '.' off, 'o' on at half level
    int speed;
    double gate;
    double contour;
};

// Parameter indices within the trance gate, passed to setPlainValue() below.
constexpr int32_t kGateSpeed = 1, kGateLength = 3, kGateContour = 5, kGateGate = 7;

ModulePresetKind tranceGatePresets()
{
    // Speeds: 3 is 1/16, 4 1/8.
    static const GateRecipe kRecipes[] = {
        {"Straight Sixteenths", "xxxxxxxxxxxxxxxx", 3, 0.5, 0.9},
        {"Offbeat", ".x.x.x.x.x.x.x.x", 3, 0.6, 0.9},
        {"Gallop", "x.xxx.xxx.xxx.xx", 3, 0.7, 0.8},
        {"Stutter", "xxxx....xx..x...", 3, 0.4, 0.95},
        {"Trance Classic", "x.xx.xx.x.xx.xx.", 3, 0.6, 0.9},
        {"Accents", "xoooxoooxoooxooo", 3, 0.8, 0.7},
        {"Half Time", "x...x...x...x...", 4, 0.9, 0.6},
        {"Broken", "x..x..x...x..x..", 3, 0.5, 0.9},
        {"Soft Pump", "oxoxoxoxoxoxoxox", 3, 1.0, 0.3},
    };
    ModulePresetKind kind{"Trancegate", "tgPreset", {}};
    for (const GateRecipe& recipe : kRecipes)
        kind.presets.push_back({recipe.name, [recipe](CQuorvel& core, const std::string& path) {
                                    CTranceGateModule* gate = dispatcherOf(core).getTranceGateModule(kFirst);
                                    if (!gate)
                                        return false;
                                    // 16 for all the patterns above. It is both the repeat
                                    // distance in the table and the value of the length parameter.
                                    const int length = int(std::strlen(recipe.steps));
                                    CTranceGateEngine& engine = gate->getEngine();
                                    // Fills the whole table, repeating the pattern past its end,
                                    // so no steps of an earlier preset remain behind it. With 16
                                    // characters, step 17 gets character 1.
                                    for (int n = 0; n < kTGMaxSteps; ++n) {
                                        const char step = recipe.steps[n % length];
                                        // Left and right get the same steps, so the gate opens on
                                        // both sides together.
                                        for (TranceGateStep* table : {engine.stepsLeft, engine.stepsRight}) {
                                            // An off step still gets level 1.0. "xooo" gives one
                                            // step at 1.0 and three at 0.5, all on.
                                            table[n].on = step != '.';
                                            table[n].level = step == 'o' ? 0.5f : 1.0f;
                                        }
                                    }
                                    setPlainValue(core, kParamKindTranceGate, kFirst, kGateSpeed, recipe.speed);
                                    setPlainValue(core, kParamKindTranceGate, kFirst, kGateLength, length);
                                    setPlainValue(core, kParamKindTranceGate, kFirst, kGateGate, recipe.gate);
                                    setPlainValue(core, kParamKindTranceGate, kFirst, kGateContour, recipe.contour);
                                    // Comes last because it writes what the gate holds at that
                                    // moment: the steps and the four parameters set above.
                                    return gate->writeSettingsBlob(path.c_str());
                                }});
    return kind;
}

// ---- Pitch and modulation envelopes ---------------------------------------------------------

struct EnvelopeRecipe {
    const char* name;
    std::vector<Breakpoint> points;
};

// Shapes for the pitch envelope. All but "Dive Bomb" end at level 0.5; "Wobble" goes to 0.6 and
// 0.4 around it and is back after 360 ms.
std::vector<EnvelopeRecipe> pitchShapes()
{
    return {
        {"Drop Short", {{0, 1.0f, 0}, {60, 0.5f, -8}}},
        {"Drop Long", {{0, 1.0f, 0}, {600, 0.5f, -5}}},
        {"Rise Short", {{0, 0.3f, 0}, {80, 0.5f, 6}}},
        {"Rise Long", {{0, 0.2f, 0}, {900, 0.5f, 3}}},
        {"Blip Up", {{0, 0.5f, 0}, {10, 0.75f, 0}, {40, 0.5f, -4}}},
        {"Dive Bomb", {{0, 0.5f, 0}, {200, 0.5f, 0}, {1500, 0.0f, 4}}},
        {"Wobble", {{0, 0.5f, 0}, {120, 0.6f, 0}, {120, 0.4f, 0}, {120, 0.5f, 0}}},
        {"Octave Kick", {{0, 1.0f, 0}, {25, 0.5f, -12}}},
    };
}

std::vector<EnvelopeRecipe> modulationShapes()
{
    return {
        {"Pluck", {{0, 0.0f, 0}, {2, 1.0f, 0}, {250, 0.0f, -6}}},
        {"Swell", {{0, 0.0f, 0}, {1200, 1.0f, 3}}},
        {"Attack Decay", {{0, 0.0f, 0}, {40, 1.0f, 0}, {500, 0.3f, -4}}},
        {"Ramp Up", {{0, 0.0f, 0}, {2000, 1.0f, 0}}},
        {"Ramp Down", {{0, 1.0f, 0}, {2000, 0.0f, 0}}},
        {"Double Hit", {{0, 0.0f, 0}, {5, 1.0f, 0}, {150, 0.2f, -4}, {5, 0.8f, 0}, {300, 0.0f, -4}}},
        {"Slow Rise Fall", {{0, 0.0f, 0}, {1500, 1.0f, 2}, {1500, 0.0f, -2}}},
        {"Steps", {{0, 0.25f, 0}, {250, 0.25f, 0}, {1, 0.5f, 0}, {250, 0.5f, 0}, {1, 0.75f, 0}, {250, 1.0f, 0}}},
    };
}

ModulePresetKind pitchPresets()
{
    ModulePresetKind kind{"Pitch", "pitchPreset", {}};
    // pitchShapes() returns a temporary that is gone after the loop, so each closure has to hold
    // its own copy of the recipe.
    for (const EnvelopeRecipe& recipe : pitchShapes())
        kind.presets.push_back({recipe.name, [recipe](CQuorvel& core, const std::string& path) {
                                    CPitchModule* pitch = dispatcherOf(core).getPitchModule(kFirst);
                                    if (!pitch)
                                        return false;
                                    setBreakpoints(pitch->getEnvelope(), recipe.points);
                                    // The points must be in the envelope before this call, since
                                    // the file is made from the module's current state.
                                    return saveModuleState(pitch, path);
                                }});
    return kind;
}

ModulePresetKind modEnvelopePresets()
{
    ModulePresetKind kind{"ModEnv", "modenvPreset", {}};
    for (const EnvelopeRecipe& recipe : modulationShapes())
        kind.presets.push_back({recipe.name, [recipe](CQuorvel& core, const std::string& path) {
                                    CModEnvelope* envelope = dispatcherOf(core).getModEnvelope(kFirst);
                                    if (!envelope)
                                        return false;
                                    // The same steps as for pitch, on the envelope inside the
                                    // modulation module.
                                    setBreakpoints(envelope->getEnvelope(), recipe.points);
                                    return saveModuleState(envelope, path);
                                }});
    return kind;
}

ModulePresetKind granularEnvelopePresets()
{
    ModulePresetKind kind{"GranularEnvelope", "granularEnv", {}};
    for (const EnvelopeRecipe& recipe : modulationShapes())
        kind.presets.push_back({recipe.name, [recipe](CQuorvel& core, const std::string& path) {
                                    COscillator* osc = core.getOscillator(kFirst);
                                    // The granular envelope belongs to an oscillator, so both the
                                    // oscillator and its envelope have to exist.
                                    if (!osc || !osc->granularEnvelope)
                                        return false;
                                    setBreakpoints(osc->granularEnvelope->envelope, recipe.points);
                                    return writeGranularEnvelopePreset(osc, path.c_str());
                                }});
    return kind;
}

// ---- Chorder ----------------------------------------------------------------------------

ModulePresetKind chorderPresets()
{
    ModulePresetKind kind{"Chorder", "chordPreset", {}};
    // One preset for each chord of factoryChords(), so a chord added there appears here without
    // further work.
    for (const ChordRecipe& chord : factoryChords())
        kind.presets.push_back({chord.name, [chord](CQuorvel& core, const std::string& path) {
                                    // The chord is put on the first chorder and then saved from
                                    // that same index; the two calls must agree on it.
                                    applyChord(core, kFirst, chord.offsets);
                                    return core.getPresetHolder()->saveChordFile(path.c_str(), kFirst);
                                }});
    return kind;
}

// ---- Oscillator pages: spectral filter, freeform, resampler ---------------------------------

// A preset per setting of a few of the page's own parameters (oscillator rows, 0..1).
struct OscillatorRecipe {
    const char* name;
    // Pairs of oscillator row and normalized value. Within a kind every recipe lists the same
    // rows, so none inherits a value from the one before; a row added to one recipe belongs in all
    // the others of its kind.
    std::vector<std::pair<int32_t, double>> values;
};

ModulePresetKind oscillatorPagePresets(const char* folder, const char* extension,
                                       std::vector<OscillatorRecipe> recipes,
                                       std::function<bool(CQuorvel&, const std::string&)> write)
{
    // The pages differ only in folder, extension, recipes and save call, so those come in as
    // arguments and the rest is shared.
    ModulePresetKind kind{folder, extension, {}};
    for (const OscillatorRecipe& recipe : recipes)
        kind.presets.push_back({recipe.name, [recipe, write](CQuorvel& core, const std::string& path) {
                                    // Rows that are not listed are left alone and keep what the
                                    // instance holds.
                                    for (const auto& [row, value] : recipe.values)
                                        setNormalizedValue(core, kParamKindOscillator, kFirst, row, value);
                                    return write(core, path);
                                }});
    return kind;
}

// Spectral rows: 23 low pass, 24 high pass, 25 slope, 26 sweep, 27 flip, 29/30 variation.
std::vector<OscillatorRecipe> spectralRecipes()
{
    return {
        {"Open", {{23, 1.0}, {24, 0.0}, {25, 0.5}, {26, 1.0}, {27, 0.0}, {29, 0.0}, {30, 0.0}}},
        {"Dark", {{23, 0.35}, {24, 0.0}, {25, 0.3}, {26, 1.0}, {27, 0.0}, {29, 0.0}, {30, 0.0}}},
        {"Thin", {{23, 1.0}, {24, 0.4}, {25, 0.6}, {26, 1.0}, {27, 0.0}, {29, 0.0}, {30, 0.0}}},
        {"Band", {{23, 0.6}, {24, 0.25}, {25, 0.5}, {26, 1.0}, {27, 0.0}, {29, 0.0}, {30, 0.0}}},
        {"Half Sweep", {{23, 1.0}, {24, 0.0}, {25, 0.5}, {26, 0.5}, {27, 0.0}, {29, 0.0}, {30, 0.0}}},
        {"Flipped", {{23, 1.0}, {24, 0.0}, {25, 0.5}, {26, 1.0}, {27, 1.0}, {29, 0.0}, {30, 0.0}}},
        {"Slow Motion", {{23, 0.8}, {24, 0.1}, {25, 0.5}, {26, 1.0}, {27, 0.0}, {29, 0.2}, {30, 0.5}}},
        {"Fast Shimmer", {{23, 1.0}, {24, 0.05}, {25, 0.7}, {26, 1.0}, {27, 0.0}, {29, 0.8}, {30, 0.4}}},
    };
}

// Freeform rows 136-138, 118, 119; resampler (sequencer) rows 121-125, 127-130.
std::vector<OscillatorRecipe> freeformRecipes()
{
    std::vector<OscillatorRecipe> recipes;
    const char* names[] = {"Gentle", "Bright", "Hollow", "Edge", "Smooth", "Bite", "Air", "Deep"};
    for (int n = 0; n < 8; ++n) {
        // Dividing by 7 makes the eight presets run from exactly 0 to exactly 1. For n = 2,
        // "Hollow", x is about 0.286, so row 136 gets 0.286, 137 gets 0.714, 138 gets 0.143 and
        // 118 gets 0.393.
        const double x = n / 7.0;
        recipes.push_back({names[n], {{136, x}, {137, 1.0 - x}, {138, 0.5 * x}, {118, 0.25 + 0.5 * x}, {119, 0.5}}});
    }
    return recipes;
}

std::vector<OscillatorRecipe> resamplerRecipes()
{
    std::vector<OscillatorRecipe> recipes;
    const char* names[] = {"Slow Scan", "Fast Scan", "Ping Pong", "Stutter", "Drift", "Pulse", "Glide", "Freeze"};
    for (int n = 0; n < 8; ++n) {
        // The same even spread. The last preset, "Freeze", has x = 1: row 121 is 1, 122 is 0, 124
        // is 0.7, 125 is 0.5, 128 is 0.8 and 130 is 0.5, while 123, 127 and 129 stay at 0.5
        // throughout.
        const double x = n / 7.0;
        recipes.push_back({names[n],
                           {{121, x}, {122, 1.0 - x}, {123, 0.5}, {124, 0.3 + 0.4 * x}, {125, 0.5 * x},
                            {127, 0.5}, {128, 0.2 + 0.6 * x}, {129, 0.5}, {130, 1.0 - 0.5 * x}}});
    }
    return recipes;
}

// The oscillator pages' own preset kinds write the freeform and resampler files.
bool writeOscillatorStore(CQuorvel& core, const std::string& path, bool freeform)
{
    CFreeformPresetInterface kind(freeform ? CFreeformPresetInterface::kFreeform : CFreeformPresetInterface::kResampler);
    // Ties the interface to the first oscillator, whose rows the recipe has just set; it has to
    // come before the save.
    kind.setOscillator(kFirst, &core);
    return kind.savePresetFile(path.c_str());
}

std::vector<ModulePresetKind> modulePresetKinds()
{
    // The kinds are written in this order on one instance. The three oscillator pages and the
    // granular envelopes all use the first oscillator, so a later kind meets the settings of the
    // earlier ones.
    return {
        arpPresets(),
        tranceGatePresets(),
        pitchPresets(),
        modEnvelopePresets(),
        chorderPresets(),
        oscillatorPagePresets("Spectral", "qvsp", spectralRecipes(),
                              [](CQuorvel& core, const std::string& path) {
                                  return Merra::spectral::saveSpectralPreset(&core, kFirst, path.c_str());
                              }),
        oscillatorPagePresets("Freeform", "qvf", freeformRecipes(),
                              [](CQuorvel& core, const std::string& path) { return writeOscillatorStore(core, path, true); }),
        oscillatorPagePresets("Resampler", "qvr", resamplerRecipes(),
                              [](CQuorvel& core, const std::string& path) { return writeOscillatorStore(core, path, false); }),
        granularEnvelopePresets(),
    };
}

}  // namespace

bool writeModulePresets(CQuorvel& core, const std::string& settingsFolder, std::string& error)
{
    const fs::path settings(settingsFolder);
    for (const ModulePresetKind& kind : modulePresetKinds()) {
        for (const PresetFile& preset : kind.presets) {
            // The extension is appended as text, so a dot in a preset name would not be taken for
            // one.
            const fs::path path = settings / kind.folder / (preset.name + "." + kind.extension);
            std::error_code failed;
            // Makes the kind's folder and, for names with a slash, the sub-folder. Success is
            // judged by the writer's result below, not by this error code.
            fs::create_directories(path.parent_path(), failed);
            // The first failure ends the run; files written until then stay in place.
            if (!preset.write(core, path.string())) {
                error = "cannot write " + path.string();
                return false;
            }
        }
    }
    // Reached only when all module presets were written. The effects go to the "FX" folder next to
    // the module kinds.
    return writeFactoryEffectPresets(core, (settings / "FX").string(), error);
}

bool writeFactoryModulePresets(CQuorvel& core, const std::string& root, std::string& error)
{
    // Same content as writeModulePresets(), placed in the settings folder below the expansion's
    // root.
    return writeModulePresets(core, (fs::path(root) / kSettingsImportFolder).string(), error);
}

}  // namespace factory
