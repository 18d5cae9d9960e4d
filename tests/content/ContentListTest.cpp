/*
 * Builds expansions on disk, scans them into the shared CExpansionManager and checks what its
 * content lists hold after folders are registered, relisted, rebuilt, removed and refreshed.
 * Registering a folder records it in folders and appends its files to entries, and the checks
 * follow both vectors. A registration sorts its own files, while rebuild sorts the whole list by
 * reference, so the expected order depends on which of them ran last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentList.h"
#include "source/content/ExpansionFile.h"
#include "support/ContentLocation.h"

namespace {

std::vector<std::string> pathsOf(const ContentList& list)
{
    std::vector<std::string> paths;
    for (const ContentListEntry& entry : list.entries)
        paths.emplace_back(entry.path);
    return paths;
}

// One manager serves the whole process, so its lists and expansions live outside the fixture; the
// tests rely on the scan of their own location to set them up.
CExpansionManager& contentManager() { return CExpansionManager::getInstance(); }

class ContentListTest : public ::testing::Test {
protected:
    // Two folder expansions with shapes; the scan registers nothing (their ".info" names no folder).
    void SetUp() override
    {
        // The files under Shapes cover several rules at once: numbers to sort by value, mixed case
        // to ignore and a .TUNE file to skip. shapes/Extra.wt lies in a folder that differs by
        // case alone.
        location.folderExpansion("Hundred.qvxp", "Name=Hundred\r\nUID=100\r\n",
                                 {{"Shapes/Saw 10.wt", "a"}, {"Shapes/Saw 2.wt", "b"}, {"Shapes/bass.wt", "c"},
                                  {"Shapes/Lead.wt", "d"}, {"Shapes/Lead.TUNE", "t"}, {"shapes/Extra.wt", "e"}});
        location.folderExpansion("Other.qvxp", "Name=Other\r\nUID=200\r\n",
                                 {{"Shapes/saw 2.wt", "o"}, {"Shapes/Pad.qvms", "p"}});
        location.scan();
        hundred = contentManager().findExpansionById(100);
        other = contentManager().findExpansionById(200);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers unchecked.
        ASSERT_NE(hundred, nullptr);
        ASSERT_NE(other, nullptr);
    }

    testsupport::ContentLocation location;
    CExpansion* hundred = nullptr;
    CExpansion* other = nullptr;
};

TEST_F(ContentListTest, ARegistrationListsTheFolderSortedByPathWithoutTuneFiles)
{
    ContentList& list = contentManager().shapesList;
    // Five files lie in the folder and Lead.TUNE is left out, so 4 is returned. The order ignores
    // case, with bass before Lead, and compares digits as a number, with 2 before 10.
    EXPECT_EQ(contentManager().addShapesFolder(hundred, "/Shapes"), 4);
    EXPECT_EQ(pathsOf(list), (std::vector<std::string>{"/Shapes/bass.wt", "/Shapes/Lead.wt", "/Shapes/Saw 2.wt",
                                                       "/Shapes/Saw 10.wt"}));
    const ContentListEntry& lead = list.entries[1];
    EXPECT_EQ(lead.expansion, hundred);
    EXPECT_STREQ(lead.name, "Lead.wt");
    EXPECT_STREQ(lead.expansionName, "Hundred");
    EXPECT_STREQ(lead.reference, "#ID#100/Shapes/Lead.wt");
    EXPECT_EQ(lead.folder, "/Shapes");
    ASSERT_EQ(list.folders.size(), 1u);
    EXPECT_EQ(list.folders[0].expansion, hundred);
    EXPECT_EQ(list.folders[0].folder, "/Shapes");

    // Folder texts that differ in case are two registrations (here two folders of a case-sensitive disk).
    EXPECT_EQ(contentManager().addShapesFolder(hundred, "/shapes"), 1);
    EXPECT_EQ(list.folders.size(), 2u);
    // The same folder text under another expansion is a registration of its own; the list then
    // holds 4 + 1 + 2 = 7 entries.
    EXPECT_EQ(contentManager().addShapesFolder(other, "/Shapes"), 2);
    EXPECT_EQ(list.entries.size(), 7u);
}

TEST_F(ContentListTest, RegisteringAKnownFolderAgainRelistsItUnsortedAndCountsTheChange)
{
    ContentList& list = contentManager().shapesList;
    ASSERT_EQ(contentManager().addShapesFolder(hundred, "/Shapes"), 4);
    ASSERT_EQ(contentManager().addShapesFolder(other, "/Shapes"), 2);
    // The result is the new number of entries less the old one: 4 - 4 = 0 here, and 2 - 4 = -2
    // once two files are gone from the disk. The folder's record is reused, so folders stays at 2.
    EXPECT_EQ(contentManager().addShapesFolder(hundred, "/Shapes"), 0);
    EXPECT_EQ(list.folders.size(), 2u);
    EXPECT_EQ(list.entries.front().expansion, other) << "the relisted entries moved to the end";
    std::filesystem::remove(location.expansions() / "Hundred.qvxp/Shapes/Lead.wt");
    std::filesystem::remove(location.expansions() / "Hundred.qvxp/Shapes/bass.wt");
    EXPECT_EQ(contentManager().addShapesFolder(hundred, "/Shapes"), -2);
}

TEST_F(ContentListTest, FindingByTitlePrefersTheHintsExpansionAndIgnoresCaseAndExtension)
{
    // Other is registered first, so its saw 2.wt comes first in the list; the rows without a
    // usable hint find that one.
    contentManager().addShapesFolder(other, "/Shapes");
    contentManager().addShapesFolder(hundred, "/Shapes");
    const ContentList& list = contentManager().shapesList;
    const struct {
        const char* name;
        const char* title;
        bool sameExpansion;
        const char* hint;
        const char* reference;  // null: none found
    } rows[] = {
        {"hint's expansion first", "saw 2", false, "100/Shapes/x.wt", "#ID#100/Shapes/Saw 2.wt"},
        {"hint with its prefix", "saw 2", false, "#ID#100/y", "#ID#100/Shapes/Saw 2.wt"},
        {"hint without such a file", "saw 2", false, "300/Shapes/x.wt", "#ID#200/Shapes/saw 2.wt"},
        {"no hint: first in list order", "SAW 2", false, nullptr, "#ID#200/Shapes/saw 2.wt"},
        {"same expansion only", "saw 2", true, "300/x", nullptr},
        {"any extension", "pad", false, nullptr, "#ID#200/Shapes/Pad.qvms"},
        {"no such title", "Missing", false, "100/x", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The caller owns the file returned, hence the unique_ptr. A hint of 300 matches no entry:
        // with sameExpansion the search ends in null, without it the first match in list order is
        // taken.
        std::unique_ptr<ExpansionFile> file(contentManager().findFileByTitle(row.title, list, row.sameExpansion, row.hint));
        if (!row.reference) {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getContentReference(), row.reference);
        EXPECT_TRUE(std::filesystem::exists(file->getAbsolutePath()));
    }
}

TEST_F(ContentListTest, AListWithoutExpansionListsAPlainFolderAndIsNeverFoundByTitle)
{
    const std::string folder = location.writeFile("plain/Sub/Deep.wt", "d");
    location.writeFile("plain/Top.wt", "t");
    location.writeFile("plain/Top.tune", "t");
    ContentList own;
    own.addFolder(nullptr, (location.expansions() / "plain").string().c_str(), true);
    // Without an expansion the subfolder gets an entry of its own. Paths in or below it begin with
    // a slash, while a file directly in the listed folder has none. References equal the paths, as
    // there is no id to put before them.
    EXPECT_EQ(pathsOf(own), (std::vector<std::string>{"/Sub", "/Sub/Deep.wt", "Top.wt"}));
    for (const ContentListEntry& entry : own.entries) {
        EXPECT_STREQ(entry.reference, entry.path);
        EXPECT_STREQ(entry.expansionName, "");
    }
    EXPECT_STREQ(own.entries[0].name, "Sub");
    // Top.wt is in the list, yet the title search gives no file for an entry without an expansion.
    EXPECT_EQ(contentManager().findFileByTitle("Top", own, false, nullptr), nullptr);
}

TEST_F(ContentListTest, RemovingAnExpansionAndRebuildingKeepTheRest)
{
    ContentList& list = contentManager().shapesList;
    contentManager().addShapesFolder(hundred, "/Shapes");
    contentManager().addShapesFolder(other, "/Shapes");
    list.removeExpansion(nullptr);
    EXPECT_EQ(list.entries.size(), 6u) << "an expansion without records changes nothing";

    list.rebuild();
    EXPECT_EQ(pathsOf(list), (std::vector<std::string>{"/Shapes/bass.wt", "/Shapes/Lead.wt", "/Shapes/Saw 2.wt",
                                                       "/Shapes/Saw 10.wt", "/Shapes/Pad.qvms", "/Shapes/saw 2.wt"}))
        << "by reference: expansion id, then path";
    // Removal drops the folder record together with its four entries, which leaves Other's one
    // folder and two entries.
    list.removeExpansion(hundred);
    EXPECT_EQ(pathsOf(list), (std::vector<std::string>{"/Shapes/Pad.qvms", "/Shapes/saw 2.wt"}));
    EXPECT_EQ(list.folders.size(), 1u);

    std::vector<ContentListEntry> copy;
    list.copyEntries(copy);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_STREQ(copy[1].reference, "#ID#200/Shapes/saw 2.wt");
    EXPECT_EQ(copy[1].folder, "/Shapes");
}

TEST(ContentListEntry, RenameKeepsTheFolderAndTheReferencesFolder)
{
    ContentListEntry entry;
    entry.folder = "/presets/Leads";
    copyIntoField(entry.path, sizeof(entry.path), "/presets/Leads/Lead.qrvl");
    copyIntoField(entry.reference, sizeof(entry.reference), "#ID#5/presets/Leads/Lead.qrvl");
    // The path is put together from folder and the new name, while the reference keeps its own
    // text up to the last slash, so its #ID#5 prefix survives.
    entry.rename("Lead 2.qrvl");
    EXPECT_STREQ(entry.name, "Lead 2.qrvl");
    EXPECT_STREQ(entry.path, "/presets/Leads/Lead 2.qrvl");
    EXPECT_STREQ(entry.reference, "#ID#5/presets/Leads/Lead 2.qrvl");

    entry.rename(std::string(100, 'x').c_str());
    EXPECT_EQ(std::string(entry.name), std::string(63, 'x')) << "cut to its field";
    // A folder this long makes the path overflow its field: it is cut to one character below the
    // capacity, which leaves room for the closing zero.
    entry.folder = std::string(3000, 'f');
    entry.rename("a.qrvl");
    EXPECT_EQ(std::strlen(entry.path), ContentListEntry::kPathCapacity - 1);
}

TEST(ContentList, RefreshingGivesBackEveryContentBitAndThePresetFolders)
{
    testsupport::ContentLocation location;
    // The .info has no key for granular or chords, yet their files turn up in granularList and
    // chordDetectList below: these folders are found by name, not through a key.
    location.folderExpansion(
        "All.qvxp",
        "Name=All\r\nUID=9\r\nShapes=/shapes\r\nSamples=/samples\r\nSpecialSamples=/special\r\nDrumKits=/kits\r\n"
        "Sequences=/seq\r\nWaveTables=/tables\r\nPresets=/presets\r\n",
        {{"shapes/a.wt", "1"}, {"samples/a.qvms", "1"}, {"special/a.qvms", "1"}, {"kits/a.qvdk", "1"},
         {"seq/a.qvsq", "1"}, {"tables/a.table", "1"}, {"resampler/a.rsmpl", "1"}, {"granular/a.grnlr", "1"},
         {"chords/a.wav", "1"}, {"presets/Bass/a.qrvl", "1"}, {"presets/Pad/b.qrvl", "1"}});
    location.containerExpansion("Box.qvxp", "Name=Box\r\nUID=4\r\nPresets=/presets\r\n",
                                {{"presets/Keys/k.qrvl", "1"}, {"granular/g.grnlr", "1"}});
    location.scan();
    CExpansionManager& manager = contentManager();
    CExpansion* all = manager.findExpansionById(9);
    CExpansion* box = manager.findExpansionById(4);
    ASSERT_NE(all, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(all->contentFlags, 0x1FFu);
    ASSERT_EQ(box->contentFlags, 0x80u);
    EXPECT_TRUE(manager.presetFolderList.entries.empty()) << "filled on demand";

    // The second round shows that a refresh starts over instead of adding: granularList stays at 2
    // entries, one from the folder and one from the container, and does not grow to 4. The content
    // flags must come back unchanged as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        manager.refreshContentLists();
        EXPECT_EQ(all->contentFlags, 0x1FFu);
        EXPECT_EQ(box->contentFlags, 0x80u);
        EXPECT_EQ(manager.granularList.entries.size(), 2u);
        EXPECT_EQ(manager.chordDetectList.entries.size(), 1u);
        std::vector<std::string> folders;
        for (const auto& folder : manager.presetFolderList.folders)
            folders.push_back(folder.folder);
        // The subfolders of /presets are registered one by one, not /presets as a whole. They keep
        // the order of registration, expansion 9 before 4, whereas the entries below are sorted by
        // reference.
        EXPECT_EQ(folders, (std::vector<std::string>{"/presets/Bass", "/presets/Pad", "/presets/Keys"}));
        EXPECT_EQ(pathsOf(manager.presetFolderList),
                  (std::vector<std::string>{"/presets/Keys/k.qrvl", "/presets/Bass/a.qrvl", "/presets/Pad/b.qrvl"}))
            << "by reference: the container's id 4 first";
    }
    manager.updateExpansionNameList(false);
    EXPECT_EQ(manager.presetFolderList.entries.size(), 3u);
}

TEST(ContentList, RefreshingWithoutExpansionsLeavesTheListsEmpty)
{
    testsupport::ContentLocation location;
    location.scan();
    contentManager().refreshContentLists();
    EXPECT_TRUE(contentManager().shapesList.entries.empty());
    EXPECT_TRUE(contentManager().presetFolderList.entries.empty());
    EXPECT_TRUE(contentManager().resamplerList.folders.empty());
}

}  // namespace
