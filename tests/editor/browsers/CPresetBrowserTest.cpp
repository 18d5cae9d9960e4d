// The preset strip of the factory skin in an open editor: its layout, the preset menu's rows,
// states, tags and columns, which clicks open which menu, stepping through the visiting order,
// the commands (save over the current file, save as, rename, delete, the folder, defaults,
// factory presets, a kind's own entries), copies, the kind's display link, and its pixels.
#include "source/editor/browsers/CPresetBrowser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "editor/browsers/PresetBrowserFixtures.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/editor/RecordingEditorLayer.h"

namespace {

using presetbrowsertest::PresetBrowserWorld;
using presetkindtest::narrow;

// Commits the text typed into the name field in the rename test.
constexpr uint32_t kReturnKey = 0x0D;

// One shown row: its text as the pop-up shows it, and its states.
std::string rowText(const gui::PopupItem& item)
{
    if (item.separator)
        return "-";
    std::string text = narrow(item.text);
    // Inner rows stand in brackets, each closed by a semicolon, so a sub-menu Sub with the single
    // row B reads "Sub[B;]". The states follow the bracket, with (off) before (x).
    if (item.hasSubMenu) {
        text += "[";
        for (const gui::PopupItem& inner : item.subItems)
            text += rowText(inner) + ";";
        text += "]";
    }
    if (item.grayed)
        text += " (off)";
    if (item.checked)
        text += " (x)";
    return text;
}

std::vector<std::string> rowsOf(const gui::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (const gui::PopupItem& item : menu.items)
        rows.push_back(rowText(item));
    return rows;
}

// Top-level entries only. Separators count as -1, so positions here match those in rowsOf and in
// getEntry.
std::vector<int32_t> tagsOf(Merra::COptionMenu& menu)
{
    std::vector<int32_t> tags;
    for (Merra::CMenuItem* item : *menu.getItems())
        tags.push_back(item->isSeparator() ? -1 : item->getTag());
    return tags;
}

}  // namespace

TEST(CPresetBrowser, TheSkinsStripHoldsTheNameLeftOfThePreviousNextAndMenuButtons)
{
    PresetBrowserWorld world({"a.x"});
    CPresetBrowser* b = world.browser;
    ASSERT_NE(b->getPrevButton(), nullptr);
    ASSERT_NE(b->getNextButton(), nullptr);
    ASSERT_NE(b->getMenuButton(), nullptr);
    ASSERT_NE(b->getNameField(), nullptr);
    const auto text = [](const Merra::CRect& r) { return editortest::text(r); };
    // Arrows of 16 x 16 at (148, 2): the next one a pixel after the previous one, the menu
    // button after both plus its shift of 2.
    EXPECT_EQ(text(b->getPrevButton()->getViewSize()), text(Merra::CRect(148, 2, 164, 18)));
    EXPECT_EQ(text(b->getNextButton()->getViewSize()), text(Merra::CRect(165, 2, 181, 18)));
    // Each arrow takes 17 pixels, 16 for itself and 1 for the gap, so the menu button starts at
    // 148 + 2 * 17 + 2 = 184.
    EXPECT_EQ(text(b->getMenuButton()->getViewSize()), text(Merra::CRect(184, 2, 200, 18)));
    // The field ends at 146, two pixels short of the first arrow. That gap is what the click test
    // uses as a place on the strip outside the name.
    EXPECT_EQ(text(b->getNameField()->getViewSize()), text(Merra::CRect(0, 0, 146, 20)));
    EXPECT_EQ(b->getPrevButton()->getMode(), Merra::Merra_ActionButton::kMomentary);
    EXPECT_EQ(b->getNameField()->getTag(), CPresetBrowser::kNameTag);
    // Pins the value as well as the use of the constant, so changing the constant fails here.
    EXPECT_EQ(CPresetBrowser::kNameTag, 0x6E616D65);
    EXPECT_EQ(b->getNameFontSize(), 12);
    EXPECT_TRUE(b->getTransparency());
    EXPECT_EQ(world.kind->display, b->getNameField()) << "the kind writes its name into the field";
    EXPECT_TRUE(b->isTypeOf("CViewContainer"));
    EXPECT_TRUE(b->isTypeOf("CView"));
    EXPECT_FALSE(b->isTypeOf("CControl"));

    // The strip is built again with other styles. The checks below read world.browser anew,
    // because b was taken before this call.
    world.build(CPresetBrowser::kBrowserMenuAtLeft | CPresetBrowser::kBrowserNoNameField);
    EXPECT_EQ(world.browser->getNameField(), nullptr);
    EXPECT_EQ(world.browser->getMenuButton()->getViewSize().left, 4) << "x 2 plus the shift";
    // Without a field the kind has nothing to write its name into, so the link must be null and
    // not left at the earlier field.
    EXPECT_EQ(world.kind->display, nullptr);

    world.build(CPresetBrowser::kBrowserMenuAtLeft);
    // The menu button starts at 4 and is 16 wide, so it ends at 20 and the field begins at 23.
    EXPECT_EQ(world.browser->getNameField()->getViewSize().left, 20 + 3) << "3 right of the menu button";
}

TEST(CPresetBrowser, TheMenuWithoutACurrentPresetShowsTheCommandsDisabledAndTheGroupedPresetsFirst)
{
    PresetBrowserWorld world({"A.x", "C.x", "Sub/B.x"});
    world.kind->flags = 0x1C;
    // An empty answer lets the pop-up appear and close with nothing chosen. It has to be queued
    // before the click, since the menu opens during the click.
    world.popups.wanted.push_back("");
    world.click(10, 10, Merra::kRButton);
    ASSERT_EQ(world.popups.shown.size(), 1u);
    // With no current preset there is no file to save over, delete or rename, so those rows are
    // off and the defaults row has the check mark. Grouped presets show their bare name; the
    // numbers count the ungrouped ones from 1.
    const std::vector<std::string> expected = {
        "Save Preset (off)", "Save Preset as..", "-", "Delete Preset (off)", "Rename Preset (off)", "-",
        "Go to Preset folder", "-", "Default Settings (x)", "-", "Sub[B;]", "1 - A", "2 - C"};
    EXPECT_EQ(rowsOf(world.popups.shown[0]), expected);
    // The sub-menu's holder carries no tag of its own; Sub/B has list index 2.
    const std::vector<int32_t> tags = {0xFFFF, 0x10000, -1, 0x10001, 0x10002, -1, 0x10003, -1, 0x10005, -1, 0, 0, 1};
    // A preset's tag is its index in the list and not its place in the menu: A is 0, C is 1 and
    // the grouped B is 2 although it is shown first. The holder's 0 therefore equals A's tag.
    EXPECT_EQ(tagsOf(*world.browser->getMenu()), tags);
    // Entry 10 is the holder Sub: separators take up positions too, and ten rows come before it.
    EXPECT_EQ(world.browser->getMenu()->getEntry(10)->getSubmenu()->getEntry(0)->getTag(), 2);
    // The pop-up opens under the strip, in frame coordinates.
    EXPECT_EQ(world.popups.requests[0].x, int(PresetBrowserWorld::kLeft));
    // The click was at (10, 10) within the strip, yet the pop-up opens at the strip's left edge
    // and 20 below its top, so the place does not depend on the click.
    EXPECT_EQ(world.popups.requests[0].y, int(PresetBrowserWorld::kTop + 20));

    // A current preset turns on the save, delete and rename rows, and the check mark moves from
    // the defaults row to the preset.
    world.kind->selectPreset("C", true);
    world.popups.wanted.push_back("");
    world.click(10, 10, Merra::kRButton);
    const std::vector<std::string> withCurrent = {
        "Save Preset", "Save Preset as..", "-", "Delete Preset", "Rename Preset", "-", "Go to Preset folder",
        "-", "Default Settings", "-", "Sub[B;]", "1 - A", "2 - C (x)"};
    EXPECT_EQ(rowsOf(world.popups.shown[1]), withCurrent);
}

TEST(CPresetBrowser, TheMenuFlagsChooseTheCommands)
{
    // The table shows what each flag does. 0x02 adds the factory presets row, 0x04 the folder row,
    // 0x08 delete and rename, 0x10 the defaults row, and 0x20 takes away both save rows.
    // Separators appear between the groups that remain; with 0x20 alone one still stands before
    // the presets.
    PresetBrowserWorld world({"A.x"});
    const struct {
        int32_t flags;
        std::vector<std::string> rows;
    } cases[] = {
        {0x28, {"-", "Delete Preset (off)", "Rename Preset (off)", "-", "1 - A"}},
        {0x20, {"-", "1 - A"}},
        {0x02, {"Save Preset (off)", "Save Preset as..", "-", "Restore Factory Presets", "-", "1 - A"}},
        {0x06, {"Save Preset (off)", "Save Preset as..", "-", "Go to Preset folder", "Restore Factory Presets", "-",
                "1 - A"}},
        {0x10 | 0x20, {"-", "Default Settings (x)", "-", "1 - A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // The strip is not rebuilt between cases, so new flags must take effect at the next
        // opening of the menu.
        world.kind->flags = c.flags;
        world.popups.wanted.push_back("");
        world.click(10, 10, Merra::kRButton);
        ASSERT_FALSE(world.popups.shown.empty());
        EXPECT_EQ(rowsOf(world.popups.shown.back()), c.rows);
    }
}

TEST(CPresetBrowser, TheThirtyThirdItemStartsASecondColumn)
{
    std::vector<std::string> files;
    for (int i = 1; i <= 39; ++i)
        files.push_back("P" + std::to_string(i) + ".x");
    PresetBrowserWorld world(files);
    world.kind->flags = 0x20;  // a separator, then 39 presets: 40 items
    world.popups.wanted.push_back("");
    world.click(10, 10, Merra::kRButton);
    ASSERT_EQ(world.popups.shown.size(), 1u);
    const std::vector<gui::PopupItem>& items = world.popups.shown[0].items;
    ASSERT_EQ(items.size(), 40u);
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        // Exactly one item may carry the break. Index 32 is the thirty-third item, because the
        // indices start at 0.
        EXPECT_EQ(items[i].columnBreak, i == 32);
    }
    // The separator has index 0, so preset n stands at index n. This also pins the order of the
    // names by number: plain letter order (P1, P10, P11 and so on) would put P38 here.
    EXPECT_EQ(narrow(items[32].text), "32 - P32");
}

TEST(CPresetBrowser, WhichClicksOpenWhichMenu)
{
    PresetBrowserWorld world({"A.x"});
    world.kind->flags = 0x1C;
    // Tells whether a click opened a pop-up by comparing the number shown before and after it.
    // Each try queues an empty answer for the pop-up that may come.
    const auto opensOn = [&](double x, Merra::CButtonState buttons) {
        const size_t before = world.popups.shown.size();
        world.popups.wanted.push_back("");
        world.click(x, 10, buttons);
        const bool opened = world.popups.shown.size() > before;
        // No pop-up used the queued answer, so it is dropped; otherwise it would still be waiting
        // when a later click opens a menu.
        if (!opened)
            world.popups.wanted.clear();
        return opened;
    };
    // x 147 lies between the name and the previous arrow.
    EXPECT_TRUE(opensOn(147, Merra::kRButton)) << "a right click outside the name";
    EXPECT_FALSE(opensOn(147, Merra::kLButton)) << "a left click outside the name";
    EXPECT_TRUE(opensOn(20, Merra::kRButton)) << "a right click on the name";
    EXPECT_FALSE(opensOn(20, Merra::kLButton)) << "a left click on the name without the menu-at-left style";
    // x 190 lies inside the menu button, which runs from 184 to 200 in this layout.
    EXPECT_TRUE(opensOn(190, Merra::kLButton)) << "the menu button, on release";
    ASSERT_FALSE(world.popups.shown.empty());
    EXPECT_EQ(narrow(world.popups.shown.back().items.back().text), "1 - A") << "without the split: presets too";

    // The field now starts at 23, right of the menu button, so x 40 is on the name.
    world.build(CPresetBrowser::kBrowserMenuAtLeft);
    EXPECT_TRUE(opensOn(40, Merra::kLButton)) << "menu at left: a left click on the name opens it";

    // With the split style the two ways in show different halves: the menu button the commands, a
    // right click on the name the presets. Neither half keeps the separator that stood between
    // them.
    world.build(CPresetBrowser::kBrowserSplitMenu);
    world.popups.shown.clear();
    ASSERT_TRUE(opensOn(190, Merra::kLButton));
    const std::vector<std::string> commands = {"Save Preset (off)", "Save Preset as..", "-", "Delete Preset (off)",
                                               "Rename Preset (off)", "-", "Go to Preset folder", "-",
                                               "Default Settings (x)"};
    EXPECT_EQ(rowsOf(world.popups.shown.back()), commands);
    ASSERT_TRUE(opensOn(20, Merra::kRButton));
    EXPECT_EQ(rowsOf(world.popups.shown.back()), std::vector<std::string>{"1 - A"});

    world.kind->flags = 0x1C;
    world.browser->setPresetInterface(nullptr);
    EXPECT_FALSE(opensOn(20, Merra::kRButton)) << "no kind: no menu";
}

TEST(CPresetBrowser, TheArrowsWalkGroupedPresetsFirstAndWrap)
{
    // The visiting order is B, A, C, as in the menu, while the list order is A, C, B. Stepping by
    // list index would fail the checks below.
    PresetBrowserWorld world({"A.x", "C.x", "Sub/B.x"});
    // Clicks the arrow itself, so a step passes through the button and its listener, then reads
    // the kind's current entry.
    const auto step = [&](bool next) {
        world.clickCentreOf(next ? static_cast<Merra::CView*>(world.browser->getNextButton())
                                 : static_cast<Merra::CView*>(world.browser->getPrevButton()));
        const preset_entry_t* entry = world.current();
        return entry ? entry->name : std::string("(none)");
    };
    EXPECT_EQ(step(true), "B") << "no current preset: the first of the visiting order";
    // The step before made B current, so it is cleared again to try the other direction from no
    // preset.
    world.kind->clearCurrentIndex();
    EXPECT_EQ(step(false), "C") << "no current preset: the last";
    EXPECT_EQ(step(true), "B") << "from C the next wraps to the grouped B";
    EXPECT_EQ(step(true), "A");
    EXPECT_EQ(step(true), "C");
    EXPECT_EQ(step(false), "A");
    EXPECT_EQ(step(false), "B");
    EXPECT_EQ(step(false), "C") << "before the first comes the last";
    ASSERT_FALSE(world.kind->loaded.empty());
    // A step loads the file as well as moving the current entry.
    EXPECT_EQ(world.kind->loaded.back(), world.folder.path() + "C.x");
    EXPECT_STREQ(world.browser->getNameField()->getText(), "C");

    // A file added meanwhile: the step rescans first and still steps from C.
    world.folder.add("0.x");
    EXPECT_EQ(step(true), "B");
    EXPECT_EQ(step(true), "0");
}

TEST(CPresetBrowser, ArrowsOnAnEmptyListClearTheCurrentPreset)
{
    PresetBrowserWorld world({});
    world.clickCentreOf(world.browser->getNextButton());
    // -1 stands for no current preset. With nothing to visit, the step must end there and load
    // nothing.
    EXPECT_EQ(world.kind->getCurrentIndex(), -1);
    EXPECT_TRUE(world.kind->loaded.empty());
}

TEST(CPresetBrowser, ChoosingAPresetLoadsItAndShowsItsName)
{
    PresetBrowserWorld world({"A.x", "Sub/B.x"});
    // choose takes the row's text as the menu shows it: a grouped preset by its bare name, an
    // ungrouped one with its number, as in "1 - A" below.
    world.choose("B");
    ASSERT_EQ(world.kind->loaded.size(), 1u);
    EXPECT_EQ(world.kind->loaded[0], world.folder.path() + "Sub/B.x");
    EXPECT_STREQ(world.browser->getNameField()->getText(), "B");
    world.choose("1 - A");
    EXPECT_EQ(world.kind->loaded.back(), world.folder.path() + "A.x");
    // The count of loads stays at 2, one for B and one for A, after a menu closed without a
    // choice.
    world.popups.wanted.push_back("");
    world.click(10, 10, Merra::kRButton);
    EXPECT_EQ(world.kind->loaded.size(), 2u) << "choosing nothing changes nothing";
}

TEST(CPresetBrowser, SavePresetRewritesTheCurrentFileAfterTheQuestion)
{
    // The name holds a dot of its own. Only the last extension is cut off, so Lead.y.x is the
    // preset Lead.y; cutting twice would lead a save to Lead.x.
    PresetBrowserWorld world({"Lead.y.x", "Bass.x"});
    world.kind->selectPreset("Lead.y", true);
    // What the kind writes when it saves, so the file's contents tell whether a save took place.
    world.kind->state = "new sound";
    // The answer is set before the command, because the question comes up while choose is still
    // running.
    world.boxes.answerNo();
    world.choose("Save Preset");
    ASSERT_EQ(world.boxes.boxes.size(), 1u);
    EXPECT_EQ(world.boxes.boxes[0].title, "Preset Exists");
    EXPECT_NE(world.boxes.boxes[0].text.find("alread Exists"), std::string::npos);
    // The fixture fills each file with its own relative name, so this text means the file is
    // untouched.
    EXPECT_EQ(world.folder.contents("Lead.y.x"), "Lead.y.x") << "No changes nothing";
    EXPECT_TRUE(world.kind->saved.empty());

    world.boxes.answerYes();
    world.choose("Save Preset");
    EXPECT_EQ(world.folder.contents("Lead.y.x"), "new sound") << "the preset's own file, not Lead.x";
    EXPECT_FALSE(world.folder.has("Lead.x"));
    ASSERT_NE(world.current(), nullptr);
    EXPECT_EQ(world.current()->name, "Lead.y");
    EXPECT_STREQ(world.kind->getCurrentPresetName(), "Lead.y");
}

TEST(CPresetBrowser, AFailedSaveShowsTheErrorAndStillReselects)
{
    PresetBrowserWorld world({"Bass.x"});
    world.kind->selectPreset("Bass", true);
    world.kind->failSaves = true;
    // Answers the question about the existing file. The second box is the error message, which
    // offers OK alone.
    world.boxes.answerYes();
    world.choose("Save Preset");
    ASSERT_EQ(world.boxes.boxes.size(), 2u);
    EXPECT_EQ(world.boxes.boxes[1].title, "Error!");
    // A match at position 0 checks how the message starts and leaves open what follows the line
    // break.
    EXPECT_EQ(world.boxes.boxes[1].text.rfind("Some error occurred while saving Preset!\n", 0), 0u);
    EXPECT_EQ(world.boxes.boxes[1].style & os::kMessageBoxButtonMask, uint32_t(os::kMessageBoxOk));
    // The entry stays selected after the failure, because reselecting goes by the file in the
    // folder and not by the success of the save.
    ASSERT_NE(world.current(), nullptr) << "the file is still there";
    EXPECT_EQ(world.current()->name, "Bass");
}

TEST(CPresetBrowser, SaveAsAsksForAPathInTheKindsFolderAndAddsTheExtension)
{
    PresetBrowserWorld world({"Bass.x", "Sub/Lead.x"});
    // The kind's current name becomes the dialog's suggested file name, even though no file of
    // that name exists.
    world.kind->setCurrentPresetName("Warm Pad");
    // No dialogAnswer is set yet, so this first dialog counts as cancelled and nothing may be
    // saved.
    world.choose("Save Preset as..");
    ASSERT_EQ(world.dialogs.size(), 1u);
    EXPECT_EQ(world.dialogs[0].kind, 0);
    EXPECT_EQ(world.dialogs[0].title, "Save Preset as...");
    EXPECT_EQ(world.dialogs[0].fileName, "Warm Pad");
    // The start folder comes without its closing slash, while the fixture's path ends in one.
    EXPECT_EQ(world.dialogs[0].startFolder + "/", world.folder.path());
    ASSERT_EQ(world.dialogs[0].types.size(), 1u);
    EXPECT_STREQ(world.dialogs[0].types[0].getExtension(0), "x");
    EXPECT_TRUE(world.kind->saved.empty()) << "cancelled";

    // The path has no extension; the file must appear as Sub/Warm Pad.x. It lies in a subfolder,
    // which then becomes the group of the new entry.
    world.dialogAnswer = world.folder.path() + "Sub/Warm Pad";
    world.choose("Save Preset as..");
    EXPECT_EQ(world.folder.contents("Sub/Warm Pad.x"), "state 1");
    ASSERT_NE(world.current(), nullptr);
    EXPECT_EQ(world.current()->path, world.folder.path() + "Sub/Warm Pad.x");
    EXPECT_EQ(world.current()->group, std::optional<std::string>("Sub"));
}

TEST(CPresetBrowser, RenameOpensTheNameForTypingAndCommitsThroughTheKind)
{
    PresetBrowserWorld world({"Bass.x", "Lead.x"});
    world.kind->flags = 0x1C;
    world.kind->selectPreset("Bass", true);
    world.choose("Rename Preset");
    Merra::Merra_TextEdit* field = world.browser->getNameField();
    // While the rename is open the field carries this tag in place of kNameTag.
    EXPECT_EQ(field->getTag(), CPresetBrowser::kRenameTag);
    ASSERT_TRUE(field->isEditing());
    // Typing replaces selected text, so the whole old name has to be selected first or parts of
    // Bass would remain.
    world.fields->press('A', 0x4);  // select all
    world.fields->type("Deep Bass");
    world.fields->press(kReturnKey);
    EXPECT_FALSE(world.folder.has("Bass.x"));
    // The contents are still the old file name, which shows that the file was moved and not
    // written anew by a save.
    EXPECT_EQ(world.folder.contents("Deep Bass.x"), "Bass.x");
    EXPECT_STREQ(field->getText(), "Deep Bass");
    ASSERT_NE(world.current(), nullptr);
    EXPECT_EQ(world.current()->name, "Deep Bass");

    // An empty commit changes nothing.
    world.choose("Rename Preset");
    ASSERT_TRUE(field->isEditing());
    // The empty text is set and reported directly, without typing, so that valueChanged itself is
    // seen to refuse it. Both files must keep their names.
    field->setText("");
    world.browser->valueChanged(field);
    EXPECT_TRUE(world.folder.has("Deep Bass.x"));
    EXPECT_TRUE(world.folder.has("Lead.x"));
}

TEST(CPresetBrowser, DeleteAsksAndLeavesNoCurrentPreset)
{
    PresetBrowserWorld world({"Bass.x", "Lead.x"});
    world.kind->flags = 0x1C;
    world.kind->selectPreset("Bass", true);
    world.boxes.answerYes();
    world.choose("Delete Preset");
    ASSERT_EQ(world.boxes.boxes.size(), 1u);
    EXPECT_EQ(world.boxes.boxes[0].title, "Warning!");
    EXPECT_FALSE(world.folder.has("Bass.x"));
    // Lead is still in the list, but no neighbour takes the place of the deleted preset.
    EXPECT_EQ(world.kind->getCurrentIndex(), -1);
}

TEST(CPresetBrowser, TheFolderReachesTheFileBrowserAsOneArgument)
{
    PresetBrowserWorld world({});
    // A space and a semicolon would split the path if it went through a shell. It must arrive
    // whole, as the one argument after the program.
    std::filesystem::create_directories(world.folder.root() / "a b;c");
    world.kind->setPresetFolder((world.folder.path() + "a b;c").c_str());
    world.choose("Go to Preset folder");
    ASSERT_EQ(world.started.size(), 1u);
    ASSERT_EQ(world.started[0].size(), 2u);
    EXPECT_EQ(world.started[0][1], world.folder.path() + "a b;c/");

    // Written straight into the field, so no such folder has to exist. The 520 letters alone
    // exceed the limit of 511, whatever the program's name adds.
    world.kind->folder = "/" + std::string(520, 'f');
    world.choose("Go to Preset folder");
    EXPECT_EQ(world.started.size(), 1u) << "a command line past 511 characters starts nothing";
}

TEST(CPresetBrowser, DefaultsFactoryPresetsAndTheKindsOwnEntries)
{
    PresetBrowserWorld world({"A.x"});
    // The flags of the other tests plus 0x02, which brings in the factory presets row.
    world.kind->flags = 0x1E;
    int copies = 0;
    world.kind->addMenuEntry(-1, "-", nullptr, nullptr);
    world.kind->addMenuEntry(-1, "Copy settings", [&copies] { ++copies; }, nullptr);
    // Adds 10 where the copy entry adds 1, so the final count of 1 also proves that this action
    // did not run. Its last argument decides whether the row is enabled; the entries with a null
    // there are not turned off.
    world.kind->addMenuEntry(-1, "Paste Settings", [&copies] { copies += 10; }, [] { return false; });
    world.choose("Default Settings");
    EXPECT_EQ(world.kind->defaultLoads, 1);
    // Taken just before the command, since earlier steps may have sent the same message. The
    // restore must add exactly one.
    const int32_t folderMessages = testsupport::editorCalls(world.editorWorld.editor()).count(Notify::PresetFolderChanged);
    world.choose("Restore Factory Presets");
    EXPECT_EQ(world.kind->factoryRestores, 1);
    EXPECT_EQ(testsupport::editorCalls(world.editorWorld.editor()).count(Notify::PresetFolderChanged), folderMessages + 1);
    world.choose("Copy settings");
    EXPECT_EQ(copies, 1);
    const std::vector<std::string> rows = rowsOf(world.popups.shown.back());
    // Takes the last six rows, so the check covers where the kind's entries go, between the
    // defaults and the presets, without repeating the commands above.
    const std::vector<std::string> tail(rows.end() - 6, rows.end());
    const std::vector<std::string> expected = {"Default Settings (x)", "-", "Copy settings", "Paste Settings (off)",
                                               "-", "1 - A"};
    EXPECT_EQ(tail, expected);
    const std::vector<int32_t> tags = tagsOf(*world.browser->getMenu());
    // From the end come the preset, the separator and then Paste Settings. The kind's own
    // separator counts as an entry as well, so this one is at position 2 counted from 0, which
    // gives 100002.
    EXPECT_EQ(tags[tags.size() - 3], 100002) << "the third extra entry";
}

TEST(CPresetBrowser, ACopyHasAMenuAndChildrenOfItsOwnAndOnlyTheFieldsOwnerUnlinksIt)
{
    PresetBrowserWorld world({"A.x", "B.x"});
    // The copy never joins a frame here; the test holds it and gives it up with forget below.
    auto* copy = static_cast<CPresetBrowser*>(world.browser->newCopy());
    EXPECT_NE(copy->getMenu(), world.browser->getMenu());
    ASSERT_NE(copy->getNameField(), nullptr);
    EXPECT_NE(copy->getNameField(), world.browser->getNameField());
    EXPECT_NE(copy->getNextButton(), world.browser->getNextButton());
    // Listeners must point to the copy. If they still named the original, a click in the copy
    // would be handled by the original strip.
    EXPECT_EQ(copy->getNextButton()->getListener(), copy);
    EXPECT_EQ(copy->getNameField()->getListener(), copy);
    EXPECT_EQ(copy->getPresetInterface(), world.kind.get());
    EXPECT_EQ(copy->getStyle(), world.browser->getStyle());
    EXPECT_EQ(copy->getNameFontSize(), 12) << "the skin's size, not the framework's";
    copy->forget();
    // The copy shares the kind but not its link to a field, so the original's field must still
    // receive the name.
    EXPECT_EQ(world.kind->display, world.browser->getNameField()) << "the copy's end leaves the link alone";

    world.removeBrowser();
    EXPECT_EQ(world.kind->display, nullptr) << "the field's owner clears it";
    // Sets a name once the field is gone. A link left behind would make the kind write into a
    // destroyed view.
    world.kind->setCurrentPresetName("still safe");
}

TEST(CPresetBrowser, AKindGoneBeforeItsStripIsNoKind)
{
    PresetBrowserWorld world({"A.x"});
    // Destroys the kind while the strip still lives, the reverse of the order in the test above.
    // The strip must then report null instead of its old pointer.
    world.kind.reset();
    EXPECT_EQ(world.browser->getPresetInterface(), nullptr);
    world.popups.wanted.push_back("");
    world.click(10, 10, Merra::kRButton);
    EXPECT_TRUE(world.popups.shown.empty());
    // No check follows: the arrow only has to return without reaching for the kind that is gone.
    world.clickCentreOf(world.browser->getNextButton());
}

TEST(CPresetBrowser, TheNameIsDrawnInTheDisplayTextColourAndAPressedArrowShowsItsLowerFrame)
{
    PresetBrowserWorld world({"A.x"});
    // Eight wide letters give far more than the 20 matching pixels asked for below.
    world.kind->setCurrentPresetName("MMMMMMMM");
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const Merra::CColor ink = skin->kDisplayTextColor;
    CPresetBrowser* b = world.browser;
    const Merra::CRect place = b->getViewSize();
    // Draws the strip at its place in the frame on a fresh black canvas, with 4 pixels to spare at
    // the right and bottom. Each call shows the state of that moment, so pictures before, during
    // and after a press can be compared.
    const auto drawn = [&]() {
        auto canvas = std::make_unique<displaytest::AggCanvas>(int(place.right) + 4, int(place.bottom) + 4);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        b->draw(canvas->context());
        canvas->finish();
        return canvas;
    };
    Merra::CRect nameArea = b->getNameField()->getViewSize();
    // The field's rectangle is relative to the strip, so it is moved by the strip's position to
    // match the canvas. The arrow's rectangle below needs the same shift.
    nameArea.offset(Merra::CPoint(place.left, place.top));
    auto plain = drawn();
    EXPECT_GT(topbartest::countNear(*plain, nameArea, ink, 40), 20) << "the name's ink";

    // The arrow's frames, as the bitmap holds them: normal above, pressed below.
    Merra::CRect arrow = b->getPrevButton()->getViewSize();
    arrow.offset(Merra::CPoint(place.left, place.top));
    Merra::CBitmap* strip = b->getPrevButton()->getBackground();
    const auto framePixels = [&](int top) {
        displaytest::AggCanvas canvas(int(place.right) + 4, int(place.bottom) + 4);
        canvas.paint(Merra::CColor(0, 0, 0, 255));
        // The offset picks the frame within the bitmap: 0 for the upper one, 16 for the lower one.
        // It is drawn onto the same black ground as the strip, so partly transparent pixels blend
        // alike.
        strip->draw(canvas.context(), arrow, Merra::CPoint(0, top));
        canvas.finish();
        std::vector<Merra::CColor> pixels;
        for (int y = int(arrow.top); y < int(arrow.bottom); ++y)
            for (int x = int(arrow.left); x < int(arrow.right); ++x)
                pixels.push_back(canvas.at(x, y));
        return pixels;
    };
    // Walks the pixels in the same order as framePixels, row by row, so index i belongs to the
    // same point. Every pixel has to agree within 3.
    const auto matches = [&](const displaytest::Canvas& canvas, const std::vector<Merra::CColor>& frame) {
        size_t i = 0;
        int same = 0;
        for (int y = int(arrow.top); y < int(arrow.bottom); ++y)
            for (int x = int(arrow.left); x < int(arrow.right); ++x, ++i)
                same += topbartest::nearColour(canvas.at(x, y), frame[i], 3);
        return same == int(frame.size());
    };
    const std::vector<Merra::CColor> normal = framePixels(0), pressed = framePixels(16);
    // Were the frames alike, the later comparisons would pass without proving anything.
    ASSERT_FALSE(matches(*plain, pressed)) << "the two frames differ";
    EXPECT_TRUE(matches(*plain, normal));
    // The arrow runs from 148 to 164 within the strip, so 156 is its middle.
    Merra::CPoint at(PresetBrowserWorld::kLeft + 156, PresetBrowserWorld::kTop + 10);
    // Press and release are sent separately here, because the picture has to be taken while the
    // button is held.
    world.frame->onMouseDown(at, Merra::kLButton);
    EXPECT_TRUE(matches(*drawn(), pressed)) << "held: the lower frame";
    world.frame->onMouseUp(at, Merra::kLButton);
    EXPECT_TRUE(matches(*drawn(), normal));
}

TEST(CPresetBrowser, TheNameFrameStyleDrawsBracketsInDisplayColourFour)
{
    PresetBrowserWorld world({"A.x"}, CPresetBrowser::kBrowserNameFrame);
    const Merra::CColor bracket = Merra::getSkinFile()->kDisplayColor4;
    const Merra::CRect place = world.browser->getViewSize();
    displaytest::AggCanvas canvas(int(place.right) + 4, int(place.bottom) + 4);
    canvas.paint(Merra::CColor(0, 0, 0, 255));
    world.browser->draw(canvas.context());
    canvas.finish();
    // The area holds 20 pixels, 10 wide and 2 high, of which at least 8 must show the bracket's
    // colour.
    Merra::CRect corner(place.left, place.top, place.left + 10, place.top + 2);
    EXPECT_GE(topbartest::countNear(canvas, corner, bracket, 30), 8) << "the top-left bracket";
    // The counter-check: the same corner without the style must not hold a single pixel of that
    // colour, so the match above comes from the bracket and not from the background.
    world.build(0);
    displaytest::AggCanvas without(int(place.right) + 4, int(place.bottom) + 4);
    without.paint(Merra::CColor(0, 0, 0, 255));
    world.browser->draw(without.context());
    without.finish();
    EXPECT_EQ(topbartest::countNear(without, corner, bracket, 30), 0);
}
