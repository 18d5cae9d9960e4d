/*
 * Checks how customer expansions are proposed, created, renamed and removed as folders below the
 * expansions folder. Each test prepares folders or container files in a temporary content
 * location, scans them into the shared manager and calls one of its operations. It then compares
 * the disk, the list of expansions and the number of change notices. The creation time is pinned,
 * so that the ".info" text can be compared as a whole. Refused operations must leave the files,
 * the list and the notice count as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"
#include "support/editor/RecordingEditorLayer.h"

namespace customerexpansiontest {

namespace fs = std::filesystem;

// Any fixed second would do, but the id 4147395542 expected below belongs to this one: changing it
// changes the expected UID.
constexpr int64_t kCreationSecond = 1700000000;

// One instance serves the whole process, so its list outlives a test. The tests therefore scan
// their own location before they look at it.
CExpansionManager& manager() { return CExpansionManager::getInstance(); }

std::string readText(const fs::path& path)
{
    // Read as raw bytes, so the "\r\n" line ends survive for the comparison.
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The ".info" of a new customer expansion, line by line.
std::string expectedInfo(const std::string& name, const std::string& uid, const std::string& folder)
{
    // Name and folder are separate parameters because they drift apart: a rename changes the
    // "Name" line, while "ROOT" keeps the folder the expansion was created with.
    const std::vector<std::string> lines = {
        "//name of the expansion",
        "Name=" + name,
        "",
        "// simple description. make sure it does not exceed 1024 chars",
        "Description=KDR Quorvel Custom Expansion",
        "",
        "// artist name",
        "Artist=Custom",
        "",
        "//minimum quorvel version for the expansion",
        "RequiredVersion=1.4.0",
        "",
        "// Unique identifier for the expansion",
        "UID=" + uid,
        "",
        "// fixed expansion root name",
        "ROOT=" + folder,
        "",
        "ExpansionBitmap=/images/main.png",
        "",
        "",
        "// content folder list",
        "Shapes=/shapes",
        "WaveTables=/wavetables",
        "Presets=/presets",
        "Samples=/samples",
        "DrumKits=/drumkits",
        "Sequences=/drumsq",
        "Resampler=/resampler",
        "Granular=/granular",
        "ChordDetect=/chords",
    };
    std::string text;
    // The last line gets its line end too, and an empty string becomes a blank line.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string mainArchiveIcon()
{
    const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
    Ostra::ResourceStore::openArchive(archive.data, archive.size);
    int32_t size = 0;
    void* data = Ostra::ResourceStore::getResource("xp_stuff/custom_xp_icon.png", &size);
    // Copied before the resource is released and the archive closed. A missing icon gives an empty
    // string, which the caller must rule out, or two missing icons would compare as equal.
    std::string bytes = data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : "";
    Ostra::ResourceStore::releaseResource(data);
    Ostra::ResourceStore::closeArchive();
    return bytes;
}

// Every ".info" below the expansions folder with its text.
std::map<std::string, std::string> allInfoFiles(const fs::path& expansions)
{
    // Keyed by full path, so comparing two snapshots reveals a changed text as well as an added,
    // removed or moved ".info".
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(expansions))
        if (entry.path().filename() == ".info")
            files[entry.path().string()] = readText(entry.path());
    return files;
}

// The sub-folders of a folder, as paths relative to it with a trailing '/'.
std::vector<std::string> subFolders(const fs::path& root)
{
    std::vector<std::string> folders;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_directory())
            folders.push_back(fs::relative(entry.path(), root).string() + "/");
    // Directory iteration has no defined order.
    std::sort(folders.begin(), folders.end());
    return folders;
}

class CustomerExpansionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pinned before the core exists, so nothing that starts with it sees the real time.
        manager().setSecondsClock([]() -> int64_t { return kCreationSecond; });
        core = std::make_unique<CQuorvel>(nullptr);
    }
    void TearDown() override
    {
        // The core goes first, while the content location still exists, and then the shared
        // manager loses the pinned clock, which would otherwise reach into later tests.
        core.reset();
        manager().setSecondsClock(nullptr);
    }

    // A running total: tests take it before an operation and compare the difference, as scanning
    // may add to it as well.
    int32_t notices() const { return testsupport::coreMessages(*core).count(Notify::ExpansionsChanged); }

    testsupport::ContentLocation location;
    std::unique_ptr<CQuorvel> core;
};

TEST_F(CustomerExpansionTest, TheProposedNameIsOneMoreThanTheHighestCustomFolder)
{
    struct Row {
        const char* name;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        const char* expected;
    };
    // The number after "custom" counts, whatever the case, and gaps are not filled: 1, 7 and 3
    // give 8, not 2. A name without a number counts as 0 and a negative one does not go below
    // that, so both give "Custom 1".
    const Row kRows[] = {
        {"nothing custom", {"Pads.qvxp"}, {}, "Custom 1"},
        {"the highest number", {"Custom 1.qvxp", "Custom 7.qvxp", "custom 3.qvxp"}, {}, "Custom 8"},
        {"no number counts 0", {"customize.qvxp", "Custom.qvxp"}, {}, "Custom 1"},
        {"files are ignored", {"Custom 2.qvxp"}, {"Custom 9.qvxp"}, "Custom 3"},
        {"a negative number", {"Custom -4.qvxp"}, {}, "Custom 1"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A new location for each row, so that folders of one row do not raise the number in the
        // next.
        testsupport::ContentLocation own;
        for (const std::string& folder : row.folders)
            fs::create_directories(own.expansions() / folder);
        // Has the extension of an expansion but is a plain file, so its 9 must not count: the
        // folder's 2 leads to "Custom 3".
        for (const std::string& file : row.files)
            own.writeFile(file, "not a container");
        own.scan();
        std::string name;
        manager().makeCustomExpansionName(name);
        EXPECT_EQ(name, row.expected);
    }
}

TEST_F(CustomerExpansionTest, CreatingMakesTheFoldersTheIconAndTheInfoAndListsTheExpansion)
{
    location.scan();
    const int32_t before = notices();
    // Without a name the manager uses its own proposal, here "Custom 1" because no custom folder
    // exists yet.
    ASSERT_TRUE(manager().createCustomerExpansion(nullptr)) << manager().lastError;
    EXPECT_EQ(notices(), before + 1);
    EXPECT_EQ(manager().lastError, "");

    const fs::path root = location.expansions() / "Custom 1.qvxp";
    EXPECT_EQ(readText(root / ".info"), expectedInfo("Custom 1", "4147395542", "Custom 1.qvxp"));
    const std::string icon = mainArchiveIcon();
    ASSERT_FALSE(icon.empty());
    EXPECT_EQ(readText(root / "images/main.png"), icon);
    const std::vector<std::string> folders = subFolders(root);
    EXPECT_EQ(folders, (std::vector<std::string>{
                           "drumkits/",         "drumsq/",         "granular/",       "images/",
                           "presets/",          "presets/Arp/",    "presets/Bass/",   "presets/Bells/",
                           "presets/Chords/",   "presets/Drums/",  "presets/Effects/", "presets/Instruments/",
                           "presets/Leads/",    "presets/Organ/",  "presets/Pads/",   "presets/Piano & Keys/",
                           "presets/Plucked/",  "presets/Sequences/", "presets/Synth/", "presets/Trancegate/",
                           "presets/Voice/",    "resampler/",      "samples/",        "shapes/",
                           "wavetables/"}));
    // Nine folders at the top and sixteen categories below "presets/".
    EXPECT_EQ(folders.size(), 25u);

    // The id exceeds the largest signed 32-bit value, 2147483647, so it must not pass through an
    // int32_t on its way from the ".info" to this lookup.
    const CExpansion* created = manager().findExpansionById(4147395542);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->infoName, "Custom 1");
    EXPECT_EQ(created->kind, CExpansion::kFolder);
    EXPECT_EQ(created->rootPath, root.string());
}

TEST_F(CustomerExpansionTest, ANameIsCleanedForTheFolderAndTheInfoTheTilesShow)
{
    location.scan();
    // Dots, slashes and colons are dropped and blanks stay: "../x" becomes "x" and "Pads: Vol. 1"
    // becomes "Pads Vol 1". Without this, the first name would create its folder one level above
    // the expansions.
    ASSERT_TRUE(manager().createCustomerExpansion("../x"));
    ASSERT_TRUE(manager().createCustomerExpansion("a/b"));
    ASSERT_TRUE(manager().createCustomerExpansion("Pads: Vol. 1"));
    EXPECT_TRUE(fs::is_directory(location.expansions() / "x.qvxp"));
    EXPECT_TRUE(fs::is_directory(location.expansions() / "ab.qvxp"));
    EXPECT_TRUE(fs::is_directory(location.expansions() / "Pads Vol 1.qvxp"));
    EXPECT_FALSE(fs::exists(location.expansions().parent_path() / "x.qvxp"));
    EXPECT_NE(readText(location.expansions() / "Pads Vol 1.qvxp/.info").find("Name=Pads Vol 1\r\n"), std::string::npos);
    // The search text includes the end of the line before and the blank line after, so it matches
    // only if the name is exactly "x".
    EXPECT_NE(readText(location.expansions() / "x.qvxp/.info").find("expansion\r\nName=x\r\n\r\n"),
              std::string::npos);
    std::vector<std::string> shown;
    for (const CExpansion* expansion : location.listed())
        shown.push_back(expansion->infoName);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Pads Vol 1", "ab", "x"}));

    const int32_t before = notices();
    // Nothing remains of this name after cleaning, so there is no folder to make, and the error
    // names no path.
    EXPECT_FALSE(manager().createCustomerExpansion("./:"));
    EXPECT_EQ(manager().lastError, "Cannot create folder!");
    EXPECT_EQ(notices(), before);
}

TEST_F(CustomerExpansionTest, CreatingOnAnExistingFolderChangesNothing)
{
    location.folderExpansion("Pads.qvxp", "Name=Pads\r\nUID=77\r\n");
    location.scan();
    const auto infos = allInfoFiles(location.expansions());
    const int32_t before = notices();
    EXPECT_FALSE(manager().createCustomerExpansion("Pads"));
    // Here the error does carry the path, with a trailing '/', because the name was valid and only
    // the folder was taken.
    EXPECT_EQ(manager().lastError, "Cannot create folder! " + (location.expansions() / "Pads.qvxp").string() + "/");
    EXPECT_EQ(allInfoFiles(location.expansions()), infos);
    // The refusal comes before any sub-folder is added to the existing expansion.
    EXPECT_FALSE(fs::exists(location.expansions() / "Pads.qvxp/images"));
    EXPECT_EQ(notices(), before);
    EXPECT_EQ(location.listed().size(), 1u);
}

TEST_F(CustomerExpansionTest, RenamingMovesTheFolderKeepsTheIdAndWritesTheTypedName)
{
    location.scan();
    ASSERT_TRUE(manager().createCustomerExpansion("Custom 1"));
    location.writeFile("Custom 1.qvxp/shapes/Saw.wt", "saw");
    // Brings the new file into the lists under the present object, so that the last check can tell
    // whether the rename replaced it.
    manager().refreshContentLists();
    CExpansion* expansion = manager().findExpansionById(4147395542);
    ASSERT_NE(expansion, nullptr);

    const int32_t before = notices();
    ASSERT_TRUE(manager().renameExpansion(expansion, "My:Bank"));
    EXPECT_EQ(notices(), before + 1);
    EXPECT_FALSE(fs::exists(location.expansions() / "Custom 1.qvxp"));
    const fs::path root = location.expansions() / "MyBank.qvxp";
    EXPECT_EQ(readText(root / ".info"), expectedInfo("MyBank", "4147395542", "Custom 1.qvxp"));
    // Fetched again, because a rename replaces the object: the pointer from before must not be
    // used any more.
    const std::vector<CExpansion*> listed = location.listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_STREQ(listed[0]->infoName, "MyBank");
    EXPECT_EQ(listed[0]->getId(), 4147395542);
    EXPECT_EQ(listed[0]->rootPath, root.string());
    // A path written with the id instead of the folder name still finds its file after the rename.
    EXPECT_EQ(manager().resolvePath("#ID#4147395542/shapes/Saw.wt"), (root / "shapes/Saw.wt").string());
    ASSERT_EQ(manager().shapesList.entries.size(), 1u);
    EXPECT_EQ(manager().shapesList.entries[0].expansion, listed[0]) << "the lists hold the new object only";
}

TEST_F(CustomerExpansionTest, RenamingOntoAnExistingTargetOrAContainerChangesNothing)
{
    location.folderExpansion("Pads.qvxp", "Name=Pads\r\nUID=77\r\n");
    location.folderExpansion("Leads.qvxp", "Name=Leads\r\nUID=78\r\n");
    fs::create_directories(location.expansions() / "Empty.qvxp");
    location.folderExpansion("NoInfo.qvxp", "Name=NoInfo\r\nUID=79\r\n");
    location.containerExpansion("Box.qvxp", "Name=Box\r\nUID=80\r\n");
    location.scan();
    CExpansion* noInfo = manager().findExpansionById(79);
    ASSERT_NE(noInfo, nullptr);
    // Removed only after the scan: the expansion stays listed, but its ".info" can no longer be
    // read. The snapshot is taken afterwards so that it does not contain this file.
    fs::remove(location.expansions() / "NoInfo.qvxp/.info");
    const auto infos = allInfoFiles(location.expansions());
    const int32_t before = notices();

    CExpansion* pads = manager().findExpansionById(77);
    EXPECT_FALSE(manager().renameExpansion(pads, "Leads")) << "an expansion";
    EXPECT_FALSE(manager().renameExpansion(pads, "Empty")) << "an empty folder";
    EXPECT_FALSE(manager().renameExpansion(pads, "..")) << "cleans to nothing";
    EXPECT_FALSE(manager().renameExpansion(noInfo, "Fresh")) << "no .info to read";
    EXPECT_FALSE(manager().renameExpansion(manager().findExpansionById(80), "Crate")) << "a container";
    // An address that is not in the list. It must be refused by comparing pointers alone, since
    // there is no CExpansion behind it to read.
    int notListed = 0;
    EXPECT_FALSE(manager().renameExpansion(reinterpret_cast<CExpansion*>(&notListed), "Fresh"));

    EXPECT_EQ(allInfoFiles(location.expansions()), infos);
    EXPECT_TRUE(fs::is_directory(location.expansions() / "Empty.qvxp"));
    EXPECT_TRUE(fs::is_directory(location.expansions() / "NoInfo.qvxp"));
    // The rename that fails for lack of an ".info" must not have moved the folder by then.
    EXPECT_FALSE(fs::exists(location.expansions() / "Fresh.qvxp"));
    EXPECT_EQ(manager().findExpansionById(77), pads) << "still listed";
    // Pads, Leads, NoInfo and Box. "Empty.qvxp" has no ".info" and is not listed, yet it still
    // blocks a rename onto its name.
    EXPECT_EQ(location.listed().size(), 4u);
    EXPECT_EQ(notices(), before);
}

TEST_F(CustomerExpansionTest, RemovingDeletesAFolderButKeepsAContainersFile)
{
    location.folderExpansion("Pads.qvxp", "Name=Pads\r\nUID=77\r\nShapes=/shapes\r\n", {{"shapes/a/Saw.wt", "saw"}});
    const std::string box = location.containerExpansion("Box.qvxp", "Name=Box\r\nUID=80\r\nShapes=/shapes\r\n",
                                                        {{"shapes/In.wt", "in"}});
    location.scan();
    // One entry from the folder and one from the container, so the empty lists at the end show
    // that both were cleared.
    ASSERT_EQ(manager().shapesList.entries.size(), 2u);

    int32_t before = notices();
    manager().removeExpansion(manager().findExpansionById(77));
    EXPECT_EQ(notices(), before + 1);
    EXPECT_FALSE(fs::exists(location.expansions() / "Pads.qvxp"));
    EXPECT_EQ(manager().findExpansionById(77), nullptr);

    before = notices();
    manager().removeExpansion(manager().findExpansionById(80));
    EXPECT_EQ(notices(), before + 1);
    // For a container, removing only takes the expansion out of the list: the user's file remains
    // on disk, while a folder is deleted with its contents.
    EXPECT_TRUE(fs::is_regular_file(box));
    EXPECT_TRUE(location.listed().empty());
    EXPECT_TRUE(manager().shapesList.entries.empty());
    EXPECT_TRUE(manager().shapesList.folders.empty());
}

}  // namespace customerexpansiontest
