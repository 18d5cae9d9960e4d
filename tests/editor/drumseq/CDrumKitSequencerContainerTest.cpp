// The drum sequencer page in the editor's "DRM SQ" tab: the event dials and the flam menu
// following the selection and writing it back with their previews, the dummy parameters' texts,
// the page menu against right clicks, saving with the overwrite question and a failed write,
// MIDI export names and import as an undo step, and CLEAR's step and flash on pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "DrumSeqFixtures.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "CORE/TickCount.h"
#include "source/editor/CDynamicTabView.h"
#include "source/content/soundbrowser/CLambdaButton.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/editor/drumseq/CDrumKitSequencerContainer.h"
#include "source/editor/drumseq/CDummyParameter.h"
#include "source/editor/drumseq/DrumSeqNotifications.h"
#include "source/editor/widgets/CZoomScrollView.h"
#include "source/engine/drumkit/IDrumKitSequencerCallback.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/EditorFixtures.h"
#include "support/FakeGuiTick.h"
#include "support/MessageBoxLookup.h"
#include "support/ScriptedFileDialog.h"
#include "support/MessageRecorderView.h"
#include "support/TestSupport.h"

namespace {

using drumseqtest::DrumSequencerViews;
using Merra::CColor;
using Merra::CDrumKitSequencerContainer;
using Merra::CPoint;
using Merra::CRect;

// Counts the sequencer's fired events.
struct FiredSlots : IDrumKitSequencerTriggerCallback {
    void slotTriggered(int32_t slot) override { slots.push_back(slot); }
    std::vector<int32_t> slots;
};

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) { return testsupport::readFileBytes(path); }

// Runs the page inside a whole editor world, on a clock that the tests move by hand. The page
// pointer leads into the editor's own views, so it holds from the end of SetUp until TearDown
// takes the world down.
class DrumSequencerPage : public DrumSequencerViews {
protected:
    // The base class builds the editor world first, because the tab view and the page are read
    // from it. A failed ASSERT here makes gtest skip the test body, so the tests use page without
    // checking it.
    void SetUp() override
    {
        DrumSequencerViews::SetUp();
        folder = testsupport::makeTemporaryFolder("qv-drumseq-page");
        // The tick is set before its source is installed, so the first reading already gives
        // 100000 and not what an earlier test left behind.
        guitest::fakeTick = 100000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        CDynamicTabView* tabs = world->editor()->pages.centerTabs;
        ASSERT_NE(tabs, nullptr);
        // The tab is looked up by name and so is still found when tabs are reordered. It has to be
        // selected, since the visibility check below and the tests' mouse events need the page on
        // screen.
        for (int32_t i = 0; i < tabs->getTabCount(); ++i)
            if (std::string(tabs->getTab(i).name) == "DRM SQ")
                tabs->selectTab(i);
        page = dynamic_cast<CDrumKitSequencerContainer*>(world->editor()->pages.drumSequencerPage);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisibleInHierarchy());
        grid = page->getGrid();
    }
    void TearDown() override
    {
        // Taking the fake source out again keeps this test's tick from reaching the next test.
        Merra::installTickCountSource(nullptr);
        DrumSequencerViews::TearDown();
        std::error_code error;
        // This overload reports through its argument instead of throwing, so a folder that cannot
        // be removed does not fail the test.
        std::filesystem::remove_all(folder, error);
    }

    // A point of the page in window GUI units.
    CPoint onPage(CPoint p) const
    {
        // The conversion writes into its argument, which is why the point comes in by value: the
        // caller's page point stays as it was.
        page->localToFrame(p);
        return p;
    }
    void rightClick(const CPoint& pagePoint, uint32_t held = 0)
    {
        // The event state follows X11: it names the buttons held before the event. The press
        // therefore carries just the modifiers, while the release also carries the mask of button
        // 3.
        const CPoint at = onPage(pagePoint);
        send(gui::RawInput::kButtonPress, at.x, at.y, held, 3);
        send(gui::RawInput::kButtonRelease, at.x, at.y, held | gui::kXButton3Mask, 3);
    }
    // A free place of the page, away from every control.
    CPoint freePlace() const { return CPoint(740, 336); }
    // Opens the menu by a right click and picks the entry by its title, so a test does not depend
    // on the entry's index. An unknown title closes the menu and fails the test without stopping
    // it.
    void choosePageEntry(const char* title)
    {
        rightClick(freePlace());
        Merra::CCustomOptionMenu* menu = page->getPageMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr);
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (std::string(menu->getEntry(i)->getTitle()) == title) {
                menu->choose(i, nullptr);
                // choose() is called directly here and not through a click in the pop-up, so the
                // pop-up is closed by hand on both ways out.
                menu->closePopup();
                return;
            }
        menu->closePopup();
        ADD_FAILURE() << "no entry " << title;
    }
    Merra::CBasicMessageBox* topBox() { return testsupport::topMessageBox(frame()); }
    // Clicks the box's button through the window. A missing caption or box ends just this helper,
    // because an ASSERT returns from the function it stands in; the calling test goes on.
    void answer(Merra::CBasicMessageBox* box, const char* caption)
    {
        CPoint at;
        ASSERT_TRUE(testsupport::messageBoxButtonCentre(box, caption, at)) << caption;
        send(gui::RawInput::kButtonPress, at.x, at.y, 0, 1);
        send(gui::RawInput::kButtonRelease, at.x, at.y, gui::kXButton1Mask, 1);
        editortest::paintOnce(*frame());
    }
    // Sets the selected flags directly, by index into the grid's cell list, and replaces the
    // earlier selection. An empty list selects nothing.
    void select(std::initializer_list<int32_t> cells)
    {
        for (auto& cell : grid->getCells())
            cell.selected = false;
        for (int32_t i : cells)
            grid->getCells()[size_t(i)].selected = true;
        // No mouse gesture took place, so the message that makes the page follow the selection is
        // sent by hand.
        frame()->notify(grid, DrumSeqMessage::SelectedEventChanged);
    }
    Merra::CControl* dial(int32_t which) { return page->getEventDial(which); }
    void turn(int32_t which, float value)
    {
        // The value alone does not reach the events in this helper; the page hears of it through
        // the explicit valueChanged call, as it would from a turned dial.
        dial(which)->setValue(value);
        page->valueChanged(dial(which));
    }
    CUndoManager& undo() { return *core().getUndoManager(); }
    // The index of the current step counts from zero, hence the one added. The tests compare this
    // number before and after an action and do not rely on its absolute value.
    int32_t steps() { return undo().getCurrentIndex() + 1; }

    std::filesystem::path folder;
    testsupport::ScriptedFileDialog dialog;
    // These two references bind to members of dialog, so dialog must stay declared above them:
    // members are initialised in the order of their declaration.
    std::vector<Merra::CFileSelector::Request>& dialogs = dialog.requests;
    std::string& dialogAnswer = dialog.answer;
    CDrumKitSequencerContainer* page = nullptr;
};

TEST_F(DrumSequencerPage, DialsFollowTheFirstSelectedEventAndAreDisabledWithoutOne)
{
    DrumSeqEvent* a = sequencer().addEvent(1.0, 3, 0.8f);
    DrumSeqEvent* b = sequencer().addEvent(2.0, 5, 0.3f);
    // Expected on the dials further down: pan -0.5 in the range -1 to 1 gives 0.25, and pitch 6 in
    // the range -12 to 12 gives 18 / 24 = 0.75.
    a->pan = -0.5f, a->pitch = 6.0f, a->gate = 0.25f, a->flam = 12;
    // The events went straight into the sequencer, so the views learn of them by this message.
    // Without it the cell indexes used by select() would have no cells behind them.
    frame()->notify(nullptr, Notify::DrumSequenceChanged);
    select({});
    struct Shown {
        float velocity, pan, pitch, gate;
    };
    // Reads the four dials in the order of their indexes, at the moment of the call, so it has to
    // be called again after each change of the selection.
    const auto shown = [&] {
        return Shown{float(dial(0)->getValue()), float(dial(1)->getValue()), float(dial(2)->getValue()),
                     float(dial(3)->getValue())};
    };
    Shown s = shown();
    EXPECT_EQ(s.velocity, 0.0f);
    // Without an event pan and pitch rest at 0.5, the middle of their ranges, while velocity and
    // gate rest at 0.
    EXPECT_EQ(s.pan, 0.5f);
    EXPECT_EQ(s.pitch, 0.5f);
    EXPECT_EQ(s.gate, 0.0f);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(dial(i)->getMouseEnabled()) << i;
    EXPECT_FALSE(page->getFlamMenu()->getMouseEnabled());
    EXPECT_STREQ(page->getFlamMenu()->getDisplayText(), "Off");
    EXPECT_EQ(page->getDummyParameter(3)->getNormalized(), 1.0) << "the gate's parameter stays full";

    // Two selected: the first's values (the list runs by slot); the velocity dial sets both.
    select({0, 1});
    s = shown();
    EXPECT_FLOAT_EQ(s.velocity, 0.8f);
    EXPECT_FLOAT_EQ(s.pan, 0.25f);
    EXPECT_FLOAT_EQ(s.pitch, 0.75f);
    EXPECT_FLOAT_EQ(s.gate, 0.25f);
    EXPECT_TRUE(dial(0)->getMouseEnabled());
    EXPECT_TRUE(page->getFlamMenu()->getMouseEnabled());
    EXPECT_STRNE(page->getFlamMenu()->getDisplayText(), "Off");
    turn(CDrumKitSequencerContainer::kVelocityDial, 0.6f);
    EXPECT_FLOAT_EQ(a->velocity, 0.6f);
    EXPECT_FLOAT_EQ(b->velocity, 0.6f);
    // 0.25 * 24 - 12 = -6 semitones. It is checked on the second event to show that the turn
    // reaches the whole selection and not just the event on display.
    turn(CDrumKitSequencerContainer::kPitchDial, 0.25f);
    EXPECT_FLOAT_EQ(b->pitch, -6.0f);
    turn(CDrumKitSequencerContainer::kPanDial, 1.0f);
    EXPECT_FLOAT_EQ(a->pan, 1.0f);
}

TEST_F(DrumSequencerPage, AVelocityDragPreviewsOnlyOnMultiplesOfFive)
{
    sequencer().addEvent(1.0, 3, 0.4f);
    frame()->notify(nullptr, Notify::DrumSequenceChanged);
    select({0});
    FiredSlots fired;
    sequencer().addListener(&fired);
    // The turns run from 0.401 to 0.471. The extra 0.001 keeps a float such as 0.45 from falling
    // just under its hundredth. The first turn lands on 40, the velocity the event already has,
    // and is expected to stay silent, so 45 is the one preview.
    for (int step = 40; step <= 47; ++step)
        turn(CDrumKitSequencerContainer::kVelocityDial, float(step) / 100.0f + 0.001f);
    EXPECT_EQ(fired.slots, std::vector<int32_t>{3}) << "once, at 0.45";
    // Pitch previews on every new semitone.
    fired.slots.clear();
    // One semitone is 1/24 of the dial's way. Both turns lie inside the first semitone above the
    // centre, at about 1.02 and 1.24, so the second one must not fire again.
    turn(CDrumKitSequencerContainer::kPitchDial, 0.5f + 1.0f / 24.0f + 0.001f);
    turn(CDrumKitSequencerContainer::kPitchDial, 0.5f + 1.0f / 24.0f + 0.01f);
    EXPECT_EQ(fired.slots.size(), size_t(1));
    // The listener lives on this function's stack and has to be taken off before it goes. The
    // checks above are EXPECTs, which do not return, so this call is reached when they fail too.
    sequencer().removeListener(&fired);
}

TEST_F(DrumSequencerPage, TheDummyParametersNameTheirPlainValues)
{
    struct Row {
        int32_t dial;
        double normalized;
        const char* text;
    };
    // Worked values: pan 0.35 is 0.35 * 2 - 1 = -0.3 and reads "30 LEFT"; velocity 0.5 is 63.5 of
    // 127 and reads "63", cut off and not rounded up; pitch runs from -12 to 12 and gate in
    // percent.
    for (const Row& row : {Row{1, 0.5, "CENTER"}, Row{1, 0.35, "30 LEFT"}, Row{1, 0.65, "30 RIGHT"},
                           Row{0, 1.0, "127"}, Row{0, 0.5, "63"}, Row{2, 0.0, "-12"}, Row{2, 1.0, "12"},
                           Row{3, 0.5, "50"}}) {
        Core::CStringBufferd<64> text;
        page->getDummyParameter(row.dial)->getDisplayText(row.normalized, &text);
        EXPECT_STREQ(text.get(), row.text) << row.dial << " at " << row.normalized;
    }
    EXPECT_STREQ(page->getDummyParameter(2)->getName()->get(), "PITCH");
    EXPECT_STREQ(page->getDummyParameter(2)->getInternalName()->get(), "");
}

TEST_F(DrumSequencerPage, OnlyAPlainRightClickOnTheFreePageOpensItsMenu)
{
    rightClick(freePlace(), gui::kXShiftMask);
    EXPECT_EQ(page->getPageMenu()->getOpenContainer(), nullptr) << "shift: nothing";

    // On an enabled dial its own behaviour answers.
    sequencer().addEvent(1.0, 3, 0.5f);
    frame()->notify(nullptr, Notify::DrumSequenceChanged);
    select({0});
    const CRect r = dial(0)->getViewSize();
    // The point is the centre of the dial. An event is selected first because a dial without one
    // has its mouse disabled.
    rightClick(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(page->getPageMenu()->getOpenContainer(), nullptr);
    editortest::paintOnce(*frame());
    // Whatever modal view the dial's click has opened is taken from the frame and its reference
    // released. Left in place it could keep the next right click from the page.
    if (Merra::CView* modal = frame()->getModalView())
        frame()->setModalView(nullptr), modal->forget();

    rightClick(freePlace());
    Merra::CCustomOptionMenu* menu = page->getPageMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        titles.push_back(menu->getEntry(i)->isSeparator() ? "-" : menu->getEntry(i)->getTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"Save Sequence", "Save Sequence as...", "-", "Import MIDI...",
                                                "Export to MIDI..."}));
    EXPECT_FALSE(menu->getEntry(0)->isEnabled()) << "never saved";
    EXPECT_EQ(menu->getEntry(0)->getTag(), 0x73617665);
    menu->closePopup();
}

TEST_F(DrumSequencerPage, SavingWritesTheSequenceAndAsksBeforeOverwritingIt)
{
    sequencer().addEvent(1.0, 3, 0.7f);
    sequencer().addEvent(2.5, 9, 1.0f);
    // The frame holds the recorder until removeView at the end of the test. It counts the messages
    // sent through the frame, here the saved message.
    auto* recorder = new testsupport::MessageRecorderView();
    frame()->addView(recorder);
    // The answer has no extension on purpose: the file checked below is beat.qvsq, so the page has
    // to add it.
    dialogAnswer = (folder / "beat").string();
    choosePageEntry("Save Sequence as...");
    ASSERT_EQ(dialogs.size(), size_t(1));
    EXPECT_EQ(dialogs[0].title, "Save Sequence");
    EXPECT_EQ(dialogs[0].kind, 0);
    const std::filesystem::path written = folder / "beat.qvsq";
    ASSERT_TRUE(std::filesystem::is_regular_file(written));
    EXPECT_EQ(recorder->count(Notify::DrumKitSaved), 1);

    // Read back as a sequence.
    const std::vector<uint8_t> bytes = fileBytes(written);
    // The store needs the same flags the file was written with, or the bytes would not read back
    // as a sequence.
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.load_from_memory(bytes.data(), uint32_t(bytes.size()));
    CDrumKitSequencer reader;
    reader.loadState(&store, -1, 0);
    ASSERT_EQ(reader.getNumEvents(), 2);
    EXPECT_EQ(reader.getEvent(0)->slot, 3);
    EXPECT_FLOAT_EQ(reader.getEvent(0)->velocity, 0.7f);
    EXPECT_EQ(reader.getEvent(1)->position, 2.5);

    // Saved once, "Save Sequence" is offered and asks; Cancel leaves the file's bytes.
    sequencer().addEvent(4.0, 1, 1.0f);
    choosePageEntry("Save Sequence");
    Merra::CBasicMessageBox* box = topBox();
    ASSERT_NE(box, nullptr) << "asked first";
    EXPECT_EQ(box->getTitle(), "Warning!");
    EXPECT_EQ(box->getText(), "This will overwrite the file beat.qvsq\nAre you sure?");
    answer(box, "Cancel");
    EXPECT_EQ(fileBytes(written), bytes);
    EXPECT_EQ(recorder->count(Notify::DrumKitSaved), 1);

    // OK writes it.
    choosePageEntry("Save Sequence");
    answer(topBox(), "OK");
    EXPECT_NE(fileBytes(written), bytes);
    EXPECT_EQ(recorder->count(Notify::DrumKitSaved), 2);

    // A name that is not a sequence file is never written over.
    core().getPresetHolder()->setSequenceName((folder / "beat.mid").string().c_str());
    testsupport::writeFileBytes(folder / "beat.mid", {1, 2, 3});
    EXPECT_FALSE(page->canSaveCurrentSequence());

    // A folder that cannot be written: "Error!" with the path, no saved message.
    dialogAnswer = (folder / "missing" / "deeper" / "x").string();
    choosePageEntry("Save Sequence as...");
    box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTitle(), "Error!");
    EXPECT_NE(box->getText().find((folder / "missing" / "deeper" / "x.qvsq").string()), std::string::npos);
    answer(box, "OK");
    EXPECT_EQ(recorder->count(Notify::DrumKitSaved), 2);

    // Cancelling the dialog does nothing.
    dialogAnswer.clear();
    choosePageEntry("Save Sequence as...");
    EXPECT_EQ(topBox(), nullptr);
    frame()->removeView(recorder, true);
}

TEST_F(DrumSequencerPage, ExportNamesTheFileOnceAndImportIsOneUndoStep)
{
    sequencer().addEvent(1.0, 3, 1.0f);
    sequencer().addEvent(3.0, 7, 1.0f);
    frame()->notify(nullptr, Notify::DrumSequenceChanged);
    // The first name gets the extension and the second keeps its own: the upper-case .MID counts
    // as present, so x.MID.mid must not appear.
    for (const auto& [chosen, expected] : {std::pair{"groove", "groove.mid"}, std::pair{"x.MID", "x.MID"}}) {
        SCOPED_TRACE(chosen);
        dialogAnswer = (folder / chosen).string();
        choosePageEntry("Export to MIDI...");
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / expected));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "x.MID.mid"));
    EXPECT_EQ(dialogs.back().kind, 0);

    // Another pattern's file replaces this one; undo brings it back.
    CDrumKitSequencer writer;
    writer.addEvent(0.5, 2, 1.0f);
    const std::string path = (folder / "other.mid").string();
    ASSERT_EQ(writer.exportToMidiFile(path.c_str()).code, 0);
    const int32_t stepsBefore = steps();
    dialogAnswer = path;
    choosePageEntry("Import MIDI...");
    EXPECT_EQ(dialogs.back().kind, 1);
    ASSERT_EQ(sequencer().getNumEvents(), 1);
    EXPECT_EQ(sequencer().getEvent(0)->slot, 2);
    EXPECT_EQ(int32_t(grid->getCells().size()), 1);
    EXPECT_EQ(steps(), stepsBefore + 1);
    // Undoing to the current step's own index takes back that one step, here the import, and both
    // earlier events return.
    undo().undoToStep(undo().getCurrentIndex());
    EXPECT_EQ(sequencer().getNumEvents(), 2);
    EXPECT_EQ(int32_t(grid->getCells().size()), 2);
}

TEST_F(DrumSequencerPage, ClearFlashesAndRecordsAStepOnlyWhenThereWereEvents)
{
    // The CLEAR text's ink: the brightest pixel's colour inside the button.
    const auto ink = [&] {
        auto canvas = paint(page);
        const CRect r = page->getClearButtonRect();
        CColor best(0, 0, 0, 255);
        for (int y = int(r.top) + 2; y < int(r.bottom) - 2; ++y)
            for (int x = int(r.left) + 6; x < int(r.right) - 6; ++x)
                if (brightness(canvas->at(x, y)) > brightness(best))
                    best = canvas->at(x, y);
        return best;
    };
    const CColor active(240, 176, 104, 255), inactive(190, 194, 204, 255);
    EXPECT_TRUE(near(ink(), inactive, 40)) << "at rest";

    const CRect r = page->getClearButtonRect();
    const CPoint middle = onPage(CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    const int32_t stepsBefore = steps();
    click(middle);
    // The click still flashes the button, as the next check shows, but it must leave no undo step
    // that would change nothing.
    EXPECT_EQ(steps(), stepsBefore) << "an empty grid records nothing";
    EXPECT_TRUE(near(ink(), active, 40)) << "the flash at its start";
    EXPECT_TRUE(page->getClearButton()->isDirty()) << "the fade asks for its next paint";
    // Moving the fake tick stands in for waiting, so the fade's end is reached exactly and without
    // a delay.
    guitest::fakeTick += 500;
    EXPECT_TRUE(near(ink(), inactive, 40)) << "faded after 500 ms";
    // The order matters: ink() has just painted the button, so a dirty flag now could only come
    // from that paint asking for another.
    EXPECT_FALSE(page->getClearButton()->isDirty()) << "no paints once it has ended";

    sequencer().addEvent(1.0, 3, 1.0f);
    frame()->notify(nullptr, Notify::DrumSequenceChanged);
    click(middle);
    EXPECT_EQ(sequencer().getNumEvents(), 0);
    ASSERT_EQ(steps(), stepsBefore + 1);
    const char* name = nullptr;
    undo().getStepName(undo().getCurrentIndex(), &name);
    EXPECT_STREQ(name, "clear drum sq pattern");
}

TEST_F(DrumSequencerPage, TheKeyboardIsAnnouncedAndTheGridTakesTheFirstEditMode)
{
    EXPECT_EQ(grid->getEditMode(), Merra::CDrumKitSequencerView::kDrawMode) << "the switch starts in edit mode";
    EXPECT_EQ(page->getEditModeControl()->getMode(), Merra::CEditModeControl::kEdit);
    EXPECT_NE(page->getTriggerKeyboard(), nullptr);
    // The grid fills the scroll view's content, the trigger keys sit beside it.
    const CRect keys = page->getTriggerKeyboard()->getViewSize();
    const CRect content = page->getScrollView()->getContentContainer()->getViewSize();
    EXPECT_EQ(grid->getViewSize().getWidth(), content.getWidth());
    // The keys line up with the grid's notes area and not with its whole height, so that each key
    // stays beside its row.
    EXPECT_EQ(keys.top, grid->getNotesArea().top);
    EXPECT_EQ(keys.bottom, grid->getNotesArea().bottom);
}

}  // namespace
