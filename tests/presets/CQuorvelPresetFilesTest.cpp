/*
 * Presets are saved to real files and loaded back through CQuorvelPreset, by plain path or by an
 * "#ID#<id>/<path>" reference into an expansion. A file load sets the name and origin before it
 * returns and applies the tree in a job, so tests call waitForPendingLoad before they read the
 * loaded state. setDataChunk, as used here, has applied its data by the time it returns.
 * HookedModules replaces the core's module set where a test has to act in the middle of a load,
 * and the fixture detaches it again. Recorded core messages and message boxes show what the user
 * interface would be told.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/ThreadFunctions.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CorePresetModules.h"
#include "support/ContentLocation.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestSupport.h"
#include "support/engine/DispatcherCalls.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"

using enginetest::EngineTestHarness;
using testsupport::ContentLocation;
namespace fs = std::filesystem;

namespace {

// The core's real modules, with a hook after each module load: where a test marks layers as the
// oscillators' state loads do, watches the progress or holds a load.
class HookedModules : public CorePresetModules {
public:
    using CorePresetModules::CorePresetModules;
    void loadModule(PresetModule module, int32_t index, Core::CDataStore* store) override
    {
        // The real load runs first, so the hook sees the module's state already applied and can
        // overwrite it.
        CorePresetModules::loadModule(module, index, store);
        // The first amplifier is loaded once per preset load, so counting it counts whole loads.
        if (module == PresetModule::kAmplifier && index == 0)
            ++loads;
        if (onLoad)
            onLoad(module, index);
    }
    // A file load calls this from its job and the function itself is not synchronised, so set it
    // before the load starts.
    std::function<void(PresetModule, int32_t)> onLoad;
    std::atomic<int32_t> loads{0};
};

std::vector<uint8_t> readFile(const fs::path& path)
{
    // A file that cannot be opened gives an empty vector, which no comparison with a written blob
    // can match.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    // An empty vector writes nothing and leaves a zero-byte file, which the refusal tests rely on.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the writer's bytes into a vector, so a result can be kept and compared with a later one.
std::vector<uint8_t> writeBlob(CQuorvelPreset& presets)
{
    void* data = nullptr;
    int32_t size = 0;
    presets.writePresetData(&data, &size);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

class CQuorvelPresetFilesTest : public ::testing::Test {
protected:
    CQuorvelPresetFilesTest() : folder(testsupport::makeTemporaryFolder("presetfiles")) {}
    ~CQuorvelPresetFilesTest() override
    {
        // The order matters. A running job could still use the module set, the editor and the
        // folder, so it has to end first. A test's HookedModules is a local that is already gone
        // here, so the pointer to it is dropped before the editor closes and the engine is
        // destroyed.
        presets().waitForPendingLoad();
        presets().setModuleSet(nullptr);
        editor().close();
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    CQuorvelPreset& presets() { return engine.presets(); }
    CQuorvel& core() { return engine.core(); }
    CQuorvelEditor& editor() { return *core().getQuorvelEditor(); }
    int32_t messages(const char* text) { return testsupport::coreMessages(engine.core()).count(text); }
    std::string file(const std::string& name) const { return (folder / name).string(); }
    void openEditor() { editor().open(&parentWindow); }
    // The folder expansion "Alpha" with that id, scanned: its root.
    fs::path installAlpha(int64_t id)
    {
        const fs::path root = location.folderExpansion("Alpha.qvxp", ContentLocation::expansionInfo(id, "Alpha"));
        // The scan has to follow the creation of the folder, since references find an expansion by
        // the id the scan picks up.
        location.scan();
        return root;
    }
    // The container expansion "Box" with the id and entries, scanned.
    void installBox(int64_t id, const ContentLocation::Entries& entries)
    {
        // ASSERT leaves only the function it stands in, which must return void. After a failure
        // here the calling test still goes on, with the failure recorded.
        ASSERT_FALSE(location.containerExpansion("Box.qvxp", ContentLocation::expansionInfo(id, "Box"), entries).empty());
        location.scan();
    }

    fs::path folder;
    // Declared before the engine, so it is built first and still exists while the engine is being
    // destroyed.
    ContentLocation location;
    EngineTestHarness engine;
    // Only its address is used, as the parent handed to the editor.
    int parentWindow = 0;
};

TEST_F(CQuorvelPresetFilesTest, SavingAddsTheExtensionWhenMissingAndNamesThePresetAfterTheFile)
{
    // The extension is recognised in either case and kept as typed. Any other ending counts as
    // part of the name, so "Keys.old" becomes "Keys.old.qrvl" and only the last extension is cut
    // for the preset name.
    const struct {
        const char* given;
        const char* written;
        const char* name;
    } kRows[] = {
        {"Pad", "Pad.qrvl", "Pad"},
        {"Lead.qrvl", "Lead.qrvl", "Lead"},
        {"Bass.QRVL", "Bass.QRVL", "Bass"},
        {"Keys.old", "Keys.old.qrvl", "Keys.old"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.given);
        ASSERT_TRUE(presets().savePresetFile(file(row.given).c_str(), false));
        EXPECT_TRUE(fs::is_regular_file(folder / row.written));
        EXPECT_STREQ(presets().presetName, row.name);
        EXPECT_EQ(presets().presetOrigin, file(row.written));
        // The blob is taken after the save, so the file has to match the state the save leaves
        // behind.
        EXPECT_EQ(readFile(folder / row.written), writeBlob(presets())) << "the writer's blob, nothing more";
    }
    EXPECT_FALSE(fs::exists(folder / "Pad.saving")) << "no leftovers of the write";
    EXPECT_FALSE(fs::exists(folder / "Pad.qrvl.saving"));
}

TEST_F(CQuorvelPresetFilesTest, SavingAgainUnderTheSamePathRevealsNothingAndANewPathWithRevealSendsBoth)
{
    // A reveal needs both the flag and a path that differs from the origin. The extension is added
    // before the comparison, so saving "Same" over the origin "Same.qrvl" counts as the same path.
    const struct {
        const char* name;
        const char* origin;  // before the save; "" keeps the fixture's empty origin
        const char* path;
        bool reveal;
        int32_t saved;
        int32_t revealed;
    } kRows[] = {
        {"same path", "Same.qrvl", "Same.qrvl", true, 1, 0},
        {"same path without extension", "Same.qrvl", "Same", true, 1, 0},
        {"new path with reveal", "Old.qrvl", "New.qrvl", true, 1, 1},
        {"new path without reveal", "Old.qrvl", "Other.qrvl", false, 1, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        presets().presetOrigin = file(row.origin);
        // Cleared after the origin is set and before the save, so the counts belong to this row
        // alone.
        testsupport::coreMessages(engine.core()).clear();
        ASSERT_TRUE(presets().savePresetFile(file(row.path).c_str(), row.reveal));
        EXPECT_EQ(messages("Notify:PresetSaved"), row.saved);
        EXPECT_EQ(messages("Notify:RevealPresetInBrowser"), row.revealed);
    }
}

TEST_F(CQuorvelPresetFilesTest, ASaveInsideAFolderExpansionKeepsAReferenceAsOriginAndSavesThroughIt)
{
    const fs::path alpha = installAlpha(7);
    fs::create_directories(alpha / "Pads");
    const std::string plain = (alpha / "Pads" / "Warm").string();

    ASSERT_TRUE(presets().savePresetFile(plain.c_str(), false));
    EXPECT_EQ(presets().presetOrigin, plain + ".qrvl") << "without reveal the plain path stays";
    // The first save left the plain path as origin. Without clearing it, the next save would count
    // as the same path and take no part in the reveal that turns the origin into a reference.
    presets().presetOrigin.clear();
    ASSERT_TRUE(presets().savePresetFile(plain.c_str(), true));
    // The id comes from the expansion that holds the file and the rest is the path below its root,
    // so the origin does not depend on where the expansion is installed.
    EXPECT_EQ(presets().presetOrigin, "#ID#7/Pads/Warm.qrvl");
    EXPECT_STREQ(presets().presetName, "Warm");

    // The origin as the editor passes it back: the file inside the expansion is replaced.
    presets().setTagList("second save");
    testsupport::coreMessages(engine.core()).clear();
    ASSERT_TRUE(presets().savePresetFile("#ID#7/Pads/Warm.qrvl", true));
    // The reference equals the current origin, so this is a save under the same path even with
    // reveal set.
    EXPECT_EQ(messages("Notify:RevealPresetInBrowser"), 0);
    EXPECT_EQ(readFile(alpha / "Pads" / "Warm.qrvl"), writeBlob(presets()));
    EXPECT_EQ(presets().presetOrigin, "#ID#7/Pads/Warm.qrvl");
}

TEST_F(CQuorvelPresetFilesTest, AFailedSaveReturnsFalseSendsNothingAndKeepsTheNameAndOrigin)
{
    writeFile(folder / "not-a-folder", {1, 2, 3});
    // A folder already has the target's name, so the copy can be written but cannot take its
    // place.
    fs::create_directories(folder / "Taken.qrvl");
    const fs::path alpha = installAlpha(7);
    // The Pads folder exists, so the row with Cold.qrvl is refused for the missing file and not
    // for a missing folder.
    fs::create_directories(alpha / "Pads");
    writeFile(alpha / "Pads" / "Warm.qrvl", {9});
    // Where a reference that climbs two folders out of the expansion lands.
    const fs::path outside = alpha.parent_path().parent_path() / "outside.qrvl";
    writeFile(outside, {8});
    installBox(8, {{"Presets/Box.qrvl", "x"}});
    const struct {
        const char* name;
        std::string path;
    } kRows[] = {
        {"a folder that is a file", file("not-a-folder/Pad.qrvl")},
        {"a folder that does not exist", file("missing/Pad.qrvl")},
        {"a reference to an expansion that is not installed", "#ID#99/Pads/Warm.qrvl"},
        {"a reference to a file the expansion does not hold", "#ID#7/Pads/Cold.qrvl"},
        {"a reference that climbs out of the expansion", "#ID#7/Pads/../../outside.qrvl"},
        {"a reference into a container expansion", "#ID#8/Presets/Box.qrvl"},
        {"an empty path", ""},
        {"a folder of the file's name", file("Taken.qrvl")},
    };
    // No row's path would produce this name or origin, so a partly applied save shows up at once.
    presets().setPresetName("Kept");
    presets().presetOrigin = "/before/Kept.qrvl";
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        testsupport::coreMessages(engine.core()).clear();
        EXPECT_FALSE(presets().savePresetFile(row.path.c_str(), true));
        EXPECT_EQ(messages("Notify:PresetSaved"), 0);
        EXPECT_EQ(messages("Notify:RevealPresetInBrowser"), 0);
        EXPECT_STREQ(presets().presetName, "Kept");
        EXPECT_EQ(presets().presetOrigin, "/before/Kept.qrvl");
    }
    EXPECT_EQ(readFile(outside), std::vector<uint8_t>{8}) << "nothing written outside";
    // The place a write would land if only the part of the reference after the id were used as a
    // path.
    EXPECT_FALSE(fs::exists("/Presets/Box.qrvl"));
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_TRUE(fs::is_directory(folder / "Taken.qrvl"));
    EXPECT_FALSE(fs::exists(folder / "Taken.qrvl.saving")) << "the written copy is removed again";
}

TEST_F(CQuorvelPresetFilesTest, ASavedFileLoadsIntoAFreshCoreWhichThenWritesTheSameTree)
{
    presets().setTagList("glass,pad");
    presets().setComment("from a file");
    presets().setMacroName(1, "Bright");
    core().getModuleParameter(6, 0, 0)->setNormalized(0.3, 0);  // amplifier volume
    core().getModuleParameter(5, 1, 2)->setNormalized(0.7, 0);  // a filter setting
    // A fresh core's first tree is not settled by the modules' own readers yet.
    const std::vector<uint8_t> settled = writeBlob(presets());
    // Loading its own blob lets each module's reader bring the values into the form it writes.
    // Without this step the fresh core, which has been through those readers, could write a tree
    // that differs from the saved one.
    ASSERT_TRUE(presets().setDataChunk(settled.data(), static_cast<int32_t>(settled.size()), false));
    ASSERT_TRUE(presets().savePresetFile(file("Glass").c_str(), true));
    const std::vector<uint8_t> saved = readFile(folder / "Glass.qrvl");

    EngineTestHarness fresh;
    // Created before the load and bound to the fresh core's dispatcher, so it counts this load's
    // refresh alone.
    const testsupport::OperationCounter refreshes(*fresh.core().getDispatcher(), "applyPresetState");
    ASSERT_TRUE(fresh.presets().loadPresetFile(file("Glass.qrvl").c_str()));
    EXPECT_EQ(fresh.presets().loadKind.load(), 1);
    fresh.presets().waitForPendingLoad();
    EXPECT_FALSE(fresh.core().isLoading());
    EXPECT_STREQ(fresh.presets().tagList, "glass,pad");
    EXPECT_STREQ(fresh.presets().comment, "from a file");
    EXPECT_STREQ(fresh.presets().macroNames[1], "Bright");
    // The value passes through the stored form of the preset, so it is compared with a small
    // tolerance.
    EXPECT_NEAR(fresh.core().getModuleParameter(5, 1, 2)->getNormalized(), 0.7, 1e-6);
    EXPECT_EQ(refreshes.count(), 1) << "refreshed once the file was applied";
    // Comparing whole trees also covers what is not checked one by one, such as the amplifier
    // volume.
    EXPECT_EQ(writeBlob(fresh.presets()), saved);
}

TEST_F(CQuorvelPresetFilesTest, AFileLoadNamesThePresetAfterTheFileWhateverTheTreeSays)
{
    // The tree is written with a name and origin that differ from the file's, so the checks can
    // tell which of the two won.
    presets().setPresetName("Inside Name");
    presets().presetOrigin = "#ID#5/else/x.qrvl";
    presets().setComment("loaded");
    writeFile(folder / "Outside.qrvl", writeBlob(presets()));
    presets().setPresetName("Before");
    // Emptied after the blob was written, so "loaded" can come back only through the file.
    presets().setComment("");
    ASSERT_TRUE(presets().loadPresetFile(file("Outside.qrvl").c_str()));
    EXPECT_STREQ(presets().presetName, "Outside") << "set before the call returns";
    EXPECT_EQ(presets().presetOrigin, file("Outside.qrvl"));
    presets().waitForPendingLoad();
    // The comment proves that the job applied the tree. The name and origin are then checked
    // again, because applying the tree must not bring back the ones stored in it.
    EXPECT_STREQ(presets().comment, "loaded");
    EXPECT_STREQ(presets().presetName, "Outside");
    EXPECT_EQ(presets().presetOrigin, file("Outside.qrvl"));
    EXPECT_FALSE(presets().suppressRefresh);
}

TEST_F(CQuorvelPresetFilesTest, AFileInsideAContainerExpansionLoadsThroughItsReference)
{
    presets().setComment("boxed");
    const std::vector<uint8_t> blob = writeBlob(presets());
    presets().setComment("");
    // The iterator pair copies zero bytes too, so the entry holds the complete blob.
    installBox(12, {{"Presets/Boxed Lead.qrvl", std::string(blob.begin(), blob.end())}});
    ASSERT_TRUE(presets().loadPresetFile("#ID#12/Presets/Boxed Lead.qrvl"));
    presets().waitForPendingLoad();
    EXPECT_STREQ(presets().comment, "boxed");
    // The name is the entry's last path part without its extension, while the origin keeps the
    // whole reference.
    EXPECT_STREQ(presets().presetName, "Boxed Lead");
    EXPECT_EQ(presets().presetOrigin, "#ID#12/Presets/Boxed Lead.qrvl");
}

TEST_F(CQuorvelPresetFilesTest, AFileThatCannotBeReadWholeIsRefusedAndChangesNothing)
{
    writeFile(folder / "Empty.qrvl", {});
    const fs::path alpha = installAlpha(7);
    fs::create_directories(alpha / "Presets");
    writeFile(alpha / "Presets" / "Zero.qrvl", {});
    installBox(8, {{"Presets/Zero.qrvl", ""}});
    const struct {
        const char* name;
        std::string path;
    } kRows[] = {
        {"a zero-byte file", file("Empty.qrvl")},
        {"a missing file", file("Missing.qrvl")},
        {"a folder", folder.string()},
        {"a reference to an expansion that is not installed", "#ID#99/Presets/A.qrvl"},
        {"a reference with id 0", "#ID#abc/Presets/A.qrvl"},
        {"a reference without a path", "#ID#7"},
        {"a zero-byte file of a folder expansion", "#ID#7/Presets/Zero.qrvl"},
        {"a missing entry of a container", "#ID#8/Presets/Missing.qrvl"},
        {"an empty entry of a container", "#ID#8/Presets/Zero.qrvl"},
    };
    presets().setPresetName("Kept");
    presets().presetOrigin = "kept origin";
    presets().setComment("kept");
    // Counts across all rows, so a single started load in any of them fails the check at the end.
    const testsupport::OperationCounter refreshes(*core().getDispatcher(), "applyPresetState");
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(presets().loadPresetFile(row.path.c_str()));
        EXPECT_EQ(presets().loadKind.load(), 1);
        // No job should be running. The wait lets one that was started by mistake finish, so its
        // changes would be seen by the checks below.
        presets().waitForPendingLoad();
        EXPECT_STREQ(presets().presetName, "Kept");
        EXPECT_EQ(presets().presetOrigin, "kept origin");
        EXPECT_STREQ(presets().comment, "kept");
        EXPECT_FALSE(presets().suppressRefresh);
    }
    EXPECT_EQ(refreshes.count(), 0) << "no load ran";
}

TEST_F(CQuorvelPresetFilesTest, AFileLoadIsRefusedWhileAnotherLoadRuns)
{
    const std::vector<uint8_t> blob = writeBlob(presets());
    writeFile(folder / "First.qrvl", blob);
    writeFile(folder / "Second.qrvl", blob);
    // Declared before the load and alive until the wait at the end, because the job calls into it.
    HookedModules modules(&core());
    presets().setModuleSet(&modules);
    std::atomic<bool> inLoad{false};
    std::atomic<bool> release{false};
    // Runs in the job: it reports that the load is under way, then holds it there until the test
    // lets go. The 2000 steps of at least one millisecond bound the hold, so a failing test ends
    // instead of hanging.
    modules.onLoad = [&](PresetModule module, int32_t index) {
        if (module == PresetModule::kAmplifier && index == 0) {
            inLoad = true;
            for (int32_t i = 0; i < 2000 && !release; ++i)
                Core::Threads::sleep_ms(1);
        }
    };
    ASSERT_TRUE(presets().loadPresetFile(file("First.qrvl").c_str()));
    // Waits until the job has really reached the hook. Without this the second load could be tried
    // before the first is in its modules.
    for (int32_t i = 0; i < 2000 && !inLoad; ++i)
        Core::Threads::sleep_ms(1);
    ASSERT_TRUE(inLoad.load());

    EXPECT_FALSE(presets().loadPresetFile(file("Second.qrvl").c_str()));
    EXPECT_EQ(presets().loadKind.load(), 1);
    // A refused call must not set the name either, even though an accepted one does so before it
    // returns.
    EXPECT_STREQ(presets().presetName, "First");
    // Must come before the wait, which would otherwise last until the hook's own limit runs out.
    release = true;
    presets().waitForPendingLoad();
    EXPECT_EQ(modules.loads.load(), 1) << "the refused file started nothing";
    EXPECT_STREQ(presets().presetName, "First");
}

TEST_F(CQuorvelPresetFilesTest, ProgressRisesInThirtySecondsToOneAndStaysThereUntilReset)
{
    writeFile(folder / "Steps.qrvl", writeBlob(presets()));
    HookedModules modules(&core());
    presets().setModuleSet(&modules);
    std::vector<float> seen;  // written by the job only, read after the wait
    modules.onLoad = [&](PresetModule, int32_t) { seen.push_back(presets().getLoadProgress()); };
    // A finished load leaves the progress at one, so a new measurement starts from a reset.
    presets().resetLoadProgress();
    ASSERT_TRUE(presets().loadPresetFile(file("Steps.qrvl").c_str()));
    presets().waitForPendingLoad();

    ASSERT_FALSE(seen.empty());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(seen[i], 0.0f);
        EXPECT_LT(seen[i], 1.0f);
        // A multiple of 1/32 becomes a whole number here: 0.25 gives 8, while 0.26 would give 8.32
        // and fail.
        EXPECT_FLOAT_EQ(seen[i] * 32.0f, std::round(seen[i] * 32.0f)) << "whole steps of 1/32";
        if (i > 0) {
            // Neighbouring modules may report the same value, so only a fall is an error.
            EXPECT_GE(seen[i], seen[i - 1]);
        }
    }
    // The loop accepts equal neighbours and would pass for a constant value. This check demands a
    // real rise between the first module and the last.
    EXPECT_GT(seen.back(), seen.front());
    EXPECT_FLOAT_EQ(presets().getLoadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(presets().getLoadProgress(), 1.0f) << "read again: still complete";
    presets().resetLoadProgress();
    EXPECT_FLOAT_EQ(presets().getLoadProgress(), 0.0f);
}

TEST(CQuorvelPresetFiles, ContentKindsFollowTheExtension)
{
    // Only the last extension counts and its case does not, so "/x/SAW.WT" is a Shape and
    // "/x/Saw.wt.bak" has no kind. A preset file is no content, and references are judged like
    // plain paths.
    const struct {
        const char* path;
        const char* kind;
    } kRows[] = {
        {"#ID#3/Samples/Piano.qvms", "Sample"}, {"/x/Saw.wt", "Shape"},       {"/x/SAW.WT", "Shape"},
        {"/x/Glass.table", "Wavetable"},        {"#ID#3/Kits/808.qvdk", "Drumkit"}, {"/x/Pad.qrvl", ""},
        {"/x/noextension", ""},                 {"/x/Saw.wt.bak", ""},        {"", ""},
    };
    for (const auto& row : kRows)
        EXPECT_STREQ(CQuorvelPreset::classifyContentReference(row.path), row.kind) << row.path;
    EXPECT_STREQ(CQuorvelPreset::classifyContentReference(nullptr), "");
}

// A layer to be marked as missing. Both numbers count from zero, while the message counts
// oscillators from one, so osc 2 is shown as OSC3.
struct MissingLayer {
    int32_t osc;
    int32_t layer;
    const char* reference;
};

TEST_F(CQuorvelPresetFilesTest, MissingContentIsListedOneLinePerLayerWithItsKindAndExpansion)
{
    installAlpha(21);
    // Each line is built from oscillator, kind, expansion and file name without extension: osc 2
    // with "#ID#21/Tables/Glass.table" becomes "OSC3: (Wavetable): Alpha/Glass". Id 21 is
    // installed and gives "Alpha"; id 44 is not, so the preset's own table supplies "Old Pack". An
    // unknown extension leaves out the part in brackets. Ids are looked up as unsigned 64-bit
    // values, so -3 is found under uint64_t(-3). Lines are joined by a line break with none at the
    // end.
    const struct {
        const char* name;
        std::vector<MissingLayer> layers;
        std::map<uint64_t, std::string> presetNames;  // the preset's "expansion names"
        const char* lines;
    } kRows[] = {
        {"a wavetable of an installed expansion", {{2, 0, "#ID#21/Tables/Glass.table"}}, {}, "OSC3: (Wavetable): Alpha/Glass"},
        {"two layers",
         {{0, 1, "#ID#21/Samples/Piano.qvms"}, {7, 3, "#ID#21/Shapes/Saw.wt"}},
         {},
         "OSC1: (Sample): Alpha/Piano\nOSC8: (Shape): Alpha/Saw"},
        {"an expansion named by the preset", {{1, 0, "#ID#44/Kits/808.qvdk"}}, {{44, "Old Pack"}}, "OSC2: (Drumkit): Old Pack/808"},
        {"an expansion nobody names", {{1, 2, "#ID#45/x/Thing.qvms"}}, {}, "OSC2: (Sample): unknown expansion/Thing"},
        {"a negative id", {{0, 0, "#ID#-3/a/Odd.xyz"}}, {{uint64_t(-3), "Minus"}}, "OSC1: Minus/Odd"},
        {"a plain path takes id 0", {{0, 0, "/gone/12345/Saw.wt"}}, {{0, "Factory"}, {12345, "Wrong"}}, "OSC1: (Shape): Factory/Saw"},
        {"a name shorter than a reference", {{0, 0, "#ID"}}, {{0, "Zero"}}, "OSC1: Zero/#ID"},
        {"a percent sign is shown as it is", {{2, 0, "#ID#21/Tables/Half 50%d.table"}}, {}, "OSC3: (Wavetable): Alpha/Half 50%d"},
    };
    HookedModules modules(&core());
    presets().setModuleSet(&modules);
    // The box appears only while the editor is open.
    openEditor();
    testsupport::MessageBoxRecorder requests(editor());
    // The hook is set once and reads the current row through these pointers, so both must be set
    // before each load.
    const std::vector<MissingLayer>* marking = nullptr;
    const std::map<uint64_t, std::string>* naming = nullptr;
    // Marked while the modules load, after the reader cleared the marks and read the names.
    modules.onLoad = [&](PresetModule module, int32_t index) {
        // Lets the marking happen once per load instead of after every module.
        if (module != PresetModule::kAmplifier || index != 0)
            return;
        for (const MissingLayer& layer : *marking) {
            presets().oscFileName[layer.osc][layer.layer] = layer.reference;
            // The flag says that the layer is missing, and the name stored above supplies the text
            // for the line. The value comes first in this call, then the oscillator and the layer.
            presets().setOscFlag(1, layer.osc, layer.layer);
        }
        // Replaces the names that came with the blob, so each row decides what the lookup can
        // find.
        presets().expansionNames = *naming;
    };
    const std::vector<uint8_t> blob = writeBlob(presets());
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        marking = &row.layers;
        naming = &row.presetNames;
        requests.clear();
        ASSERT_TRUE(presets().setDataChunk(blob.data(), static_cast<int32_t>(blob.size()), false));
        // The request is there as soon as setDataChunk returns, so no wait is needed.
        const std::vector<Merra::MessageBoxRequest> boxes = requests.requests();
        // Exactly one box is expected however many layers are missing. ASSERT also protects the
        // access to the first element.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Warning!");
        EXPECT_EQ(boxes[0].captions, "OK");
        EXPECT_EQ(boxes[0].text, std::string("Missing Content:\n") + row.lines);
        for (const MissingLayer& layer : row.layers)
            presets().setOscFlag(0, layer.osc, layer.layer);
    }
}

TEST_F(CQuorvelPresetFilesTest, NothingIsShownWithTheEditorClosedOrNothingMissing)
{
    HookedModules modules(&core());
    presets().setModuleSet(&modules);
    testsupport::MessageBoxRecorder requests(editor());
    // Read by the hook on each load, so one hook serves loads with and without missing content.
    bool mark = true;
    modules.onLoad = [&](PresetModule module, int32_t index) {
        if (mark && module == PresetModule::kAmplifier && index == 0) {
            presets().oscFileName[2][0] = "#ID#21/Tables/Glass.table";
            presets().setOscFlag(1, 2, 0);
        }
    };
    const std::vector<uint8_t> blob = writeBlob(presets());
    ASSERT_TRUE(presets().setDataChunk(blob.data(), static_cast<int32_t>(blob.size()), false));
    // Shows that the load did mark the layer, so the empty request list is due to the closed
    // editor and not to a mark that never happened.
    EXPECT_TRUE(presets().getOscFlag(2, 0));
    EXPECT_TRUE(requests.requests().empty()) << "editor closed";

    openEditor();
    mark = false;
    ASSERT_TRUE(presets().setDataChunk(blob.data(), static_cast<int32_t>(blob.size()), false));
    EXPECT_FALSE(presets().getOscFlag(2, 0)) << "every load clears the marks first";
    EXPECT_TRUE(requests.requests().empty()) << "nothing missing";

    // A file load reports from its job, once.
    mark = true;
    writeFile(folder / "Missing.qrvl", blob);
    ASSERT_TRUE(presets().loadPresetFile(file("Missing.qrvl").c_str()));
    presets().waitForPendingLoad();
    const std::vector<Merra::MessageBoxRequest> boxes = requests.requests();
    ASSERT_EQ(boxes.size(), 1u);
    // Here no expansion with id 21 is installed and the preset names none, so the same reference
    // that gives "Alpha" elsewhere ends as "unknown expansion".
    EXPECT_EQ(boxes[0].text, "Missing Content:\nOSC3: (Wavetable): unknown expansion/Glass");
}

TEST_F(CQuorvelPresetFilesTest, TruncatedAndRandomFilesLoadSafely)
{
    presets().setTagList("kept when nothing applies");
    const std::vector<uint8_t> blob = writeBlob(presets());
    // The fixed seed and the plain remainders give the same numbers on every run, so the index in
    // a failure's trace leads back to the same file.
    std::mt19937 random(23);
    std::vector<std::vector<uint8_t>> files;
    // Spreads about 23 cuts over the blob: 2300 bytes give steps of 100 and lengths 1, 101 up to
    // 2201. The step is at least 1, so the loop ends for a tiny blob too. It starts at 1 because a
    // zero-byte file is refused instead of loaded.
    for (size_t cut = 1; cut < blob.size(); cut += std::max<size_t>(1, blob.size() / 23))
        files.emplace_back(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(cut));
    for (int32_t round = 0; round < 12; ++round) {
        // Between 1 and 3000 bytes, never empty, for the same reason.
        std::vector<uint8_t> noise(1 + random() % 3000);
        for (uint8_t& byte : noise)
            byte = static_cast<uint8_t>(random());
        files.push_back(noise);
        std::vector<uint8_t> flipped = blob;
        for (int32_t k = 0; k < 6; ++k)
            flipped[random() % flipped.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        files.push_back(flipped);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        writeFile(folder / "Bad.qrvl", files[i]);
        // Any readable file with content is accepted at this point. What the bytes are worth is
        // found out later, in the job.
        EXPECT_TRUE(presets().loadPresetFile(file("Bad.qrvl").c_str()));
        // Each load has to end before the next round, since a load that still runs would cause the
        // next file to be refused.
        presets().waitForPendingLoad();
        // Broken data must still end the load properly. A flag left set here would block later
        // loads or keep the core in its loading state.
        EXPECT_FALSE(presets().loadRunning.load());
        EXPECT_FALSE(core().isLoading());
        EXPECT_EQ(presets().loadKind.load(), 1);
    }
}

}  // namespace
