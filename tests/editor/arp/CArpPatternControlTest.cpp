// The pattern strip over arpeggiator 0's display: the copy and paste table on the events it
// leaves, clicks through the fake window system, the flash of the playing cell on a stepped
// clock, and the single-pattern presets its menu offers and loads.
#include "source/editor/arp/CArpPatternControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ArpDisplayFixtures.h"
#include "CORE/TickCount.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/presets/CArpBrowserInterface.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/routing/RouteTable.h"
#include "support/FakeGuiTick.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"
#include "support/engine/HostTrafficRig.h"

namespace arppatterncontroltest {

using arpdisplaytest::ArpDisplayInWindow;
using arpdisplaytest::Picture;
using arpdisplaytest::pixelOf;
using Merra::CPoint;
using Merra::CRect;

CPoint stripCentreOf(const CRect& r)
{
    CPoint p;
    return r.getCenter(p);
}

class PatternStrip : public ArpDisplayInWindow {
public:
    void SetUp() override
    {
        ArpDisplayInWindow::SetUp();
        CConfigStore::registerSetting("ContentLocation", (config.root().string() + "/content/").c_str(), "", 0,
                                      nullptr);
        strip = new Merra::CArpPatternControl("center.arp.display.pattern_control", frame.get(), &core(), 0, display);
        panel->addView(strip);
        Merra::clearArpPatternClipboard();
    }
    void TearDown() override { Merra::clearArpPatternClipboard(); }

    // The events of a slot as (position, length) in list order.
    std::vector<std::pair<float, float>> events(int32_t slot = 0)
    {
        std::vector<std::pair<float, float>> out;
        Core::Threads::ScopedLock guard(arp().getProcessingLock());
        for (const ArpPatternEvent* e : sequence().getEvents(slot))
            out.emplace_back(e->ppq, e->length);
        return out;
    }
    void choose(int32_t tag)
    {
        Merra::CMenuItem item("x");
        item.setTag(tag);
        strip->onMenuSelect(&item);
    }
    void length(int32_t steps) { setParameter(Merra::CPatternArpDisplay::kParamPatternLength, steps); }
    // The middle of cell i (or a given x) in window coordinates.
    CPoint inWindow(CPoint local) const
    {
        strip->localToFrame(local);
        return local;
    }
    CPoint cellCentre(int32_t i) const { return stripCentreOf(strip->cellRect(i)); }
    void click(CPoint local, uint32_t button)
    {
        const CPoint at = inWindow(local);
        const uint32_t held = button == 1 ? gui::kXButton1Mask : gui::kXButton3Mask;
        window.send(gui::RawInput::kButtonPress, int(std::lround(at.x)), int(std::lround(at.y)), 0, button);
        window.send(gui::RawInput::kButtonRelease, int(std::lround(at.x)), int(std::lround(at.y)), held, button);
    }
    // An arpeggiator preset file of the current pattern and mode, moved to the relative path.
    void savePreset(const std::string& relative)
    {
        CArpBrowserInterface kind(0, &core());
        ASSERT_TRUE(kind.savePreset("tmp", true));
        const std::filesystem::path from = std::string(kind.getPresetFolder()) + "tmp.arpPreset";
        const std::filesystem::path to = std::filesystem::path(kind.getPresetFolder()) / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::rename(from, to);
    }
    std::vector<std::string> presetTitles()
    {
        strip->collectPatternPresets();
        std::vector<std::string> titles;
        for (const Merra::ArpPatternPresetEntry& e : strip->getPresetList())
            titles.push_back(e.menuPath);
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    testsupport::ScratchConfig config;
    Merra::CArpPatternControl* strip = nullptr;
};

TEST_F(PatternStrip, CopyAndPasteHalvesLeaveTheEventsTheyShould)
{
    struct Row {
        const char* what;
        int32_t length;
        std::vector<std::pair<float, float>> before;
        std::vector<int32_t> commands;
        std::vector<std::pair<float, float>> after;  // sorted
    };
    const std::vector<Row> rows = {
        {"second half onto the first", 16, {{0, 1}, {4, 1}, {8, 1}, {12, 1}},
         {Merra::CArpPatternControl::kTagCopySecondHalf, Merra::CArpPatternControl::kTagPasteFirstHalf},
         {{0, 1}, {4, 1}, {8, 1}, {12, 1}}},
        {"length 7 halves at 3", 7, {{0, 1}, {2.5f, 1}, {3, 1}, {6, 1}},
         {Merra::CArpPatternControl::kTagCopyFirstHalf, Merra::CArpPatternControl::kTagPasteSecondHalf},
         {{0, 1}, {2.5f, 0.5f}, {3, 1}, {5.5f, 1}}},
        {"an event reaching into the second half ends at it", 16, {{6, 4}, {8, 1}, {1, 1}},
         {Merra::CArpPatternControl::kTagCopyFirstHalf, Merra::CArpPatternControl::kTagPasteSecondHalf},
         {{1, 1}, {6, 2}, {9, 1}, {14, 2}}},
        {"beyond the first half nothing is pasted; the last pasted event is cut", 16, {{7, 3}, {10, 1}},
         {Merra::CArpPatternControl::kTagCopy, Merra::CArpPatternControl::kTagPasteFirstHalf},
         {{7, 1}, {10, 1}}},
        {"fractional positions are not removed", 16, {{2.5f, 1}},
         {Merra::CArpPatternControl::kTagCopy, Merra::CArpPatternControl::kTagPaste}, {{2.5f, 1}}},
        {"clear empties the slot", 16, {{0, 1}, {5, 2}}, {Merra::CArpPatternControl::kTagClear}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sequence().clearEvents(0);
        Merra::clearArpPatternClipboard();
        length(row.length);
        ASSERT_EQ(arp().getPatternLength(), row.length);
        for (const auto& [ppq, len] : row.before)
            add({ppq, len, 0, 0});
        for (int32_t command : row.commands)
            choose(command);
        std::vector<std::pair<float, float>> after = events();
        for (size_t i = 1; i < after.size(); ++i)
            EXPECT_LE(after[i - 1].first, after[i].first) << "the list stays sorted (one note: by position)";
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, row.after);
    }
    // "Copy Second Half" of the first row took 8 and 12 as 0 and 4.
    sequence().clearEvents(0);
    length(16);
    add({8, 1, 0, 0});
    add({12, 1, 0, 0});
    choose(Merra::CArpPatternControl::kTagCopySecondHalf);
    ASSERT_EQ(Merra::arpPatternClipboard().size(), 2u);
    EXPECT_EQ(Merra::arpPatternClipboard()[0].ppq, 0.0f);
    EXPECT_EQ(Merra::arpPatternClipboard()[1].ppq, 4.0f);
}

TEST_F(PatternStrip, TheMenuDisablesThePastesWhileTheClipboardIsEmpty)
{
    const auto enabled = [this](const char* title) {
        strip->buildMenu();
        const Merra::CMenuItem* item = strip->getMenu()->findItemByTitle(title);
        return item && item->isEnabled();
    };
    for (const char* paste : {"Paste", "Paste To First Half", "Paste To Second Half"})
        EXPECT_FALSE(enabled(paste)) << paste;
    EXPECT_TRUE(enabled("Copy"));
    EXPECT_TRUE(enabled("Clear"));
    add({1, 1, 0, 0});
    choose(Merra::CArpPatternControl::kTagCopy);
    for (const char* paste : {"Paste", "Paste To First Half", "Paste To Second Half"})
        EXPECT_TRUE(enabled(paste)) << paste;
    // After a paste the display keeps no pointer into the changed list.
    display->addToSelection(shown(sequence().getEvents(0).front()));
    choose(Merra::CArpPatternControl::kTagPaste);
    EXPECT_TRUE(display->getSelection().empty());
}

TEST_F(PatternStrip, ClicksSelectAndMarkCellsByTheirRules)
{
    ASSERT_TRUE(window.native);
    // A right click on "A" never unmarks it.
    click(cellCentre(0), 3);
    EXPECT_TRUE(arp().isPatternEnabled(0));
    // A right click on an unmarked cell other than the selected one marks it only.
    click(cellCentre(2), 3);
    EXPECT_TRUE(arp().isPatternEnabled(2));
    EXPECT_EQ(arp().getActivePattern(), 0);
    EXPECT_EQ(strip->getSelectedPattern(), 0);
    // Again unmarks it.
    click(cellCentre(2), 3);
    EXPECT_FALSE(arp().isPatternEnabled(2));

    // A left click selects the cell for the display and the arpeggiator, dropping the selection.
    add({0, 1, 0, 0});
    display->addToSelection(shown(sequence().getEvents(0).front()));
    click(cellCentre(1), 1);
    EXPECT_EQ(strip->getSelectedPattern(), 1);
    EXPECT_EQ(display->getShownPattern(), 1);
    EXPECT_EQ(arp().getActivePattern(), 1);
    EXPECT_TRUE(display->getSelection().empty());

    // On the selected cell: the current pattern is set again, the selection stays.
    ArpPatternEvent* kept = add({2, 1, 0, 0}, 1);
    display->addToSelection(shown(kept));
    arp().setActivePattern(3);
    click(cellCentre(1), 1);
    EXPECT_EQ(arp().getActivePattern(), 1);
    EXPECT_EQ(display->getSelection().size(), 1u);

    // The right edge of the last cell is "D" (and, shared with the menu cell, opens the menu).
    const CRect cells = strip->getPatternCells();
    CPoint edge(cells.right, stripCentreOf(cells).y);
    strip->onMouseDown(edge, Merra::kLButton);
    EXPECT_EQ(strip->getSelectedPattern(), 3);
    ASSERT_NE(strip->getMenu()->getOpenContainer(), nullptr) << "the menu is open";
    EXPECT_EQ(strip->getMenu()->findItemByTitle("Clear")->getTag(), Merra::CArpPatternControl::kTagClear);
    strip->getMenu()->closePopup();
}

TEST_F(PatternStrip, TheFirstNoteAfterSilenceFlashesThePlayingCell)
{
    guitest::fakeTick = 10000;
    Merra::installTickCountSource(&guitest::readFakeTick);
    strip->refresh();
    EXPECT_EQ(strip->getLastPlayingPattern(), -1) << "no keys held";
    const CRect cell = strip->cellRect(0);
    const auto brightness = [&](const Picture& picture) {
        const CRect size = strip->getViewSize();
        const Merra::CColor c = pixelOf(picture, cell.left + 8 - size.left, cell.top + 5 - size.top);
        return int(c.red) + c.green + c.blue;
    };
    const auto drawStrip = [&] { return drawView(strip); };
    const int before = brightness(drawStrip());

    arpdisplaytest::routeOscillatorThroughArp(core());
    engine.dispatcher().noteOn(60, 0.8f, 0, 0);
    arpdisplaytest::renderGeneratorStarts(core(), 64);
    ASSERT_GT(arp().getNumHeldNotes(), 0);
    strip->refresh();
    EXPECT_EQ(strip->getLastPlayingPattern(), 0);
    EXPECT_TRUE(strip->isDirty()) << "a flash asks for paints";
    guitest::fakeTick += 20;
    const int flashed = brightness(drawStrip());
    guitest::fakeTick += Merra::CArpPatternControl::kFlashMs + 10;
    const int settled = brightness(drawStrip());
    EXPECT_GT(flashed, before + 60) << "the cell lights up";
    EXPECT_LT(std::abs(settled - before), 6) << "and is itself again after 200 ms";
    strip->refresh();
    EXPECT_FALSE(strip->isDirty()) << "nothing moves: no paint";
    engine.dispatcher().noteOff(60, 0, 0);
    Merra::installTickCountSource(nullptr);
}

// The flash timer runs for its 200 ms after the strip is built and after a menu command, on a
// clock that stands still here as it nearly does when an editor opens quickly.
TEST_F(PatternStrip, WhileNothingPlaysNeitherABuiltStripNorAMenuCommandAsksForPaints)
{
    guitest::fakeTick = 10000;
    Merra::installTickCountSource(&guitest::readFakeTick);
    auto* fresh = new Merra::CArpPatternControl("center.arp.display.pattern_control", frame.get(), &core(), 0, display);
    panel->addView(fresh);
    const Picture first = drawView(fresh);
    fresh->refresh();
    EXPECT_FALSE(fresh->isDirty()) << "just built";
    for (Merra::CArpPatternControl* s : {fresh, strip}) {
        SCOPED_TRACE(s == fresh ? "the strip built now" : "the strip built before");
        Merra::CMenuItem clear("x");
        clear.setTag(Merra::CArpPatternControl::kTagClear);
        s->onMenuSelect(&clear);
        const Picture after = drawView(s);
        s->refresh();
        EXPECT_FALSE(s->isDirty()) << "after a command";
        if (s == fresh) {
            EXPECT_EQ(after.pixels, first.pixels) << "no cell lights up";
        }
    }
    Merra::installTickCountSource(nullptr);
}

TEST_F(PatternStrip, SinglePatternPresetsAreListedByFolderAndModeAndLoadIntoTheSelectedSlot)
{
    // One pattern each: modes 2 (top level), 0 (in "Bass") and 7 (chords).
    add({0, 1, 0, 0});
    add({3, 2, 5, 0});
    arp().keySettings().playMode = 2;
    savePreset("Alt.arpPreset");
    arp().keySettings().playMode = 0;
    savePreset("Bass/Up Low.arpPreset");
    arp().keySettings().playMode = 7;
    savePreset("Chords/Stabs.arpPreset");
    // Two marked slots: never offered.
    arp().keySettings().playMode = 0;
    arp().setPatternEnabled(1, true);
    savePreset("Two.arpPreset");
    arp().setPatternEnabled(1, false);

    arp().keySettings().playMode = 6;  // "Poly": modes 0..6
    EXPECT_EQ(presetTitles(), (std::vector<std::string>{"Alt", "Bass/Up Low"}));
    arp().keySettings().playMode = 7;
    EXPECT_EQ(presetTitles(), (std::vector<std::string>{"Chords/Stabs"}));
    arp().keySettings().playMode = 0;

    strip->buildMenu();
    Merra::COptionMenu* menu = strip->getMenu();
    const Merra::CMenuItem* folder = menu->findItemByTitle("Bass");
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(folder->getSubmenu(), nullptr) << "a sub-folder is a sub-menu";
    EXPECT_NE(folder->getSubmenu()->findItemByTitle("Up Low"), nullptr);
    EXPECT_NE(menu->findItemByTitle("Alt"), nullptr) << "a file in the folder is at the top";

    // Into slot B: slot A keeps its events.
    const auto slotA = events(0);
    click(cellCentre(1), 1);
    ASSERT_EQ(strip->getSelectedPattern(), 1);
    add({9, 1, 0, 0}, 1);
    size_t alt = 0;
    for (size_t i = 0; i < strip->getPresetList().size(); ++i)
        if (strip->getPresetList()[i].menuPath == "Alt")
            alt = i;
    choose(int32_t(alt));
    EXPECT_EQ(events(1), slotA) << "slot B holds the preset's pattern";
    EXPECT_EQ(events(0), slotA);
    EXPECT_TRUE(events(2).empty());
    choose(int32_t(strip->getPresetList().size()) + 3);  // no such entry: nothing
    EXPECT_EQ(events(1), slotA);
}

// While the host renders, a preset put into a pattern within one block of display edits: it
// replaces that pattern whole, over an edit of it made before, while an edit of another pattern
// made before and an edit made after it both go in with the next block.
TEST_F(PatternStrip, APresetIntoAPatternWithinOneBlockKeepsTheEditsItDoesNotReplace)
{
    add({0, 1, 0, 0});
    add({3, 2, 5, 0});
    arp().keySettings().playMode = 2;
    savePreset("Alt.arpPreset");
    arp().keySettings().playMode = 0;
    strip->collectPatternPresets();
    ASSERT_EQ(strip->getPresetList().size(), 1u);
    const auto preset = events(0);
    sequence().clearEvents(0);
    add({1, 1, 2, 0});
    add({5, 1, 1, 0}, 1);

    enginetest::TrafficBlocks host(256);
    host.render(core());
    ASSERT_TRUE(core().isHostRendering());
    // The display's edits of a velocity: pattern B's event, then pattern A's.
    const auto editShown = [&](int32_t pattern, float step, float velocity) {
        display->setShownPattern(pattern);
        display->followSequence();
        ArpPatternEvent* event = CArpSequence::findEventIn(*display->shownList(), step, true);
        ASSERT_NE(event, nullptr) << pattern << " " << step;
        event->velocity = velocity;
        display->handOverShownPattern();
    };
    editShown(1, 5.0f, 0.5f);
    editShown(0, 1.0f, 0.25f);
    display->setShownPattern(0);
    ASSERT_EQ(strip->getSelectedPattern(), 0);
    choose(0);
    editShown(0, 3.0f, 0.75f);
    EXPECT_EQ(sequence().getEvents(1)[0]->velocity, 1.0f) << "not before the next block";

    host.render(core());
    EXPECT_EQ(events(0), preset) << "the preset replaced pattern A whole";
    EXPECT_EQ(sequence().findEventAt(0, 3.0f, true)->velocity, 0.75f) << "the edit made after it";
    ASSERT_EQ(sequence().getEvents(1).size(), 1u);
    EXPECT_EQ(sequence().getEvents(1)[0]->velocity, 0.5f) << "the edit of pattern B made before it";
}

}  // namespace arppatterncontroltest
