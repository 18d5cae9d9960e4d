// The default settings of the arpeggiator, trance-gate, pitch and modulation-envelope kinds, with
// and without a "Default Preset" file in the kind's folder: recorded as a step with the marker,
// loaded, undone to the module and name of before, redone to the defaults named "Default Preset".
#include "source/editor/presets/ModuleDefaultSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "CORE/CDataStore.h"
#include "editor/UndoHandlerFixtures.h"
#include "editor/presets/ModuleKindFixtures.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/ScratchConfig.h"
#include "support/engine/EngineTestHarness.h"

namespace moduledefaultstest {

namespace {

// A content location of its own, then the instance.
class DefaultsWorld {
public:
    // The content location is registered before the harness starts the engine, so the instance
    // works in the scratch folder from the beginning. Clearing the undo list afterwards drops
    // anything recorded during start-up.
    DefaultsWorld()
    {
        CConfigStore::registerSetting("ContentLocation", (config_.root().string() + "/content/").c_str(), "", 0,
                                      nullptr);
        engine_ = std::make_unique<enginetest::EngineTestHarness>();
        engine_->undo().clear();
    }
    CQuorvel& core() { return engine_->core(); }
    CUndoManager& undo() { return engine_->undo(); }
    CUndoHandler& handler() { return *core().getUndoHandler(); }
    CPatternArpeggiator& arp(int32_t i) { return *engine_->dispatcher().getPatternArpeggiator(i); }
    CTranceGateModule& gate(int32_t i) { return *engine_->dispatcher().getTranceGateModule(i); }
    // The default file of a content kind, its folder made.
    std::string defaultFile(int32_t contentKind, const char* extension)
    {
        // The folder may not exist in a new scratch location, and the writers are handed a plain
        // path, so the directories are made first.
        const std::string path = defaultPresetPath(contentKind, extension);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return path;
    }
    // A parameter that does not exist is passed over without a failure, so callers have to use
    // indices the kind has.
    void setParameter(int32_t kind, int32_t instance, int32_t index, double value)
    {
        if (Ostra::IPluginParameter* parameter = core().getModuleParameter(kind, instance, index))
            parameter->setNormalized(value, 1);
    }
    // Joins the values into one text for comparison. Missing parameters are left out, which makes
    // the text shorter instead of ending the test.
    std::string parameters(int32_t kind, int32_t instance, int32_t count)
    {
        std::string text;
        for (int32_t p = 0; p < count; ++p)
            if (Ostra::IPluginParameter* parameter = core().getModuleParameter(kind, instance, p))
                text += std::to_string(parameter->getNormalized()) + ",";
        return text;
    }

private:
    // Declared before the engine and therefore destroyed after it, so the scratch location is
    // still there while the instance shuts down.
    testsupport::ScratchConfig config_;
    std::unique_ptr<enginetest::EngineTestHarness> engine_;
};

using modulekindtest::arpPatternText;
using modulekindtest::gateStepText;

// One module kind with or without its default file, described by functions because the test makes
// a new world for each row. Module 0 is the one under test; other modules write the file or serve
// as the untouched reference.
struct DefaultsCase {
    const char* name;
    bool withFile;
    // The default file written from another module of the kind (withFile only).
    std::function<void(DefaultsWorld&)> writeDefaultFile;
    // The module 0 moved away from what the defaults give, with another name.
    std::function<void(DefaultsWorld&)> change;
    // Runs before loadDefaults, while module 0 still has its changed state, so that the step can
    // lead back to it. The marker takes the place of a preset path and tells the step that its
    // redo is the default settings.
    std::function<undo_step_t*(DefaultsWorld&)> record;
    std::function<void(DefaultsWorld&)> loadDefaults;
    // Gives the module's state as text; its result is compared with that of "expected", so both
    // have to use the same form.
    std::function<std::string(DefaultsWorld&)> read;
    // What module 0 reads once at the defaults.
    std::function<std::string(DefaultsWorld&)> expected;
    std::function<std::string(DefaultsWorld&)> presetName;
};

// The arpeggiator row: arpeggiator 5 writes the file, 0 is changed and reset, and 7 stays
// untouched. The event written to the file differs from those put into arpeggiator 0, so the two
// states cannot be confused.
DefaultsCase arpCase(bool withFile)
{
    return {withFile ? "arpeggiator, default file" : "arpeggiator, no default file", withFile,
            [](DefaultsWorld& w) {
                undohandlertest::addEditorArpEvent(w.arp(5), 0, 3.5, 1.0, 55, 0.7f);
                // An ASSERT inside a lambda leaves just the lambda. The test goes on after a
                // failed write, but is already marked as failed.
                ASSERT_TRUE(w.core().getPresetHolder()->saveArpPresetFile(
                    w.defaultFile(1, "arpPreset").c_str(), 5));
            },
            [](DefaultsWorld& w) {
                // Two events at the same position, 2.25, with 62 and 66, so the undo has to bring
                // back both and not merge them into one.
                undohandlertest::addEditorArpEvent(w.arp(0), 1, 2.25, 1.0, 62, 0.7f);
                undohandlertest::addEditorArpEvent(w.arp(0), 1, 2.25, 1.0, 66, 0.7f);
                w.arp(0).presetName() = "Lead";
            },
            [](DefaultsWorld& w) {
                return w.handler().modulePresetChanged(0, CUndoHandler::kDefaultPresetMarker, "Arp. default settings");
            },
            [](DefaultsWorld& w) { loadArpDefaults(&w.core(), 0); },
            [](DefaultsWorld& w) { return arpPatternText(w.arp(0)); },
            [withFile](DefaultsWorld& w) {
                // The file's pattern, or without it the empty pattern and default grid of an
                // untouched arpeggiator.
                return arpPatternText(w.arp(withFile ? 5 : 7));
            },
            [](DefaultsWorld& w) { return w.arp(0).presetName(); }};
}

// The gate row has gate 6 as writer of the file and gate 7 as the untouched reference. The file
// lowers step 5 to 0.3 while the change switches step 1 off, so the defaults have to undo one step
// and set another.
DefaultsCase gateCase(bool withFile)
{
    return {withFile ? "trance gate, default file" : "trance gate, no default file", withFile,
            [](DefaultsWorld& w) {
                TranceGateStep step;
                step.level = 0.3f;
                storeTranceGateStep(w.gate(6).getEngine().stepsLeft[5], step);
                syncTranceGatePattern(w.gate(6).getEngine());
                ASSERT_TRUE(w.gate(6).writeSettingsBlob(w.defaultFile(5, "tgPreset").c_str()));
            },
            [](DefaultsWorld& w) {
                TranceGateStep step;
                step.on = false;
                storeTranceGateStep(w.gate(0).getEngine().stepsLeft[1], step);
                syncTranceGatePattern(w.gate(0).getEngine());
                w.core().getPresetHolder()->tranceGatePresetName[0] = "Chop";
            },
            [](DefaultsWorld& w) {
                // Gates are recorded through their own handler call, not through
                // modulePresetChanged() as the arpeggiator is.
                return w.handler().tranceGatePresetChanged(0, CUndoHandler::kDefaultPresetMarker, "TG. default settings");
            },
            [](DefaultsWorld& w) { loadTranceGateDefaults(&w.core(), 0); },
            [](DefaultsWorld& w) { return gateStepText(w.gate(0)); },
            // The file's steps, or the default steps an untouched gate has.
            [withFile](DefaultsWorld& w) { return gateStepText(w.gate(withFile ? 6 : 7)); },
            [](DefaultsWorld& w) { return w.core().getPresetHolder()->tranceGatePresetName[0]; }};
}

// Kind code 9 the pitch modules (kind 2 parameters), 10 the modulation envelopes (kind 10).
DefaultsCase pitchModEnvCase(int32_t code, bool withFile)
{
    // One function serves both kinds: code 9 reads 13 rows of parameter kind 2, code 10 reads 5
    // rows of kind 10. The code also picks the content folder, 2 or 3, and the file extension.
    const int32_t parameterKind = code == 9 ? 2 : 10;
    const int32_t count = code == 9 ? 13 : 5;
    const char* name = code == 9 ? (withFile ? "pitch, default file" : "pitch, no default file")
                                 : (withFile ? "modulation envelope, default file" : "modulation envelope, no default file");
    return {name, withFile,
            [code, parameterKind](DefaultsWorld& w) {
                // Row 1 is 0.85 in the module that writes the file and 0.15 in the changed module
                // 0, so the texts before and after the load differ in that row.
                w.setParameter(parameterKind, 3, 1, 0.85);
                Core::CDataStore file(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
                // The store holds module 3's state, yet the defaults go into module 0, so the load
                // has to carry them over from one index to another.
                pitchModEnvModule(&w.core(), code, 3)->saveState(&file);
                ASSERT_TRUE(file.save_to_file(
                    w.defaultFile(code == 9 ? 2 : 3, code == 9 ? "pitchPreset" : "modenvPreset").c_str()));
            },
            [code, parameterKind](DefaultsWorld& w) {
                w.setParameter(parameterKind, 0, 1, 0.15);
                setPitchModEnvPresetName(&w.core(), code, 0, "Dive");
            },
            [code](DefaultsWorld& w) {
                return w.handler().pitchModEnvPresetChanged(code, 0, CUndoHandler::kDefaultPresetMarker, "defaults");
            },
            [code](DefaultsWorld& w) { loadPitchModEnvDefaults(&w.core(), code, 0); },
            [parameterKind, count](DefaultsWorld& w) { return w.parameters(parameterKind, 0, count); },
            // The file's module 3, or an untouched module at the init preset's values.
            [parameterKind, count, withFile](DefaultsWorld& w) {
                return w.parameters(parameterKind, withFile ? 3 : 7, count);
            },
            [code](DefaultsWorld& w) { return std::string(pitchModEnvPresetName(&w.core(), code, 0)); }};
}

// Runs each row through the same order: write the file, change the module, record the step, load
// the defaults, then undo and redo. The recording has to come before the load, because the state
// to return to is gone afterwards.
TEST(ModuleDefaultSettings, DefaultsUndoToTheModuleOfBeforeAndRedoToTheDefaults)
{
    const DefaultsCase cases[] = {arpCase(true),  arpCase(false), gateCase(true),
                                  gateCase(false), pitchModEnvCase(9, true), pitchModEnvCase(9, false),
                                  pitchModEnvCase(10, true), pitchModEnvCase(10, false)};
    for (const DefaultsCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new world for each row, so a default file or undo step of one row cannot reach the
        // next, where the file may have to be absent.
        DefaultsWorld world;
        if (row.withFile)
            row.writeDefaultFile(world);
        row.change(world);
        // Read after the change and before the step, so this is exactly what an undo has to
        // restore.
        const std::string before = row.read(world), nameBefore = row.presetName(world);
        undo_step_t* step = row.record(world);
        // An assertion, as without a recorded step the undo and redo rounds have nothing to work
        // on.
        ASSERT_NE(step, nullptr);
        row.loadDefaults(world);
        // Taken from the reference module, which the load must leave alone, and kept as text for
        // the redo checks.
        const std::string defaults = row.expected(world);
        EXPECT_EQ(row.read(world), defaults);
        EXPECT_EQ(row.presetName(world), kDefaultPresetName);
        // Makes sure that the comparison with the defaults means something: if both states were
        // equal, a load that did nothing would pass.
        if (row.withFile) {
            EXPECT_NE(defaults, before) << "the default file differs from the module of before";
        }

        // Two rounds, because a redo has to leave the step fit to be undone once more; one round
        // would not show a step that lost its stored state on the way.
        for (int32_t round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // Undoes the step at the current index, which moves that index back by one.
            world.undo().undoToStep(world.undo().getCurrentIndex());
            EXPECT_EQ(row.read(world), before);
            EXPECT_EQ(row.presetName(world), nameBefore);
            // The step just undone is the one after the current index, hence the + 1.
            world.undo().applyStep(world.undo().getCurrentIndex() + 1);
            EXPECT_EQ(row.read(world), defaults);
            EXPECT_EQ(row.presetName(world), kDefaultPresetName);
        }
    }
}

TEST(ModuleDefaultSettings, TheDefaultFileLiesDirectlyInTheKindsContentFolder)
{
    DefaultsWorld world;
    const std::string path = defaultPresetPath(1, "arpPreset");
    // The path is the content folder and the file name joined by a slash, with the extension
    // passed without its dot.
    EXPECT_EQ(path, CQuorvel::getContentPath(1) + "/Default Preset.arpPreset");
    // The last part of the parent directory is the kind's own folder, which shows that no further
    // subfolder lies between it and the file.
    EXPECT_EQ(std::filesystem::path(path).parent_path().filename(), "Arpeggiator");
}

}  // namespace

}  // namespace moduledefaultstest
