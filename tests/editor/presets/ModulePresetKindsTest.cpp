// What every module preset kind shares: its file type record (one per process), its menu, its
// folder below the content location, and that a missing or empty file changes nothing: no undo
// step, no name, no last-path value, no message.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/presets/ModuleKindFixtures.h"
#include "fx/FXStateTestSupport.h"
#include "source/editor/presets/CArpBrowserInterface.h"
#include "source/editor/presets/CChorderPresetInterface.h"
#include "source/editor/presets/CFreeformPresetInterface.h"
#include "source/editor/presets/CInsertFXPresetInterface.h"
#include "source/editor/presets/CPitchModEnvBrowserInterface.h"
#include "source/editor/presets/CTGBrowserInterface.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/CFXManager.h"

namespace {

using modulekindtest::KindWorld;

// Runs the same checks over a table of preset kinds, one row per kind, so a new kind is covered by
// adding a row. Each row pairs a factory with the literal texts expected of it. Each test walks
// the table and builds a fresh KindWorld per row, so undo steps, messages and preset files don't
// carry over from one kind to the next. The world is declared before the kind because the kind is
// built on that world's core, and reverse destruction then ends the kind first.
struct KindRow {
    const char* name;
    std::function<std::unique_ptr<CPresetInterface>(KindWorld&)> make;
    const char* description;
    const char* extension;
    const char* folder;  // below the content location
    const char* lastPathKey;  // null: the kind keeps none
};

std::unique_ptr<CPresetInterface> makeTranceGateKind(KindWorld& world)
{
    // Takes two steps, construction and then setup with the core, so it can't be a one-line lambda
    // in the table like the arpeggiator's.
    auto kind = std::make_unique<CTGBrowserInterface>();
    kind->setup(3, &world.core());
    return kind;
}

std::unique_ptr<CPresetInterface> makeFreeformKind(KindWorld& world, int32_t mode)
{
    auto kind = std::make_unique<CFreeformPresetInterface>(mode);
    // The folder is set by hand here, from content path 9 for mode 0 and 10 otherwise. The slash
    // is added because file names are appended directly to the folder text.
    kind->setPresetFolder((CQuorvel::getContentPath(mode == 0 ? 9 : 10) + "/").c_str());
    kind->setOscillator(2, &world.core());
    return kind;
}

std::unique_ptr<CPresetInterface> makeEffectKind(KindWorld& world)
{
    CFXManager* fx = world.dispatcher().getFXManager();
    // The effect has to be assigned before the kind is made, since the kind is constructed on what
    // getEffect returns for that same place. The choice of effect also shows in the row's expected
    // folder, which ends in "Clipper/".
    fx->assignEffect(1, 0, fxstate::kClipper);
    return std::make_unique<CInsertFXPresetInterface>(fx->getEffect(1, 0));
}

const std::vector<KindRow>& kindRows()
{
    // Built once, on the first call, and shared by all tests. That works because the factories
    // capture nothing and receive the world as an argument.
    static const std::vector<KindRow> rows = {
        {"arpeggiator", [](KindWorld& w) { return std::make_unique<CArpBrowserInterface>(1, &w.core()); },
         "Arpeggiator Preset", "arpPreset", "settings/Arpeggiator/", "LastArpPreset"},
        {"trance gate", makeTranceGateKind, "Trance Gate Preset", "tgPreset", "settings/Trancegate/", nullptr},
        {"chorder", [](KindWorld& w) { return std::make_unique<CChorderPresetInterface>(4, &w.core()); },
         "Chorder Preset", "chordPreset", "settings/Chorder/", nullptr},
        {"insert effect", makeEffectKind, "Insert FX Preset", "fxPreset", "settings/FX/Clipper/", nullptr},
        {"freeform", [](KindWorld& w) { return makeFreeformKind(w, 0); }, "Freeform Preset", "qvf",
         "settings/Freeform/", nullptr},
        {"resampler", [](KindWorld& w) { return makeFreeformKind(w, 1); }, "Resampler Preset", "qvr",
         "settings/Resampler/", nullptr},
        {"pitch", [](KindWorld& w) { return std::make_unique<CPitchModEnvBrowserInterface>(9, 5, &w.core()); },
         "Pitch Preset", "pitchPreset", "settings/Pitch/", "LastPitchPreset"},
        {"modulation envelope",
         [](KindWorld& w) { return std::make_unique<CPitchModEnvBrowserInterface>(10, 5, &w.core()); },
         "ModEnv Preset", "modenvPreset", "settings/ModEnv/", "LastModEnvPreset"},
    };
    return rows;
}

// Has to match the ContentLocation that KindWorld registers, including the trailing slash, because
// the row's folder is appended to it directly.
std::string contentRoot(KindWorld& world) { return world.root().string() + "/content/"; }

// The kind named "Kept" (in the holder too where it keeps the name there) and its last-path
// value set; returns the name it shows.
std::string nameKindKept(CPresetInterface& kind, const KindRow& row)
{
    kind.presetSelected("/x/Kept.preset");
    kind.setCurrentPresetName("Kept");
    if (row.lastPathKey)
        CQuorvel::writeRegistryString(row.lastPathKey, "/kept/path");
    // Returned as a std::string, so the caller holds its own copy to compare with after later
    // loads or saves.
    return kind.getCurrentPresetName();
}

TEST(ModulePresetKinds, FileTypeMenuAndFolderOfEachKind)
{
    for (const KindRow& row : kindRows()) {
        SCOPED_TRACE(row.name);
        KindWorld world;
        std::unique_ptr<CPresetInterface> kind = row.make(world);
        // A second instance in the same world; its file type is compared by address, so an equal
        // but separate record would fail.
        std::unique_ptr<CPresetInterface> other = row.make(world);
        const Merra::CFileSelector::file_type_t* type = kind->getFileType();
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->getDescription(), row.description);
        EXPECT_STREQ(type->getExtension(0), row.extension);
        EXPECT_EQ(other->getFileType(), type) << "one record per process";
        EXPECT_EQ(kind->getMenuFlags(), 28);
        EXPECT_EQ(std::string(kind->getPresetFolder()), contentRoot(world) + row.folder);
        // The test creates no folder itself, so the directory must already exist once the world
        // and the kind have been made.
        EXPECT_TRUE(std::filesystem::is_directory(kind->getPresetFolder()));
    }
    // The two modes and the two codes keep two records each.
    KindWorld world;
    EXPECT_NE(makeFreeformKind(world, 0)->getFileType(), makeFreeformKind(world, 1)->getFileType());
    EXPECT_NE(CPitchModEnvBrowserInterface(9, 0, &world.core()).getFileType(),
              CPitchModEnvBrowserInterface(10, 0, &world.core()).getFileType());
}

TEST(ModulePresetKinds, AMissingOrEmptyFileChangesNothing)
{
    const char* const messages[] = {Notify::PresetChanged, Notify::ARPPresetChanged, Notify::CHORDChanged,
                                    Notify::TGPatternChanged, Notify::OscFreeformChanged};
    for (const KindRow& row : kindRows()) {
        SCOPED_TRACE(row.name);
        KindWorld world;
        std::unique_ptr<CPresetInterface> kind = row.make(world);
        const std::string shown = nameKindKept(*kind, row);
        // Without this check, a kind that never took the name would still pass the "unchanged"
        // comparisons below.
        ASSERT_EQ(shown, "Kept");
        const std::string empty = std::string(kind->getPresetFolder()) + "Empty." + row.extension;
        modulekindtest::writeText(empty, "");
        const std::string missing = std::string(kind->getPresetFolder()) + "Missing." + row.extension;
        // Cleared only after the kind is made and named, because those steps may record undo steps
        // or messages of their own, such as the effect assignment.
        world.undo().clear();
        world.log().clear();

        for (const std::string& path : {missing, empty}) {
            kind->loadPresetFile(path.c_str());
            EXPECT_EQ(world.steps(), 0) << path;
            EXPECT_EQ(std::string(kind->getCurrentPresetName()), shown) << path;
        }
        // Counted once after both loads, so a failure here names the message but not which of the
        // two paths caused it.
        for (const char* message : messages)
            EXPECT_EQ(world.log().count(message), 0) << message;
        if (row.lastPathKey) {
            EXPECT_EQ(CQuorvel::readRegistryString(row.lastPathKey, nullptr), "/kept/path");
        }
    }
}

TEST(ModulePresetKinds, AFailedSaveReturnsFalseAndKeepsTheLastPath)
{
    for (const KindRow& row : kindRows()) {
        SCOPED_TRACE(row.name);
        KindWorld world;
        std::unique_ptr<CPresetInterface> kind = row.make(world);
        const std::string shown = nameKindKept(*kind, row);
        ASSERT_EQ(shown, "Kept");
        // A folder stands where the file would go.
        const std::string blocked = std::string(kind->getPresetFolder()) + "Blocked." + row.extension;
        // A directory at the exact target path, for example
        // "settings/Trancegate/Blocked.tgPreset", can't be opened as a file for writing, so the
        // save fails without any change to permissions.
        std::filesystem::create_directories(blocked);
        EXPECT_FALSE(kind->savePresetFile(blocked.c_str()));
        EXPECT_EQ(std::string(kind->getCurrentPresetName()), shown);
        // No entry was chosen before the save, so -1 shows that the failed save didn't select one
        // either.
        EXPECT_EQ(kind->getCurrentIndex(), -1);
        if (row.lastPathKey) {
            EXPECT_EQ(CQuorvel::readRegistryString(row.lastPathKey, nullptr), "/kept/path");
        }
    }
}

TEST(ModulePresetKinds, ASavedPresetIsListedLoadsAndRenamesAsTheChosenEntry)
{
    for (const KindRow& row : kindRows()) {
        SCOPED_TRACE(row.name);
        KindWorld world;
        std::unique_ptr<CPresetInterface> kind = row.make(world);
        ASSERT_TRUE(kind->savePreset("First", true));
        const std::string folder = kind->getPresetFolder();
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "First." + row.extension));
        // A non-zero size matters because an empty file loads as no change, which the test above
        // relies on.
        EXPECT_GT(std::filesystem::file_size(folder + "First." + row.extension), 0u);
        kind->rescanPresets();
        // Exactly one entry, since the content location belongs to this world alone. It is an
        // ASSERT because the next call loads index 0.
        ASSERT_EQ(kind->getNumPresets(), 1);
        kind->loadPreset(0);
        EXPECT_EQ(kind->getCurrentIndex(), 0);
        EXPECT_STREQ(kind->getCurrentPresetName(), "First");

        // Only the new name is passed, so the rename acts on the entry chosen by loadPreset(0)
        // above; the load has to come first.
        kind->renamePreset("Second");
        EXPECT_FALSE(std::filesystem::exists(folder + "First." + row.extension));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "Second." + row.extension));
        ASSERT_EQ(kind->getCurrentIndex(), 0);
        // Read without another rescan, so the rename itself must have updated the list as well as
        // the file on disk.
        EXPECT_STREQ(kind->getPresetName(0), "Second");
    }
}

}  // namespace
