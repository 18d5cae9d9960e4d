// The drum-kit browser and the kit name display over generated folder expansions: opening
// expansions, loading kits with their linked sequences, next and previous across expansions, the
// automatic sequencer start, and the mode and link kept in the editor states.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DrumKitFixtures.h"
#include "CORE/CDataStore.h"
#include "CORE/PathUtils.h"
#include "osc/WaveTableBrowserFixtures.h"
#include "source/content/CExpansion.h"
#include "source/editor/drumkit/CDrumKitBrowser.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/routing/RouteTable.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/StoredValue.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "CORE/TickCount.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/MessageBoxLookup.h"
#include "support/ScriptedFileDialog.h"

namespace drumkittest {

namespace {

// A kit file as the kit saver writes it: the slots given hold a sine of their own length.
void writeDrumKitFile(const std::filesystem::path& path, const std::vector<std::pair<int32_t, int32_t>>& slotLengths)
{
    Core::CDataStore kit(0);
    kit.set_compress(true);
    kit.set_scramble(true);
    // The folder set last receives the values put after it: the three header values go into
    // drumkit0, then each slot moves on to a sub-folder of its own.
    kit.set_folder("drumkit0");
    putStoredInt(&kit, "version", 100);
    putStoredInt(&kit, "num_slot", 12);
    putStoredInt(&kit, "num_param_per_slot", 10);
    // Slots that are not listed get no folder and no has_sample_data, so in these kits just slots
    // 0 and 5 carry a sample.
    for (const auto& [slotIndex, frames] : slotLengths) {
        std::vector<float> wave(static_cast<size_t>(frames));
        // Half-scale sine advancing 0.05 radians a frame: 1001 frames end at 50 radians, close to
        // eight full periods.
        for (int32_t i = 0; i < frames; ++i)
            wave[size_t(i)] = 0.5f * float(std::sin(0.05 * double(i)));
        kit.set_folder("drumkit0/slot%i", slotIndex);
        putStoredInt(&kit, "has_sample_data", 1);
        putStoredInt(&kit, "sample_length", frames);
        putStoredFloat(&kit, "sample_rate", 44100.0f);
        // The size is in bytes, four for each float: 1002 frames give 4008. Both channels hold the
        // same wave.
        kit.set_data("channel_left", wave.data(), frames * 4);
        kit.set_data("channel_right", wave.data(), frames * 4);
    }
    // A failed assertion leaves just this helper, which must return void for it; the caller's loop
    // goes on to the next kit with the test already marked as failed.
    ASSERT_TRUE(kit.save_to_file(path.string().c_str()));
}

}  // namespace

// Puts two expansions with two kits each in front of the drum-kit panel of an open editor. Tests
// drive the list, the header or window notifications and then read the result from the core,
// telling kits apart by the sample length in slot 0.
class DrumKitBrowserTest : public DrumKitPageTest {
protected:
    // The base comes first because the panel and the frame used below are its work. The
    // notification must follow the kit files, so that whatever the browser reads in answer to it
    // finds them complete.
    void SetUp() override
    {
        DrumKitPageTest::SetUp();
        library = std::make_unique<wavetablebrowsertest::ContentLibrary>();
        // Two expansions, kits of distinct lengths in slot 0 so a load can be told by its sample.
        library->addExpansion(7101, "Alpha Drums", {"DrumKits", "Sequences"},
                              {"DrumKits/Jazz.qvdk", "DrumKits/Rock.qvdk", "Sequences/rock.qvsq"});
        library->addExpansion(7102, "Beta Drums", {"DrumKits", "Sequences"},
                              {"DrumKits/Funk.qvdk", "DrumKits/Metal.qvdk", "Sequences/Funk.qvsq"});
        const struct {
            const char* expansion;
            const char* file;
            int32_t frames;
        } kits[] = {{"Alpha Drums", "DrumKits/Jazz.qvdk", 1001},
                    {"Alpha Drums", "DrumKits/Rock.qvdk", 1002},
                    {"Beta Drums", "DrumKits/Funk.qvdk", 2001},
                    {"Beta Drums", "DrumKits/Metal.qvdk", 2002}};
        // Slot 5 is ten frames longer than slot 0, so Rock has 1002 and 1012 frames and a mix-up
        // of slots would show as well as a mix-up of kits.
        for (const auto& kit : kits)
            writeDrumKitFile(library->folder(kit.expansion) / kit.file, {{0, kit.frames}, {5, kit.frames + 10}});
        frame()->notify(nullptr, Notify::ExpansionsChanged);
        ASSERT_NE(panel->getBrowser(), nullptr);
        // Borrowed from the panel's browser. They do not outlive the editor, so a test that
        // reopens it has to ask the new panel again.
        list = panel->getBrowser()->getList();
        header = panel->getBrowser()->getHeader();
        ASSERT_EQ(list->getExpansions().size(), 2u);
    }
    void TearDown() override
    {
        library.reset();
        DrumKitPageTest::TearDown();
    }
    // Hands the row straight to the list without hit testing, which lets a test name a row beyond
    // the end. With no expansion open the number counts expansions; inside one it counts entries,
    // with the back row at 0.
    void doubleClickRow(int32_t row)
    {
        list->onItemClicked(row, CRect(), CPoint(), Merra::kLButton | Merra::kDoubleClick);
    }
    // Compares the bare file title, without folder or extension, and minds the case: the kit is
    // "Rock", the sequence "rock". A file found inside an expansion is at row 1 or later because
    // of the back row; -1 means there is none.
    int32_t rowTitled(const std::string& title)
    {
        const auto& entries = list->getEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (Core::get_file_title_str(entries[i].name) == title)
                return int32_t(i);
        return -1;
    }
    // The index among the expansions is also their row while none is open. Tests look it up
    // instead of assuming that Alpha comes before Beta.
    int32_t expansionRow(const char* name)
    {
        const auto& expansions = list->getExpansions();
        for (size_t i = 0; i < expansions.size(); ++i)
            if (std::string(expansions[i]->infoName) == name)
                return int32_t(i);
        return -1;
    }
    // The holder keeps the kit as a path, so the title is cut out of it before comparing.
    std::string kitTitle() { return Core::get_file_title_str(core().getPresetHolder()->getDrumKitName()); }

    std::unique_ptr<wavetablebrowsertest::ContentLibrary> library;
    Merra::CDrumKitBrowserFileView* list = nullptr;
    Merra::CDrumKitBrowserMenu* header = nullptr;
};

TEST_F(DrumKitBrowserTest, ADoubleClickLoadsTheKitAndItsLinkedSequence)
{
    ASSERT_TRUE(list->getLink());
    doubleClickRow(expansionRow("Alpha Drums"));
    ASSERT_NE(list->getCurrentExpansion(), nullptr);
    EXPECT_STREQ(list->getEntries()[0].name, "...") << "the back row first";
    const int32_t rock = rowTitled("Rock");
    ASSERT_GE(rock, 1);
    // Setting up may already have logged notifications, so the counts are taken just before the
    // load and compared with those after it.
    const int samples = log->count(Notify::DrumSamplesChanged);
    const int sequences = log->count(Notify::DrumSequenceChanged);
    doubleClickRow(rock);
    EXPECT_EQ(kit().getSlotLength(0), 1002) << "the kit's samples are read";
    EXPECT_EQ(kit().getSlotLength(5), 1012);
    EXPECT_EQ(kitTitle(), "Rock");
    EXPECT_EQ(Core::get_file_title_str(core().getPresetHolder()->getSequenceName()), "rock") << "linked, case ignored";
    // The list still shows the kits here, yet the selection of the other mode has moved too; 1 or
    // more means a file and not the back row.
    EXPECT_GE(list->getSelectedRowOfMode(Merra::CDrumKitBrowserFileView::kSequences), 1);
    EXPECT_GT(log->count(Notify::DrumSamplesChanged), samples);
    EXPECT_GT(log->count(Notify::DrumSequenceChanged), sequences);
    panel->getNameDisplay()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(panel->getNameDisplay()->getText(), "Rock");

    // The back row returns to the expansions and keeps the mode.
    doubleClickRow(0);
    EXPECT_EQ(list->getCurrentExpansion(), nullptr);
    EXPECT_EQ(list->getMode(), Merra::CDrumKitBrowserFileView::kDrums);
    // A row beyond the list does nothing.
    doubleClickRow(7);
    EXPECT_EQ(list->getCurrentExpansion(), nullptr);
}

TEST_F(DrumKitBrowserTest, NextAndPreviousRunOverEveryKitOfEveryExpansionAndWrapAround)
{
    const auto& expansions = list->getExpansions();
    const std::string firstName = expansions.front()->infoName;
    // Either order of the expansions is accepted, and the expected walk is built from the one
    // found. Alpha first gives Jazz, Rock, Funk, Metal; the kits inside an expansion are in
    // alphabetical order both ways.
    const bool alphaFirst = firstName == "Alpha Drums";
    const std::vector<std::string> order = alphaFirst ? std::vector<std::string>{"Jazz", "Rock", "Funk", "Metal"}
                                                      : std::vector<std::string>{"Funk", "Metal", "Jazz", "Rock"};
    // With no expansion open, next loads the first expansion's first kit.
    frame()->notify(nullptr, Notify::DrumKitNextPreset);
    EXPECT_EQ(kitTitle(), order[0]);
    for (size_t i = 1; i < order.size(); ++i) {
        frame()->notify(nullptr, Notify::DrumKitNextPreset);
        EXPECT_EQ(kitTitle(), order[i]) << i;
    }
    frame()->notify(nullptr, Notify::DrumKitNextPreset);
    EXPECT_EQ(kitTitle(), order[0]) << "past the last kit of the last expansion: the first of the first";
    frame()->notify(nullptr, Notify::DrumKitPrevPreset);
    EXPECT_EQ(kitTitle(), order[3]) << "before the first: the last kit of the last expansion";
    // The last kit is Metal with 2002 frames when Alpha comes first, otherwise Rock with 1002.
    EXPECT_EQ(kit().getSlotLength(0), order[3] == "Metal" ? 2002 : 1002);

    // The name display's buttons step the same way, through the window.
    panel->getNameDisplay()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(panel->getNameDisplay()->getText(), order[3]);
    // The button's rectangle is relative to the display, so its centre is added to the display's
    // corner in the frame to get a point that can be clicked.
    const CRect prev = panel->getNameDisplay()->getPrevRect();
    const CRect display = inFrame(panel->getNameDisplay(), panel->getNameDisplay()->getViewSize());
    click(CPoint(display.left + (prev.left + prev.right) / 2, display.top + (prev.top + prev.bottom) / 2));
    EXPECT_EQ(kitTitle(), order[2]);
    // No notification is sent by hand this time: the click itself has to bring the text up to
    // date.
    EXPECT_EQ(panel->getNameDisplay()->getText(), order[2]);

    // Previous with no expansion open loads the last expansion's last kit.
    doubleClickRow(0);
    frame()->notify(nullptr, Notify::DrumKitPrevPreset);
    // The kit loaded before was order[2], and a step back from it would give order[1]. Getting
    // order[3] shows that closing the expansion restarts the walk from the end.
    EXPECT_EQ(kitTitle(), order[3]);
}

TEST_F(DrumKitBrowserTest, ASequenceLoadStartsTheSequencerWhenSetAndLoadsItsKit)
{
    route_t* arp = findRouteEntry(kRouteArpeggiator, core().getRouteTable(4, 0));
    // Cleared first, so that finding the flag on after the load proves that the load set it.
    core().setDrumKitRouteFlag(false);
    CConfigStore::getValue("AutoEnableSequencer") = "true";
    // The right half of the header is "Seq.".
    CPoint right(header->getViewSize().right - 4, header->getViewSize().top + 4);
    header->onMouseDown(right, Merra::kLButton);
    ASSERT_EQ(list->getMode(), Merra::CDrumKitBrowserFileView::kSequences);
    doubleClickRow(expansionRow("Alpha Drums"));
    const int32_t rock = rowTitled("rock");
    ASSERT_GE(rock, 1);
    doubleClickRow(rock);
    EXPECT_EQ(Core::get_file_title_str(core().getPresetHolder()->getSequenceName()), "rock");
    EXPECT_EQ(kitTitle(), "Rock") << "the linked kit of the same name";
    EXPECT_EQ(kit().getSlotLength(0), 1002);
    // The flag is checked just when the route table has an arpeggiator entry; without one the rest
    // of the test still counts.
    if (arp) {
        EXPECT_EQ(arp->flag.on, 1) << "the sequencer was switched on";
    }
    // Switching back to "Drums" shows the kits of the open expansion again.
    CPoint left(header->getViewSize().left + 4, header->getViewSize().top + 4);
    header->onMouseDown(left, Merra::kLButton);
    EXPECT_EQ(list->getMode(), Merra::CDrumKitBrowserFileView::kDrums);
    // The expansion stayed open across both mode changes, so its kits are listed again without
    // another double click.
    EXPECT_GE(rowTitled("Jazz"), 1);
}

TEST_F(DrumKitBrowserTest, TheModeAndTheLinkComeBackWhenTheEditorOpensAgain)
{
    CPoint right(header->getViewSize().right - 4, header->getViewSize().top + 4);
    header->onMouseDown(right, Merra::kLButton);
    const CRect square = header->getLinkRect();
    CPoint middle((square.left + square.right) / 2, (square.top + square.bottom) / 2);
    // Mode and link have now both left the values they start with, so finding them after the
    // reopening cannot be a matter of defaults.
    header->onMouseDown(middle, Merra::kLButton);
    EXPECT_FALSE(header->getLink());
    EXPECT_FALSE(list->getLink()) << "the list takes the header's link";

    // Reopening replaces the views, so the old tab pointer is dropped first, and the tabs, the
    // panel and the browser are fetched anew. The fixture's list and header still belong to the
    // old editor and are not used from here on.
    tabs = nullptr;
    world->reopen();
    tabs = world->editor()->pages.oscillatorTabs;
    ASSERT_NE(tabs, nullptr);
    findPanel();
    ASSERT_NE(panel, nullptr);
    Merra::CDrumKitBrowser* browser = panel->getBrowser();
    EXPECT_EQ(browser->getHeader()->getMode(), 1);
    EXPECT_EQ(browser->getList()->getMode(), Merra::CDrumKitBrowserFileView::kSequences);
    EXPECT_FALSE(browser->getHeader()->getLink());
    EXPECT_FALSE(browser->getList()->getLink());
}

}  // namespace drumkittest

namespace drumkittest {

// The kit name display's menu, driven by window events: it opens under its button, offers the
// saves that can write, and writes a kit and a sequence that load back.
class DrumKitSaveMenuTest : public DrumKitBrowserTest {
protected:
    void SetUp() override
    {
        DrumKitBrowserTest::SetUp();
        guitest::fakeTick = 100000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        display = panel->getNameDisplay();
    }
    void TearDown() override
    {
        // The fake clock goes before the base takes the editor down, the reverse of the set-up.
        Merra::installTickCountSource(nullptr);
        DrumKitBrowserTest::TearDown();
    }
    CRect menuButton() const
    {
        CRect r = display->getMenuRect();
        r.offset(CPoint(display->getViewSize().left, display->getViewSize().top));
        return inFrame(display, r);
    }
    // Clicks the real button, at whole pixels, and returns the view inside the open container, or
    // null if no menu opened. The pointer is good just while the menu stays open.
    Merra::MenuView* openMenu()
    {
        const CRect button = menuButton();
        click(CPoint(std::floor((button.left + button.right) / 2), std::floor((button.top + button.bottom) / 2)));
        Merra::CMenuContainer* container = display->getMenu()->getOpenContainer();
        return container ? dynamic_cast<Merra::MenuView*>(container->getView(0)) : nullptr;
    }
    // The whole title must match, so "Save Drumkit" does not find "Save Drumkit as..". Records
    // without an item are passed over.
    const Merra::MenuView::ItemRecord* entry(Merra::MenuView* view, const char* title)
    {
        for (const auto& column : view->getColumns())
            for (const auto* record : column.items)
                if (record->item && std::string(record->item->getTitle()) == title)
                    return record;
        return nullptr;
    }
    void choose(const char* title)
    {
        Merra::MenuView* view = openMenu();
        ASSERT_NE(view, nullptr);
        const Merra::MenuView::ItemRecord* record = entry(view, title);
        ASSERT_NE(record, nullptr) << title;
        guitest::fakeTick += 1000;  // past the opening click's release guard
        click(CPoint(std::floor((record->rect.left + record->rect.right) / 2),
                     std::floor((record->rect.top + record->rect.bottom) / 2)));
        EXPECT_EQ(display->getMenu()->getOpenContainer(), nullptr) << "a choice closes the menu";
    }
    // Opens the menu for the question and closes it again, so calls can follow one another. False
    // also stands for a menu or an entry that was not found.
    bool enabled(const char* title)
    {
        Merra::MenuView* view = openMenu();
        const Merra::MenuView::ItemRecord* record = view ? entry(view, title) : nullptr;
        const bool answer = record && record->item->isEnabled();
        display->getMenu()->closePopup();
        return answer;
    }
    Merra::CBasicMessageBox* topBox() { return testsupport::topMessageBox(frame()); }
    void answer(Merra::CBasicMessageBox* box, const char* caption)
    {
        CPoint at;
        ASSERT_TRUE(testsupport::messageBoxButtonCentre(box, caption, at)) << caption;
        click(at);
        editortest::paintOnce(*frame());
    }

    Merra::CDrumKitNameDisplay* display = nullptr;
    testsupport::ScriptedFileDialog dialog;
    // These two refer to members of the dialog, which therefore has to be declared before them.
    // Setting dialogAnswer scripts the path that the next file dialog gives back.
    std::vector<Merra::CFileSelector::Request>& dialogs = dialog.requests;
    std::string& dialogAnswer = dialog.answer;
};

TEST_F(DrumKitSaveMenuTest, TheMenuOpensUnderItsButtonWithTheSavesThatCanWrite)
{
    Merra::MenuView* view = openMenu();
    ASSERT_NE(view, nullptr);
    const CRect button = menuButton();
    EXPECT_NEAR(view->getViewSize().left, button.left, 2.0);
    EXPECT_NEAR(view->getViewSize().top, button.bottom, 2.0) << "directly under the button";
    display->getMenu()->closePopup();

    // Nothing loaded: only the "as" entries.
    EXPECT_FALSE(enabled("Save Drumkit"));
    EXPECT_TRUE(enabled("Save Drumkit as.."));
    EXPECT_FALSE(enabled("Save Sequence"));
    EXPECT_TRUE(enabled("Save Sequence as.."));
    // A kit and its sequence from an expansion: both can be written back.
    doubleClickRow(expansionRow("Alpha Drums"));
    doubleClickRow(rowTitled("Rock"));
    EXPECT_TRUE(enabled("Save Drumkit"));
    EXPECT_TRUE(enabled("Save Sequence"));
}

TEST_F(DrumKitSaveMenuTest, ASavedKitAndSequenceLoadBackAndSaveAsksBeforeWritingOver)
{
    doubleClickRow(expansionRow("Alpha Drums"));
    doubleClickRow(rowTitled("Rock"));
    ASSERT_EQ(kit().getSlotLength(0), 1002);
    // Slot 5 is emptied and the sequence cut to one event, so what is saved differs from the
    // expansion's own files and loading those by mistake would show.
    kit().clearSlot(5);
    CDrumKitSequencer& sequencer = *core().getDrumKitSequencer();
    sequencer.resetToDefaults();
    sequencer.addEvent(1.5, 3, 0.6f);
    const int saved = log->count(Notify::DrumKitSaved);

    dialogAnswer = (folder / "mine").string();
    choose("Save Drumkit as..");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().title, "Save Drumkit");
    // The scripted answer was "mine" without an extension; the save adds it.
    const std::string kitFile = (folder / "mine.qvdk").string();
    ASSERT_TRUE(std::filesystem::is_regular_file(kitFile));
    EXPECT_EQ(std::string(core().getPresetHolder()->getDrumKitName()), kitFile);
    EXPECT_EQ(display->getText(), "mine");
    EXPECT_EQ(log->count(Notify::DrumKitSaved), saved + 1);

    // Into the expansion's sequence folder, where a sequence loads from.
    dialogAnswer = (library->folder("Alpha Drums") / "Sequences" / "beat").string();
    choose("Save Sequence as..");
    EXPECT_EQ(dialogs.back().title, "Save Sequence");
    const std::string sequenceFile = dialogAnswer + ".qvsq";
    ASSERT_TRUE(std::filesystem::is_regular_file(sequenceFile));
    EXPECT_EQ(log->count(Notify::DrumKitSaved), saved + 2);

    // Both load back: the kit with slot 5 empty, the sequence with its one event.
    kit().resetToDefaults();
    ASSERT_FALSE(kit().slotHasSample(0));
    kit().loadKitFile(kitFile.c_str(), 8);
    EXPECT_EQ(kit().getSlotLength(0), 1002);
    EXPECT_FALSE(kit().slotHasSample(5));
    sequencer.resetToDefaults();
    // 7101 is the id Alpha Drums was created with, so this path leads to the beat.qvsq just saved
    // in its Sequences folder.
    ASSERT_EQ(sequencer.loadSequenceFile("#ID#7101/Sequences/beat.qvsq", 0).code, 0);
    ASSERT_EQ(sequencer.getNumEvents(), 1);
    EXPECT_EQ(sequencer.getEvent(0)->slot, 3);
    EXPECT_FLOAT_EQ(sequencer.getEvent(0)->velocity, 0.6f);

    // "Save Drumkit" now writes back to mine.qvdk, after asking; Cancel keeps the file.
    const std::vector<uint8_t> before = testsupport::readFileBytes(kitFile);
    // Changes the kit in memory, so that a write after OK must alter the file, while Cancel has to
    // leave the earlier bytes.
    kit().clearSlot(0);
    choose("Save Drumkit");
    Merra::CBasicMessageBox* box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "This will overwrite the file mine.qvdk\nAre you sure?");
    answer(box, "Cancel");
    EXPECT_EQ(testsupport::readFileBytes(kitFile), before);
    choose("Save Drumkit");
    answer(topBox(), "OK");
    EXPECT_NE(testsupport::readFileBytes(kitFile), before);
    EXPECT_EQ(log->count(Notify::DrumKitSaved), saved + 3);

    // A place that cannot be written: "Error!" and the name stays.
    dialogAnswer = (folder / "missing" / "x").string();
    choose("Save Drumkit as..");
    box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTitle(), "Error!");
    answer(box, "OK");
    // The failed save leaves the holder's name at mine.qvdk and sends no further DrumKitSaved: the
    // count stays at the three successful writes.
    EXPECT_EQ(std::string(core().getPresetHolder()->getDrumKitName()), kitFile);
    EXPECT_EQ(log->count(Notify::DrumKitSaved), saved + 3);
}

}  // namespace drumkittest
