// The preset kind on a real temporary folder: what a scan lists and in which order, selecting
// by path, loading, renaming, deleting, the overwrite question, writing, copies, and the path
// record of a file name.
#include "source/editor/presets/CPresetInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Controls/Merra_CTextEdit.h"
#include "editor/presets/PresetKindFixtures.h"
#include "source/editor/presets/CFileNameParts.h"

namespace {

using presetkindtest::PresetFolder;
using presetkindtest::RecordingMessageBoxes;
using presetkindtest::XPresetKind;

// Each name tests one scan rule. "b2" and "B10" need number order and case folding. "Bass.X" has
// the extension in the wrong case, "Lead.x.old" has another one, and "Lead.x.x" still ends in ".x"
// once its extension is gone; none of these is listed. Both spellings of the top default preset
// are dropped while the one in Sub stays, and Sub/Deep lies one level too deep.
const std::vector<std::string> kListingFiles = {
    "b2.x",        "B10.x",           "a.x",           "Lead.y.x",
    "Bass.X",      "Lead.x.x",        "Lead.x.old",    "Default Preset.x",
    "DEFAULT PRESET.x", "Sub/Default Preset.x", "Sub/Deep/Z.x"};

// One listed preset copied into plain strings, with its path cut down to the part below the test
// folder. The group is the subfolder's name, or nullopt for a file directly in the folder.
struct ListedEntry {
    std::string relativePath;
    std::string name;
    std::optional<std::string> group;
};

// Takes the entries in list order. Looking for the folder with rfind at position 0 is a prefix
// test; a path that lies outside the folder stays whole and so fails the comparison with the
// expected relative path.
std::vector<ListedEntry> listedEntriesOf(XPresetKind& kind, const PresetFolder& folder)
{
    std::vector<ListedEntry> listed;
    for (int32_t i = 0; i < kind.getNumPresets(); ++i) {
        const preset_entry_t* entry = kind.getPresetEntry(i);
        std::string relative = entry->path;
        if (relative.rfind(folder.path(), 0) == 0)
            relative = relative.substr(folder.path().size());
        listed.push_back({relative, entry->name, entry->group});
    }
    return listed;
}

}  // namespace

TEST(CPresetInterface, AScanListsOneSubfolderLevelOfTheKindsFilesInNaturalOrderWithoutTheTopDefaultPreset)
{
    PresetFolder folder(kListingFiles);
    // Without its trailing '/': the scan normalises the folder text it lists from.
    XPresetKind kind(folder.root().string());
    kind.rescanPresets();
    const std::vector<ListedEntry> listed = listedEntriesOf(kind, folder);
    const std::vector<ListedEntry> expected = {
        {"a.x", "a", std::nullopt},
        {"b2.x", "b2", std::nullopt},
        {"B10.x", "B10", std::nullopt},
        {"Lead.y.x", "Lead.y", std::nullopt},
        {"Sub/Default Preset.x", "Default Preset", std::string("Sub")},
    };
    // Stops here on a wrong count, as the loop below indexes both lists with the same number.
    ASSERT_EQ(listed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].relativePath);
        EXPECT_EQ(listed[i].relativePath, expected[i].relativePath);
        EXPECT_EQ(listed[i].name, expected[i].name);
        EXPECT_EQ(listed[i].group, expected[i].group);
    }
    // The kind was given the folder without its last slash, but hands it back with one.
    EXPECT_EQ(std::string(kind.getPresetFolder()), folder.path());
    EXPECT_EQ(kind.getCurrentIndex(), -1) << "a scan never makes a preset current";
    // Five entries make 0 to 4 the valid range; an index on either side of it gives null instead
    // of reading outside the list.
    EXPECT_EQ(kind.getPresetEntry(5), nullptr);
    EXPECT_EQ(kind.getPresetEntry(-1), nullptr);
    EXPECT_EQ(kind.getPresetName(5), nullptr);
    EXPECT_STREQ(kind.getPresetName(3), "Lead.y");
}

TEST(CPresetInterface, AMissingFolderIsMadeAndListsNothing)
{
    PresetFolder parent;
    // Three levels are missing, so making only the last directory would not be enough.
    const std::string missing = parent.path() + "deep/er/kind/";
    XPresetKind kind(missing);
    EXPECT_TRUE(std::filesystem::is_directory(missing)) << "made when the folder is set";
    // Takes the folder away again after the constructor made it, so that the next check can only
    // pass if the scan makes it too.
    std::filesystem::remove_all(parent.root() / "deep");
    kind.rescanPresets();
    EXPECT_TRUE(std::filesystem::is_directory(missing)) << "and again by a scan";
    EXPECT_EQ(kind.getNumPresets(), 0);
    EXPECT_EQ(kind.getPresetEntry(0), nullptr);
    EXPECT_EQ(kind.getPresetName(0), nullptr);
}

// No rescanPresets() call comes before the selections, so the kind has to have its list ready
// without one.
TEST(CPresetInterface, SelectingFindsTheEntryByRelativeNameInAnyCaseAndByAFullBackslashPath)
{
    PresetFolder folder({"Pad.x", "Lead.y.x", "Sub/Pad.x"});
    XPresetKind kind(folder.path());
    // Rows run in this order on one kind. "Organ" comes last, after a row that did select
    // something, which shows that a failed search clears the current preset and does not keep the
    // old one.
    const struct {
        const char* name;
        std::string path;
        bool relative;
        std::string expected;  // relative to the folder; empty: none
    } rows[] = {
        {"relative, other case", "pAD", true, "Pad.x"},
        {"relative with its extension", "PAD.x", true, "Pad.x"},
        {"relative with a dot in its name", "lead.Y", true, "Lead.y.x"},
        {"relative into the subfolder", "Sub/pad", true, "Sub/Pad.x"},
        {"full path with backslashes", folder.path() + "Sub\\Pad.x", false, "Sub/Pad.x"},
        {"full path", folder.path() + "Pad.x", false, "Pad.x"},
        {"no such file", "Organ", true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        kind.selectPreset(row.path.c_str(), row.relative);
        if (row.expected.empty()) {
            EXPECT_EQ(kind.getCurrentIndex(), -1);
            continue;
        }
        // A failed search leaves index -1, for which the entry is null; the assertion keeps the
        // next line from following that pointer.
        ASSERT_NE(kind.getPresetEntry(kind.getCurrentIndex()), nullptr);
        EXPECT_EQ(kind.getPresetEntry(kind.getCurrentIndex())->path, folder.path() + row.expected);
    }
}

TEST(CPresetInterface, LoadingReadsTheFileNamesThePresetAndFindsItAgainAfterTheRescan)
{
    PresetFolder folder({"a.x", "b.x"});
    XPresetKind kind(folder.path());
    Merra::CTextEdit field(Merra::CRect(0, 0, 100, 16), nullptr, 0, "");
    kind.display = &field;
    kind.rescanPresets();
    folder.add("0first.x");  // lands before b.x at the rescan of the load
    // At this moment b.x has index 1. The scan during the load puts 0first.x in front and moves
    // b.x to 2, so the current preset must be found again by its path and not by its old number.
    kind.loadPreset(1);
    ASSERT_EQ(kind.loaded.size(), 1u);
    EXPECT_EQ(kind.loaded[0], folder.path() + "b.x");
    EXPECT_STREQ(kind.getCurrentPresetName(), "b");
    EXPECT_STREQ(field.getText(), "b") << "the linked display shows the name";
    EXPECT_EQ(kind.getNumPresets(), 3);
    ASSERT_GE(kind.getCurrentIndex(), 0);
    EXPECT_EQ(kind.getPresetEntry(kind.getCurrentIndex())->path, folder.path() + "b.x");

    // An index outside the list loads nothing but still clears the current preset: b.x was current
    // until here.
    kind.loadPreset(7);
    EXPECT_EQ(kind.loaded.size(), 1u) << "past the end nothing loads";
    EXPECT_EQ(kind.getCurrentIndex(), -1);
    kind.loadPreset(-1);
    EXPECT_EQ(kind.loaded.size(), 1u);
    EXPECT_EQ(kind.getCurrentIndex(), -1);
    // The field is declared after the kind and so is destroyed first. Unlinking it keeps the kind
    // from holding a pointer to a dead control.
    kind.display = nullptr;
}

TEST(CPresetInterface, RenamingMovesTheFileBesideItselfAndNeverOverAnotherOrOutOfItsFolder)
{
    PresetFolder folder({"a.x", "b.x", "Sub/c.x"});
    XPresetKind kind(folder.path());
    // Without a current preset there is no file to move, so the call has no effect.
    kind.renamePreset("z");  // nothing current
    EXPECT_TRUE(folder.has("a.x"));

    kind.selectPreset("a", true);
    kind.renamePreset("b");
    // The files hold their own relative path as text, so the contents tell which file is which
    // after a rename. Had a.x replaced b.x, the text in b.x would be "a.x".
    EXPECT_EQ(folder.contents("a.x"), "a.x") << "onto an existing file: both stay";
    EXPECT_EQ(folder.contents("b.x"), "b.x");

    // A new name is refused when it is empty, has a separator of either kind, or has two dots in a
    // row, even in the middle as in "x..y".
    for (const char* refused : {"../x", "a/b", "a\\b", "", "..", "x..y"}) {
        SCOPED_TRACE(refused);
        // Selected again in each round, so that a refusal is tested with a current preset and not
        // passed because there is nothing to rename.
        kind.selectPreset("a", true);
        kind.renamePreset(refused);
        EXPECT_TRUE(folder.has("a.x"));
        EXPECT_EQ(kind.getNumPresets(), 3) << "the list stays";
    }
    // This is where "../x" would have put the file, one level above the kind's folder.
    EXPECT_FALSE(std::filesystem::exists(folder.root().parent_path() / "x.x"));

    kind.selectPreset("Sub/c", true);
    kind.renamePreset("Deep Bass");
    EXPECT_FALSE(folder.has("Sub/c.x"));
    // The file stays in Sub, and its text shows that it was moved and not written anew. The
    // renamed preset then is the current one.
    EXPECT_EQ(folder.contents("Sub/Deep Bass.x"), "Sub/c.x");
    ASSERT_NE(kind.getPresetEntry(kind.getCurrentIndex()), nullptr);
    EXPECT_EQ(kind.getPresetEntry(kind.getCurrentIndex())->path, folder.path() + "Sub/Deep Bass.x");
}

TEST(CPresetInterface, DeletingAsksAndAnyAnswerLeavesNoCurrentPreset)
{
    PresetFolder folder({"a.x", "b.x"});
    XPresetKind kind(folder.path());
    // Records each message box and gives the prepared answer, so no window opens; the answer has
    // to be set before the call that asks.
    RecordingMessageBoxes boxes;
    kind.selectPreset("a", true);
    boxes.answerNo();
    kind.deletePreset(kind.getCurrentIndex(), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Warning!");
    EXPECT_EQ(boxes.boxes[0].text, "Do you really want to delete \"a\" ?\n(" + folder.path() + "a.x)");
    // The mask leaves the button bits alone, so other style bits in the value do not matter to the
    // comparison.
    EXPECT_EQ(boxes.boxes[0].style & os::kMessageBoxButtonMask, uint32_t(os::kMessageBoxYesNo));
    EXPECT_TRUE(folder.has("a.x")) << "No keeps the file";
    EXPECT_EQ(kind.getCurrentIndex(), -1);

    // The refused deletion cleared the current preset too, so b has to be selected before its own
    // turn.
    kind.selectPreset("b", true);
    boxes.answerYes();
    kind.deletePreset(kind.getCurrentIndex(), nullptr);
    EXPECT_FALSE(folder.has("b.x"));
    EXPECT_EQ(kind.getNumPresets(), 1);
    EXPECT_EQ(kind.getCurrentIndex(), -1);

    kind.deletePreset(-1, nullptr);
    // Still the two boxes from before, one answered No and one Yes.
    EXPECT_EQ(boxes.boxes.size(), 2u) << "no question without a preset";
}

TEST(CPresetInterface, TheOverwriteQuestionComesOnlyForAnExistingTarget)
{
    PresetFolder folder({"Bass.x"});
    XPresetKind kind(folder.path());
    RecordingMessageBoxes boxes;
    // Both ways of naming a file are tried, relative without the extension and full with it.
    // Neither target exists, so the result is true at once and no box is recorded.
    EXPECT_TRUE(kind.confirmOverwrite("Lead", true, nullptr));
    EXPECT_TRUE(kind.confirmOverwrite((folder.path() + "Lead.x").c_str(), false, nullptr));
    EXPECT_TRUE(boxes.boxes.empty());

    boxes.answerNo();
    // With the file present, the result is the user's answer. The relative "Bass" has to be
    // completed to Bass.x to notice that it exists.
    EXPECT_FALSE(kind.confirmOverwrite("Bass", true, nullptr));
    boxes.answerYes();
    EXPECT_TRUE(kind.confirmOverwrite((folder.path() + "Bass.x").c_str(), false, nullptr));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].title, "Preset Exists");
    // Searched for within the text, since the message may hold more than this sentence.
    EXPECT_NE(boxes.boxes[0].text.find("File \"Bass\" alread Exists, overwrite ?"), std::string::npos)
        << boxes.boxes[0].text;
}

TEST(CPresetInterface, WritingAddsTheExtensionOnlyWhenTheNameLacksIt)
{
    PresetFolder folder;
    XPresetKind kind(folder.path());
    // "Lead.y" has a dot but not the kind's extension, so it becomes "Lead.y.x", while "Bass.x" is
    // not extended twice. The backslash in the last row turns into a slash in the path that is
    // written.
    const struct {
        const char* name;
        bool relative;
        std::string expected;
    } rows[] = {
        {"Bass", true, folder.path() + "Bass.x"},
        {"Bass.x", true, folder.path() + "Bass.x"},
        {"Lead.y", true, folder.path() + "Lead.y.x"},
        {"Sub\\Pad", true, folder.path() + "Sub/Pad.x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so that the count of one and index 0 refer to this row's write.
        kind.saved.clear();
        EXPECT_TRUE(kind.savePreset(row.name, row.relative));
        ASSERT_EQ(kind.saved.size(), 1u);
        EXPECT_EQ(kind.saved[0], row.expected);
    }
    kind.failSaves = true;
    EXPECT_FALSE(kind.savePreset("Bass", true)) << "a failed write comes back";
    // Holds after four successful writes as well as the failed one; making the saved file current
    // is left to the caller or the derived kind.
    EXPECT_EQ(kind.getCurrentIndex(), -1) << "writing alone selects nothing";
}

TEST(CPresetInterface, ACopyOwnsItsEntriesAndMenuEntriesAndLinksNoDisplay)
{
    PresetFolder folder({"a.x", "b.x"});
    XPresetKind kind(folder.path());
    Merra::CTextEdit field(Merra::CRect(0, 0, 100, 16), nullptr, 0, "");
    kind.display = &field;
    int chosen = 0;
    // The two menu entries fill in opposite halves: the first has an action and no enabled test,
    // the second an enabled test and no action. Each callback the test calls later is one that was
    // set.
    kind.addMenuEntry(-1, "Copy settings", [&chosen] { ++chosen; }, nullptr);
    kind.addMenuEntry(2, "Paste Settings", nullptr, [] { return false; });
    kind.rescanPresets();
    kind.selectPreset("b", true);

    XPresetKind copy(kind);
    // The link is deliberately not copied: the field belongs to the original, and a copy that kept
    // it would write its own names there.
    EXPECT_EQ(copy.display, nullptr);
    ASSERT_EQ(copy.getNumPresets(), 2);
    EXPECT_NE(copy.getPresetEntry(0), kind.getPresetEntry(0));
    EXPECT_EQ(copy.getCurrentIndex(), 1);
    // Empties the original first. If the copy shared entries or menu entries with it, the checks
    // that follow would find them gone.
    kind.clearPresets();
    kind.menuEntries.clear();
    EXPECT_EQ(copy.getPresetEntry(1)->path, folder.path() + "b.x");
    ASSERT_EQ(copy.menuEntries.size(), 2u);
    EXPECT_EQ(copy.menuEntries[1].position, 2);
    EXPECT_EQ(copy.menuEntries[1].label, "Paste Settings");
    EXPECT_FALSE(copy.menuEntries[1].isEnabled());
    // The copied callback still refers to the same local counter, so running it from the copy
    // counts in "chosen".
    copy.menuEntries[0].onSelect();
    EXPECT_EQ(chosen, 1);
    kind.display = nullptr;
}

TEST(CPresetInterface, TheSelectorsTextReachesTheKindOnlyFromTheSelector)
{
    PresetFolder folder;
    XPresetKind kind(folder.path());
    EXPECT_STREQ(kind.getSelectorText(), "NoName");
    Merra::CTextEdit selector(Merra::CRect(0, 0, 100, 16), nullptr, 0, "Pluck");
    Merra::CTextEdit other(Merra::CRect(0, 0, 100, 16), nullptr, 0, "Other");
    kind.valueChanged(&selector);
    // With no selector linked, a change of the very same control is ignored.
    EXPECT_TRUE(kind.selections.empty());
    kind.selector = &selector;
    // Once a selector is linked, the kind compares the sender with it: the change of "Other" is
    // dropped and "Pluck" is recorded, giving one selection from two calls.
    kind.valueChanged(&other);
    kind.valueChanged(&selector);
    ASSERT_EQ(kind.selections.size(), 1u);
    EXPECT_EQ(kind.selections[0], "Pluck");
    EXPECT_STREQ(kind.getSelectorText(), "Pluck");
    // The selector control is destroyed before the kind, so the link is cleared first.
    kind.selector = nullptr;
}

TEST(CPresetInterface, EntriesAddedWithAGroupCarryIt)
{
    PresetFolder folder;
    XPresetKind kind(folder.path());
    // With a group, a slash is put between folder and file: "/p/Factory" and "Pluck.x" give
    // "/p/Factory/Pluck.x". Without one the two texts are simply joined, so an ungrouped folder
    // has to bring its own slash.
    kind.addPresetEntryToGroup("/p/Factory", "Pluck.x", "Factory");
    kind.addPresetEntryToGroup("/p", "Bell.x", nullptr);
    // Adds nothing, as a default preset without a group is left out; that is why four calls give
    // three entries.
    kind.addPresetEntryToGroup("/p/", "Default Preset.x", nullptr);
    // The true makes the folder's last part, "User", the group, and with a group the default
    // preset is kept.
    kind.addPresetEntry("/p/User", "Default Preset.x", true);
    ASSERT_EQ(kind.getNumPresets(), 3);
    EXPECT_EQ(kind.getPresetEntry(0)->path, "/p/Factory/Pluck.x");
    EXPECT_EQ(kind.getPresetEntry(0)->group, std::optional<std::string>("Factory"));
    EXPECT_EQ(kind.getPresetEntry(1)->path, "/pBell.x") << "the folder is taken as it stands";
    EXPECT_EQ(kind.getPresetEntry(1)->group, std::nullopt);
    EXPECT_EQ(kind.getPresetEntry(2)->group, std::optional<std::string>("User"));
}

TEST(CFileNameParts, SplitsAPathIntoFolderTitleAndLastExtension)
{
    // The extension starts at the last dot and includes it, so "Lead.y.x" splits into "Lead.y" and
    // ".x". The folder keeps its final separator, slash or backslash, so the three parts joined
    // give the path again. Parts that are missing come back empty.
    const struct {
        const char* path;
        const char* folder;
        const char* title;
        const char* extension;
    } rows[] = {
        {"/p/Sub/Lead.y.x", "/p/Sub/", "Lead.y", ".x"},
        {"C:\\p\\Pad.arpPreset", "C:\\p\\", "Pad", ".arpPreset"},
        {"Pad", "", "Pad", ""},
        {"", "", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const CFileNameParts parts(row.path);
        EXPECT_EQ(parts.path, row.path);
        EXPECT_EQ(parts.folder, row.folder);
        EXPECT_EQ(parts.title, row.title);
        EXPECT_EQ(parts.extension, row.extension);
    }
}
