// The expansion browser page's preset ring over expansions of a scratch content location: its
// order, the next and previous steps with their wrap, the stale position, the game preset that
// is stepped over, the undo step of each load and the messages around it; and the page-wide name
// order as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/content/CExpansionManager.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FileItemView.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FolderView.h"
#include "source/content/expansionbrowser/CExpansionBrowser_XPView.h"
#include "source/content/browser/CContentSearchContainer.h"
#include "source/editor/CPrevNextDummyParameter.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/ContentLocation.h"
#include "support/EditorFixtures.h"
#include "support/MessageRecorderView.h"
#include "support/TestSupport.h"

using Merra::CExpansionBrowser;
using Merra::lessContentName;

// Every pair is compared both ways round. Names that differ only in case must be less in neither
// direction, as sorting needs a strict order. With the tags skipped in mode 1, "PD Alpha" goes
// before "BA Zulu" as Alpha before Zulu; in mode 0 the P and the B decide.
TEST(ExpansionBrowserNameOrder, TagsAreSkippedOnlyInAlphabeticModeAndDigitsCompareByValue)
{
    // In the rows without a true tag the names are chosen so that skipping would show: "Ab Cd"
    // comes before "Ba" when whole, but cut down to "Cd" it would come after.
    struct Row {
        const char* a;
        const char* b;
        int32_t mode;
        bool aFirst;  // a is less than b
        bool bFirst;  // b is less than a
    } const rows[] = {
        {"PD Alpha", "BA Zulu", 1, true, false},
        {"PD Alpha", "BA Zulu", 0, false, true},
        // No upper-case pair followed by a blank: compared whole in either mode.
        {"Ab Cd", "Ba", 1, true, false},
        {"AB-Cd", "Ba", 1, true, false},
        {"Ab Cd", "Ac", 1, true, false},
        // Two characters are no tag.
        {"XY", "AA", 1, false, true},
        {"Preset 2", "Preset 10", 0, true, false},
        {"Preset 2", "Preset 10", 1, true, false},
        {"preset 10", "PRESET 10", 0, false, false},
        {"preset 10", "PRESET 10", 1, false, false},
        // Any mode but 1 keeps the tag.
        {"PD Alpha", "BA Zulu", 2, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b + " mode " + std::to_string(row.mode));
        EXPECT_EQ(lessContentName(row.a, row.b, row.mode), row.aFirst);
        EXPECT_EQ(lessContentName(row.b, row.a, row.mode), row.bFirst);
    }
}

namespace {

std::string ringSelectedFolder(CExpansionBrowser& page)
{
    // With no folder selected this gives an empty name, so a failed reveal shows up as a plain
    // mismatch in the test.
    const auto* folder = page.folderViewContainer->folderView->selectedFolder();
    return folder ? folder->name : "";
}

std::string ringSelectedFile(CExpansionBrowser& page)
{
    const auto* list = page.folderViewContainer->fileItemView->list;
    // The row is negative with no selection. The sign is checked before the cast to size_t, which
    // would turn -1 into a huge index.
    const int32_t row = list->getSelectedRow();
    return row >= 0 && size_t(row) < list->entries.size() ? list->entries[size_t(row)].displayName : "";
}

// A core (and its editor and page) over a scratch content location whose expansions hold
// copies of one preset file in which parameter (6, 0, 0) reads 0.25.
class RingWorld {
public:
    RingWorld() : core_(std::make_unique<CQuorvel>(nullptr))
    {
        // The value 0.25 goes in before the save, so that it is in the file. A test can then set
        // the parameter elsewhere and tell from its return to 0.25 that a load took place.
        const std::string scratch = (location.config().root() / "template.qrvl").string();
        parameter()->setNormalized(0.25, 1);
        EXPECT_TRUE(presets().savePresetFile(scratch.c_str(), false));
        presetBytes = testsupport::readFileBytes(scratch);
        EXPECT_FALSE(presetBytes.empty());
        // Whatever the preparation recorded is dropped, so the tests count undo steps from zero.
        core_->getUndoManager()->clear();
    }

    // Folder expansions of the given ids, each with its preset files ("Folder/Title"), scanned.
    void install(const std::vector<std::pair<int, std::vector<std::string>>>& expansions)
    {
        // The presets differ only in their paths, not in content. Example: id 7 with "Bass/Alpha"
        // becomes presets/Bass/Alpha.qrvl in X7.qvxp, and the ring names it
        // #ID#7/presets/Bass/Alpha.qrvl.
        for (const auto& [id, files] : expansions) {
            testsupport::ContentLocation::Entries entries;
            for (const std::string& file : files)
                entries.push_back({"presets/" + file + ".qrvl", std::string(presetBytes.begin(), presetBytes.end())});
            location.folderExpansion("X" + std::to_string(id) + ".qvxp",
                                     "Name=X" + std::to_string(id) + "\r\nUID=" + std::to_string(id) +
                                         "\r\nPresets=/presets\r\n",
                                     entries);
        }
        // Scans once, after all the folders are written, so the manager takes them in together.
        location.scan();
    }

    CQuorvel& core() { return *core_; }
    CQuorvelEditor& editor() { return *core_->getQuorvelEditor(); }
    CExpansionBrowser& page() { return *editor().getExpansionBrowser(); }
    CQuorvelPreset& presets() { return *core_->getPresetHolder(); }
    CUndoManager& undo() { return *core_->getUndoManager(); }
    Ostra::IPluginParameter* parameter() { return core_->getModuleParameter(6, 0, 0); }

    // One message to the page and the load it started, finished.
    void send(const char* message)
    {
        // The message only starts the load. Without the wait, the preset's path and the parameters
        // could still be the old ones when a test reads them.
        page().notify(nullptr, message);
        presets().waitForPendingLoad();
    }
    std::string current()
    {
        // The path is shared with the loading of presets, so it is copied out while the holder's
        // lock is held.
        Core::Threads::ScopedLock guard(&presets().lock);
        return presets().presetOrigin;
    }
    // Changes the path alone: nothing is loaded, and the page's position stays until the page
    // looks the preset up again.
    void setCurrent(const std::string& path)
    {
        Core::Threads::ScopedLock guard(&presets().lock);
        presets().presetOrigin = path;
    }
    std::vector<std::string> ring()
    {
        // The ring belongs to the editor, not to the page. Copying out the references lets a test
        // compare the whole order at once.
        std::vector<std::string> references;
        for (const ContentListEntry& entry : editor().presetRing)
            references.emplace_back(entry.reference);
        return references;
    }

    // Declared before core_ and so destroyed after it: the files stay in place until the core has
    // gone.
    testsupport::ContentLocation location;
    std::vector<uint8_t> presetBytes;

private:
    std::unique_ptr<CQuorvel> core_;
};

// Deliberately unsorted: id 12 stands before 7 and Beta before Alpha, so the expected ring can
// only come from sorting. As text, "12" would also come before "7".
const std::vector<std::pair<int, std::vector<std::string>>> kFiveRingPresets = {
    {12, {"Bass/Beta", "Bass/Alpha", "Leads/Gamma"}},
    {7, {"Pads/Zeta", "Bass/Alpha"}},
};

}  // namespace

TEST(ExpansionBrowserRing, IsGroupedByExpansionIdThenFolderThenTitleAndStepsWrapBothWays)
{
    RingWorld world;
    world.install(kFiveRingPresets);
    world.send(Notify::NextPreset);
    const std::vector<std::string> expected = {
        "#ID#7/presets/Bass/Alpha.qrvl", "#ID#7/presets/Pads/Zeta.qrvl", "#ID#12/presets/Bass/Alpha.qrvl",
        "#ID#12/presets/Bass/Beta.qrvl", "#ID#12/presets/Leads/Gamma.qrvl"};
    ASSERT_EQ(world.ring(), expected) << "ids in numeric order, not textual";
    EXPECT_EQ(world.current(), expected[1]) << "no current preset in the ring: from 0 to 1";
    EXPECT_EQ(world.page().currentIndex, 1);

    // A step counts from currentIndex and not from the current preset, which is still entry 1
    // here: (4 + 1) mod 5 gives 0.
    world.page().currentIndex = 4;
    world.send(Notify::NextPreset);
    EXPECT_EQ(world.current(), expected[0]) << "past the last comes the first";
    EXPECT_EQ(world.page().currentIndex, 0);
    world.send(Notify::PreviousPreset);
    EXPECT_EQ(world.current(), expected[4]) << "before the first comes the last";
    EXPECT_EQ(world.page().currentIndex, 4);

    // A position past the end, as a shrunken ring can leave behind, must be brought back into
    // range before it is used as an index.
    world.page().currentIndex = 12;
    world.send(Notify::NextPreset);
    EXPECT_EQ(world.current(), expected[3]) << "13 mod 5";

    // A current path in other letter case still finds its entry.
    world.setCurrent("#ID#12/PRESETS/bass/ALPHA.QRVL");
    // updateListFromManager returns the position of the current preset, ignoring case. A path that
    // is not in the ring gives 0, the same answer as for the first entry.
    EXPECT_EQ(world.page().updateListFromManager(), 2);
    world.setCurrent("/home/someone/Plain.qrvl");
    EXPECT_EQ(world.page().updateListFromManager(), 0) << "no content reference";
}

// The ring sorts to Alpha, XX Run Zapfield, xx run zapfield 2, Zeta. The game preset keeps its
// place at 1 but is never loaded: next goes from 0 to 2, previous from 2 to 0, and once more from
// 0 round to 3.
TEST(ExpansionBrowserRing, TheGamePresetIsSteppedOverAndARingOfNothingElseLoadsNothing)
{
    RingWorld world;
    world.install({{7, {"Bass/Alpha", "Bass/XX Run Zapfield", "Bass/Zeta", "Bass/xx run zapfield 2"}}});
    world.send(Notify::NextPreset);
    ASSERT_EQ(world.ring().size(), 4u);
    ASSERT_EQ(world.ring()[1], "#ID#7/presets/Bass/XX Run Zapfield.qrvl");
    EXPECT_EQ(world.current(), "#ID#7/presets/Bass/xx run zapfield 2.qrvl") << "from 0 past entry 1; a longer title is no game preset";
    EXPECT_EQ(world.page().currentIndex, 2);
    world.send(Notify::PreviousPreset);
    EXPECT_EQ(world.current(), "#ID#7/presets/Bass/Alpha.qrvl") << "backwards too";
    EXPECT_EQ(world.page().currentIndex, 0);
    world.send(Notify::PreviousPreset);
    EXPECT_EQ(world.current(), "#ID#7/presets/Bass/Zeta.qrvl");

    // With the game preset as the only entry there is nothing to step to. The search has to end
    // after going round, leaving the position, the current preset and the undo steps as they were.
    RingWorld alone;
    alone.install({{7, {"Bass/XX Run Zapfield"}}});
    const std::string before = alone.current();
    const int32_t steps = alone.undo().getStepCount();
    alone.send(Notify::NextPreset);
    alone.send(Notify::PreviousPreset);
    EXPECT_EQ(alone.ring().size(), 1u);
    EXPECT_EQ(alone.current(), before) << "nothing loaded";
    EXPECT_EQ(alone.page().currentIndex, 0);
    EXPECT_EQ(alone.undo().getStepCount(), steps);
}

TEST(ExpansionBrowserRing, EachStepShowsTheProgressFirstAndRecordsOneLoadStepThatUndoReverts)
{
    RingWorld world;
    world.install(kFiveRingPresets);
    editortest::RecordingEditor host(nullptr, 500, 500);
    Merra::CFrame frame(Merra::CRect(0, 0, 500, 500), nullptr, &host);
    // What the frame's views hear, and how many undo steps there were at that moment.
    struct ProgressWatch : testsupport::MessageRecorderView {
        CUndoManager* undo = nullptr;
        std::vector<int32_t> stepsAtProgress;
        Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
        {
            // Both sides are pointers, so this compares addresses: it recognises the message only
            // when it is sent by means of the same constant. The message is then passed on to the
            // recorder as usual.
            if (message == Notify::ShowLoadProgress)
                stepsAtProgress.push_back(undo->getStepCount());
            return MessageRecorderView::notify(sender, message);
        }
    };
    auto* watch = new ProgressWatch();
    // Set before the view joins the frame, because notify() uses the pointer unchecked.
    watch->undo = &world.undo();
    frame.addView(watch);
    // The frame gives up one reference when the page is removed below. This extra one covers it,
    // so the page survives for the editor that still uses it.
    world.page().remember();
    frame.addView(&world.page());

    // Differs from the 0.25 in the files, so the load and its undo each show in the value: 0.75 to
    // 0.25 and back to 0.75.
    world.parameter()->setNormalized(0.75, 1);
    world.send(Notify::NextPreset);
    EXPECT_EQ(world.current(), "#ID#7/presets/Pads/Zeta.qrvl");
    // The list holds exactly one 0: the message came once, and no undo step had been recorded at
    // that time.
    EXPECT_EQ(watch->stepsAtProgress, std::vector<int32_t>{0}) << "the progress before the step";
    ASSERT_EQ(world.undo().getStepCount(), 1);
    const char* name = nullptr;
    world.undo().getStepName(0, &name);
    EXPECT_STREQ(name, "load preset");
    EXPECT_NEAR(world.parameter()->getNormalized(), 0.25, 1e-6) << "the file's value";

    // Going back restores the earlier state by way of the preset holder, so this too is waited for
    // before the value is read.
    world.undo().undoToStep(world.undo().getCurrentIndex());
    world.presets().waitForPendingLoad();
    EXPECT_NEAR(world.parameter()->getNormalized(), 0.75, 1e-6) << "the state before the load";
    // The page leaves the frame before the local frame is destroyed at the end of the test; the
    // page itself lives on with the editor.
    frame.removeView(&world.page(), true);
}

// A step sets the position itself, so the message about its own load must not move it again. The
// flag is set by hand here: with it the position stays at 1, without it the page finds Beta at 3.
TEST(ExpansionBrowserRing, APresetChangeDuringAStepLeavesTheStepsPositionOtherwiseFindsTheCurrentPreset)
{
    RingWorld world;
    world.install(kFiveRingPresets);
    world.send(Notify::NextPreset);
    world.setCurrent("#ID#12/presets/Bass/Beta.qrvl");
    world.page().stepping = true;
    world.page().notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(world.page().currentIndex, 1) << "ignored while a step runs";
    world.page().stepping = false;
    world.page().notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(world.page().currentIndex, 3);
    // The reveal opened the preset's expansion and file.
    EXPECT_EQ(ringSelectedFolder(world.page()), "Bass");
    EXPECT_EQ(ringSelectedFile(world.page()), "Beta");
    EXPECT_EQ(world.page().expansionList->selectedExpansionId, 12u);
    EXPECT_FALSE(world.page().expansionList->isVisible()) << "the list hid for the opened expansion";
}

// Whole names put BA Zulu first; with the tags skipped, Alpha comes before Zulu. The current
// preset, PD Alpha, therefore moves from position 1 to 0 although nothing new is loaded.
TEST(ExpansionBrowserRing, ASortChangeTellsTheFolderAreaAndThePanelOnceAndSortsTheRingAgain)
{
    RingWorld world;
    world.install({{7, {"Pads/PD Alpha", "Pads/BA Zulu"}}});
    world.send(Notify::NextPreset);
    ASSERT_EQ(world.ring(),
              (std::vector<std::string>{"#ID#7/presets/Pads/BA Zulu.qrvl", "#ID#7/presets/Pads/PD Alpha.qrvl"}));
    // The search panel shows no direct sign of having heard the message, so the database serves as
    // one: it needs an update before the change and no longer does after it.
    Merra::CTagDatabase& database = world.editor().getTagDatabase();
    ASSERT_TRUE(database.needsUpdate()) << "the panel read the index file at its construction";
    world.page().setSortMode(1);
    // The panel heard the change: it started the database's update.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The update runs on a thread of its own. The wait is limited to 20 seconds so that a thread
    // that never finishes cannot hang the test run.
    while (database.isUpdateThreadRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(database.needsUpdate());
    // The folder area refilled in the new order, the current preset revealed again.
    const auto& entries = world.page().folderViewContainer->fileItemView->list->entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].displayName, "PD Alpha");
    EXPECT_EQ(ringSelectedFile(world.page()), "PD Alpha");
    EXPECT_EQ(world.ring(),
              (std::vector<std::string>{"#ID#7/presets/Pads/PD Alpha.qrvl", "#ID#7/presets/Pads/BA Zulu.qrvl"}));
    EXPECT_EQ(world.editor().presetRingSortMode, 1);
    EXPECT_EQ(world.page().currentIndex, 0) << "the current preset found again in the new order";
}

TEST(ExpansionBrowserRing, WithNoWindowTheNextPresetParameterLoadsTheNextOneAndARescanIsSeen)
{
    gui::activeWindowSystem();  // the GUI loop the steps are posted to
    RingWorld world;
    world.install(kFiveRingPresets);
    ASSERT_FALSE(world.editor().isOpen());
    CPrevNextDummyParameter* next = world.editor().findDummyParameterById("@NextPreset");
    ASSERT_NE(next, nullptr);
    // The parameter only posts the step. The pump then runs it, which starts the load, and only
    // after that is there something to wait for.
    next->setNormalized(1.0, 4);
    gui::activeWindowSystem().pump();
    world.presets().waitForPendingLoad();
    EXPECT_EQ(world.current(), "#ID#7/presets/Pads/Zeta.qrvl");
    // Puts the parameter back to 0, so that the next 1.0 is a change of value again.
    next->setNormalized(0.0, 4);

    // A preset added and the expansions scanned again while no window hears it: the next step
    // rebuilds the ring rather than stepping through an emptied one.
    world.location.writeFile("X7.qvxp/presets/Pads/Zz.qrvl", std::string(world.presetBytes.begin(), world.presetBytes.end()));
    world.location.scan();
    next->setNormalized(1.0, 4);
    gui::activeWindowSystem().pump();
    world.presets().waitForPendingLoad();
    // Five presets and the new one make six. Zz sorts right after Zeta, so the step goes from
    // position 1 to 2; with a ring that had not been rebuilt it would have reached id 12.
    EXPECT_EQ(world.ring().size(), 6u);
    EXPECT_EQ(world.current(), "#ID#7/presets/Pads/Zz.qrvl");
}

TEST(ExpansionBrowserRing, AStepAskedOffTheGuiThreadRunsOnTheGuiLoop)
{
    auto owned = std::make_unique<gui::FakeWindowSystem>();
    // Ownership moves to the installed system on the next line; the plain pointer is kept so that
    // the test can pump it.
    gui::FakeWindowSystem* system = owned.get();
    gui::installWindowSystem(std::move(owned));
    system->pump();  // this thread is the GUI thread from now on
    {
        RingWorld world;
        world.install(kFiveRingPresets);
        const std::string before = world.current();
        // A MIDI controller moves the parameter on the audio thread.
        std::thread midi([&] { world.editor().findDummyParameterById("@NextPreset")->setNormalized(1.0, 4); });
        // The join makes sure the parameter has been set before anything is checked, and the wait
        // after it rules out a load that is merely still running. Only the pump may bring the
        // change.
        midi.join();
        world.presets().waitForPendingLoad();
        EXPECT_EQ(world.current(), before) << "nothing loaded on the MIDI thread";
        system->pump();
        world.presets().waitForPendingLoad();
        EXPECT_EQ(world.current(), "#ID#7/presets/Pads/Zeta.qrvl");
    }
    // The inner block has ended by now, so the core and its editor are gone before their window
    // system is taken away.
    gui::installWindowSystem(nullptr);
}
