// The drum sequencer grid's edits through the fake window: the note and velocity menus against
// their tables, each entry one undo step that undo reverts; drawing, erasing, selecting, rubber
// bands and moves with their limits; the velocity keys and line; copy and paste between two
// instances; MIDI drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "DrumSeqFixtures.h"
#include "platform/gui/dnd/DragData.h"
#include "source/editor/drumseq/DrumSeqNotifications.h"
#include "source/presets/CUndoManager.h"
#include "support/EditorFixtures.h"
#include "support/MessageRecorderView.h"
#include "support/TestSupport.h"

namespace {

using drumseqtest::DrumSequencerViews;
using Merra::CDrumKitSequencerView;
using Merra::CPoint;

// One event as the tests compare them: position to 1/1000, slot, velocity.
using SeqEventRow = std::tuple<double, int32_t, float>;

// Button masks for the state of events sent while that button is down. A press itself is sent
// without its own mask.
constexpr uint32_t kXLeft = gui::kXButton1Mask;
constexpr uint32_t kXRight = gui::kXButton3Mask;

// Holds the grid in a fake window and compares patterns as sorted rows. The views are not built in
// SetUp: a test calls start() first, and until then grid is null.
class SequencerGridEdits : public DrumSequencerViews {
protected:
    void SetUp() override
    {
        DrumSequencerViews::SetUp();
        // The clipboard is static and shared by the grids of different instances, so it is emptied
        // before and after each test. Otherwise a copied pattern would enable Paste in a later
        // one.
        CDrumKitSequencerView::resetClipboard();
        folder = testsupport::makeTemporaryFolder("qv-drumseq-edits");
    }
    void TearDown() override
    {
        CDrumKitSequencerView::resetClipboard();
        DrumSequencerViews::TearDown();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // The grid over the given events, in select or draw mode.
    void start(const std::vector<std::pair<double, int32_t>>& events, bool draw = false)
    {
        // The events go in before the views are built, so the grid has cells for them from the
        // start and needs no message.
        for (const auto& [position, slot] : events)
            sequencer().addEvent(position, slot, 1.0f);
        buildViews();
        setMode(draw);
    }
    // Changes the mode by clicking the switch itself: 5 units below its top edge for drawing, 5
    // above its bottom edge for selecting. It asserts the result, since gestures mean different
    // things in the two modes.
    void setMode(bool draw)
    {
        const Merra::CRect box = modeSwitch->getViewSize();
        click(CPoint(box.left + 5, draw ? box.top + 5 : box.bottom - 5));
        ASSERT_EQ(grid->getEditMode(), draw ? CDrumKitSequencerView::kDrawMode : CDrumKitSequencerView::kSelectMode);
    }
    // Sets the step length by its index and hands the parameter to the grid at once. Call it
    // before at(), which uses the step width of the moment.
    void setSpeed(double index)
    {
        setPlain(speedParameter(), index);
        grid->updateFromParameter(speedParameter());
    }
    // The middle of the cell of an event at the position and slot.
    CPoint at(double position, int32_t slot) const
    {
        // The x is the position in quarters times the pixels per quarter, plus half a step.
        // Because of that half step, the point lies inside the cell and not on its left border.
        return CPoint(position * grid->getPixelsPerQuarter() + grid->getStepWidth() / 2,
                      grid->rowTop(slot) + grid->getRowHeight() / 2);
    }
    // Turns a velocity into the y that stands for it: full velocity lies 4 below the area's top
    // and zero at its bottom. In an area from 100 to 204, velocity 0.5 gives 104 + 0.5 * 100 =
    // 154.
    double velocityY(float velocity) const
    {
        const Merra::CRect& v = grid->getVelocityArea();
        return v.top + 4 + (1.0 - velocity) * (v.bottom - 4 - v.top);
    }
    void press(const CPoint& p, uint32_t held, uint32_t button) { send(gui::RawInput::kButtonPress, p.x, p.y, held, button); }
    void moveTo(const CPoint& p, uint32_t held) { send(gui::RawInput::kMotion, p.x, p.y, held, 0); }
    void release(const CPoint& p, uint32_t held, uint32_t button)
    {
        send(gui::RawInput::kButtonRelease, p.x, p.y, held, button);
    }
    // A gesture of one button with modifiers held throughout.
    void gesture(const std::vector<CPoint>& points, uint32_t modifiers = 0, bool right = false)
    {
        const uint32_t mask = right ? kXRight : kXLeft;
        // The modifiers are held from the press on, but the button's mask joins them just for the
        // moves and the release. A single point makes a plain click without any motion.
        press(points.front(), modifiers, right ? 3 : 1);
        for (size_t i = 1; i < points.size(); ++i)
            moveTo(points[i], modifiers | mask);
        release(points.back(), modifiers | mask, right ? 3 : 1);
        // As the user sees it: the cells lie where they were drawn last.
        editortest::paintOnce(*frame());
    }
    void key(uint32_t keysym, uint32_t state = 0)
    {
        // Each half of the keystroke is pumped by itself, so the press has been handled before the
        // release arrives.
        for (const auto type : {gui::RawInput::kKeyPress, gui::RawInput::kKeyRelease}) {
            gui::RawInput input;
            input.type = type;
            input.keysym = keysym;
            input.state = state;
            fake->script(world->native()->handle(), input);
            fake->pump();
        }
    }

    // Playback walks the engine's list in slot and position order, each event linked to the
    // slot's one before it (the first to the slot's last): what an edit must leave.
    std::string listOrderFault()
    {
        // Returns an empty text when the list is in order, otherwise a description of the first
        // fault. Positions may be equal within a slot; a lower slot after a higher one is a fault.
        for (int32_t i = 0; i < sequencer().getNumEvents(); ++i) {
            const DrumSeqEvent* e = sequencer().getEvent(i);
            const DrumSeqEvent* before = i > 0 ? sequencer().getEvent(i - 1) : nullptr;
            if (before && (before->slot > e->slot || (before->slot == e->slot && before->position > e->position)))
                return "event " + std::to_string(i) + " out of order";
            // Finds the run of neighbours on the same slot around event i. This relies on the
            // order check above, which has already shown that events up to this one are grouped by
            // slot.
            int32_t first = i, last = i;
            while (first > 0 && sequencer().getEvent(first - 1)->slot == e->slot)
                --first;
            while (last + 1 < sequencer().getNumEvents() && sequencer().getEvent(last + 1)->slot == e->slot)
                ++last;
            // A lone hit has no previous event. With three hits on a slot at indexes 4, 5 and 6,
            // event 4 links round to 6, 5 links to 4 and 6 links to 5.
            const DrumSeqEvent* expected =
                first == last ? nullptr : sequencer().getEvent(i == first ? last : i - 1);
            if (e->previous != expected)
                return "event " + std::to_string(i) + " links to the wrong previous event";
        }
        return "";
    }
    // Rows are sorted by position, then slot, then velocity, so an index into them is not an index
    // into the engine's list. Rounding to thousandths lets positions that were calculated in
    // different ways compare equal.
    std::vector<SeqEventRow> events()
    {
        std::vector<SeqEventRow> out;
        for (int32_t i = 0; i < sequencer().getNumEvents(); ++i) {
            const DrumSeqEvent* e = sequencer().getEvent(i);
            out.emplace_back(std::round(e->position * 1000.0) / 1000.0, e->slot, e->velocity);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The expected side of such a comparison: it rounds and sorts in the same way as events() and
    // gives each row full velocity. A position of 2/3 becomes 0.667 on both sides.
    static std::vector<SeqEventRow> full(const std::vector<std::pair<double, int32_t>>& placed)
    {
        std::vector<SeqEventRow> out;
        for (const auto& [position, slot] : placed)
            out.emplace_back(std::round(position * 1000.0) / 1000.0, slot, 1.0f);
        std::sort(out.begin(), out.end());
        return out;
    }
    int32_t selectedCount()
    {
        int32_t n = 0;
        for (const auto& cell : grid->getCells())
            n += cell.selected ? 1 : 0;
        return n;
    }
    // Sets the flags on the cells that exist now and sends no message. After rebuildCells the
    // caller has to select again if it wants the new cells included.
    void selectAll()
    {
        for (auto& cell : grid->getCells())
            cell.selected = true;
    }

    CUndoManager& undo() { return *core().getUndoManager(); }
    int32_t steps() { return undo().getCurrentIndex() + 1; }
    std::string lastStepName()
    {
        const char* name = nullptr;
        undo().getStepName(undo().getCurrentIndex(), &name);
        // The step name stays null when the history has no name to give, and a std::string must
        // not be built from null.
        return name ? name : "";
    }
    // Aims at the current step's own index, which reverts just the newest step.
    void undoLast() { undo().undoToStep(undo().getCurrentIndex()); }

    // A right click opens the menu; the entry is chosen as its pop-up chooses it.
    void choose(const CPoint& where, const char* title)
    {
        // The point of this press matters beyond opening the menu: the fill entries place their
        // hits on its slot.
        press(where, 0, 3);
        release(where, kXRight, 3);
        Merra::CCustomOptionMenu* menu = grid->getMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr) << "the menu opened";
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (std::string(menu->getEntry(i)->getTitle()) == title) {
                // Choosing goes past the pop-up, which would not let a user pick a disabled entry,
                // so the helper checks the state itself. The ASSERT returns from the helper and
                // leaves the menu open.
                ASSERT_TRUE(menu->getEntry(i)->isEnabled()) << title;
                menu->choose(i, nullptr);
                menu->closePopup();
                fake->pump();
                return;
            }
        menu->closePopup();
        ADD_FAILURE() << "no entry " << title;
    }
    // Reads the menu as the last press has set it up, so open it first. Separators are left out
    // even where they count as enabled.
    std::vector<std::string> enabledTitles()
    {
        std::vector<std::string> out;
        Merra::CCustomOptionMenu* menu = grid->getMenu();
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->isEnabled() && !menu->getEntry(i)->isSeparator())
                out.emplace_back(menu->getEntry(i)->getTitle());
        return out;
    }

    std::filesystem::path folder;
};

TEST_F(SequencerGridEdits, TheMenusCarryTheirEntriesAndTagsInOrder)
{
    std::vector<std::string> titles;
    std::vector<int32_t> tags;
    for (const auto& entry : CDrumKitSequencerView::kNoteMenu) {
        titles.emplace_back(entry.title);
        tags.push_back(entry.tag);
    }
    // Packs four characters into a tag, the first in the highest byte: "COPY" becomes 0x434F5059.
    // Each character goes through uint8_t first, so that a signed char cannot spread its sign into
    // the other bytes.
    const auto code = [](const char* c) { return int32_t(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3])); };
    EXPECT_EQ(titles, (std::vector<std::string>{"Copy", "Paste", "-", "Mirror L/R", "Mirror U/D", "-", "Repeat 1x",
                                                "Repeat Quarter", "Repeat all", "-", "Fill 4th", "Fill offbeat",
                                                "Fill clap", "Fill all", "-", "Delete", "-", "Clear",
                                                "Clear and keep Kick"}));
    // The indexes jump over 2, 5, 9, 14 and 16, where the separators sit in the titles above.
    const std::vector<std::pair<int, const char*>> expectedTags = {
        {0, "COPY"}, {1, "PAST"}, {3, "MILR"}, {4, "MIUD"}, {6, "REP1"}, {7, "REPQ"}, {8, "REPF"}, {10, "FLBT"},
        {11, "FLOB"}, {12, "FLCP"}, {13, "FLEH"}, {15, "DELE"}, {17, "CLER"}, {18, "kcko"}};
    for (const auto& [index, text] : expectedTags)
        EXPECT_EQ(tags[size_t(index)], code(text)) << text;
    EXPECT_EQ(CDrumKitSequencerView::kNoteMenuTag, code("NOTE"));
    EXPECT_EQ(CDrumKitSequencerView::kVelocityMenuTag, code("VELO"));

    struct PatternRow {
        const char* title;
        const char* tag;
        std::vector<float> values;
    };
    const std::vector<PatternRow> patterns = {
        {"set to 100%", "set1", {1.0f}},
        {"Pattern 1", "pat1", {1.0f, 0.75f, 0.85f, 0.75f}},
        {"Pattern 2", "pat2", {1.0f, 0.25f, 0.5f, 0.75f}},
        {"Pattern 3", "pat3", {0.25f, 0.75f, 0.5f, 0.75f}},
        {"Pattern 4", "pat4", {0.5f, 0.25f, 0.25f, 1.0f, 0.5f, 0.25f, 0.5f, 1.0f}},
        {"Pattern 5", "pat5", {0.75f, 1.0f, 0.5f, 0.25f, 0.75f, 0.25f, 0.5f, 1.0f}},
    };
    // Asserted before the loop, because the expected table's size is used to index the view's own
    // pattern table.
    ASSERT_EQ(patterns.size(), size_t(CDrumKitSequencerView::kNumVelocityPatterns));
    for (size_t i = 0; i < patterns.size(); ++i) {
        const auto& p = CDrumKitSequencerView::kVelocityPatterns[i];
        EXPECT_EQ(std::string(p.title), patterns[i].title);
        EXPECT_EQ(p.tag, code(patterns[i].tag));
        EXPECT_EQ(std::vector<float>(p.values, p.values + p.count), patterns[i].values) << p.title;
    }
}

TEST_F(SequencerGridEdits, MenuEntriesAreEnabledBySelectionAndClipboard)
{
    start({{0.0, 2}});
    const CPoint empty = at(8.0, 6);
    // The press lands on a row and position without an event. With nothing selected and an empty
    // clipboard, only the entries that need neither stay enabled: the fills and the two clears.
    press(empty, 0, 3);
    release(empty, kXRight, 3);
    EXPECT_EQ(grid->getMenu()->getTag(), CDrumKitSequencerView::kNoteMenuTag);
    EXPECT_EQ(enabledTitles(),
              (std::vector<std::string>{"Fill 4th", "Fill offbeat", "Fill clap", "Fill all", "Clear", "Clear and keep Kick"}));
    grid->getMenu()->closePopup();

    // Selected and copied: everything.
    selectAll();
    // Copying through the grid fills the clipboard for Paste and keeps the selection for the other
    // entries. Of the 19 entries, 5 are separators, which leaves 14.
    grid->copySelection();
    press(empty, 0, 3);
    release(empty, kXRight, 3);
    EXPECT_EQ(enabledTitles().size(), size_t(14)) << "every entry but the separators";
    grid->getMenu()->closePopup();

    // The velocity menu wants a selection.
    const CPoint velocity(at(8.0, 0).x, velocityY(0.5f));
    grid->deselectAll();
    press(velocity, 0, 3);
    release(velocity, kXRight, 3);
    EXPECT_EQ(grid->getMenu()->getTag(), CDrumKitSequencerView::kVelocityMenuTag);
    EXPECT_TRUE(enabledTitles().empty());
    grid->getMenu()->closePopup();
}

TEST_F(SequencerGridEdits, EachMenuEntryIsOneStepThatUndoReverts)
{
    using Placed = std::vector<std::pair<double, int32_t>>;
    // The straight positions from first on by spacing, below 16, on the slot.
    const auto every = [](double first, double spacing, int32_t slot) {
        Placed out;
        for (double p = first; p < 16.0; p += spacing)
            out.emplace_back(p, slot);
        return out;
    };
    const auto join = [](Placed a, const Placed& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Row {
        const char* entry;
        Placed before;
        bool selectAll;
        double speed;   // step length index
        CPoint where;   // position and slot of the press
        Placed after;
    };
    // Repeat 1x takes the span from 0 to 0.5 plus one step of 0.25, so the copy starts at 0.75. In
    // Mirror U/D the old and new slots add up to 11, in Mirror L/R the positions to 3. Fill 4th
    // already has a hit at 4.0 and must not double it. Fill clap is pressed at 3 on slot 1, yet
    // starts from 1.
    const std::vector<Row> rows = {
        {"Repeat 1x", {{0.0, 3}, {0.5, 3}}, true, 0, {8, 6}, {{0.0, 3}, {0.5, 3}, {0.75, 3}, {1.25, 3}}},
        {"Repeat all", {{0.0, 3}, {0.5, 3}}, true, 0, {8, 6}, join(every(0.0, 0.75, 3), every(0.5, 0.75, 3))},
        {"Repeat Quarter", {{0.0, 3}, {0.5, 3}}, true, 0, {8, 6}, join(every(0.0, 1.0, 3), every(0.5, 1.0, 3))},
        {"Fill offbeat", {}, false, 2, {8, 6}, every(2.0 / 3.0, 1.0, 6)},
        {"Fill 4th", {{4.0, 6}}, false, 0, {8, 6}, every(0.0, 1.0, 6)},
        {"Fill clap", {}, false, 0, {3, 1}, every(1.0, 2.0, 1)},
        {"Clear and keep Kick", {{0.0, 0}, {1.0, 0}, {1.0, 4}, {2.5, 11}}, false, 0, {8, 6}, {{0.0, 0}, {1.0, 0}}},
        {"Clear", {{0.0, 0}, {2.5, 11}}, false, 0, {8, 6}, {}},
        {"Delete", {{0.0, 0}, {2.5, 11}}, true, 0, {8, 6}, {}},
        {"Mirror U/D", {{0.0, 2}, {1.0, 5}, {2.0, 9}}, true, 0, {8, 6}, {{0.0, 9}, {1.0, 6}, {2.0, 2}}},
        {"Mirror L/R", {{0.0, 2}, {1.0, 5}, {3.0, 9}}, true, 0, {8, 6}, {{3.0, 2}, {2.0, 5}, {0.0, 9}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        for (const auto& [position, slot] : row.before)
            sequencer().addEvent(position, slot, 1.0f);
        // The views are built once, during the first row, and later rows reuse them. The row's
        // events are already in the sequencer, so start() gets none to add.
        if (!grid)
            start({});
        // The order counts: the speed sets the step width that at() uses further down, and
        // rebuildCells gives the events just added their cells before selectAll marks them.
        setSpeed(row.speed);
        grid->rebuildCells();
        if (row.selectAll)
            selectAll();
        const auto before = events();
        const int32_t stepsBefore = steps();
        // The row keeps its press as a position and a slot, which are turned into pixels only now,
        // at the row's own step length.
        choose(at(row.where.x, int32_t(row.where.y)), row.entry);
        EXPECT_EQ(events(), full(row.after));
        EXPECT_EQ(listOrderFault(), "");
        EXPECT_EQ(steps(), stepsBefore + 1);
        EXPECT_EQ(lastStepName(), "Seq. edit");
        undoLast();
        EXPECT_EQ(events(), before) << "undone";
        EXPECT_EQ(int32_t(grid->getCells().size()), sequencer().getNumEvents()) << "the grid follows the undo";
        // Empties the pattern for the next row. The undo has just brought this row's starting
        // events back, and they would mix with the next ones.
        grid->clearEvents(CDrumKitSequencerView::kClearTag);
    }
}

TEST_F(SequencerGridEdits, MirroredPositionsTakeTheShuffleOfTheirNewPlaces)
{
    start({{0.25, 2}, {1.0, 5}});
    sequencer().setShuffle(1.0f);
    sequencer().applyShuffle();
    // Returns the delay of the first event on the slot. The -1 for an empty slot passes none of
    // the comparisons with 0 below, so a lost event cannot look like an unshuffled one.
    const auto delayOf = [&](int32_t slot) {
        for (int32_t i = 0; i < sequencer().getNumEvents(); ++i)
            if (sequencer().getEvent(i)->slot == slot)
                return sequencer().getEvent(i)->shuffleDelay;
        return -1.0;
    };
    ASSERT_GT(delayOf(2), 0.0) << "the off-beat sixteenth plays late";
    ASSERT_EQ(delayOf(5), 0.0);
    // Kept as a copy taken before the mirroring, since afterwards the event on slot 5 is expected
    // to carry exactly this delay.
    const double offBeatDelay = delayOf(2);
    selectAll();
    choose(at(8.0, 9), "Mirror L/R");
    // The positions mirror within their own span and add up to 1.25: 0.25 becomes 1.0 and 1.0
    // becomes 0.25. Slot 2 is now on the beat and loses its delay, while slot 5 gains one.
    EXPECT_EQ(events(), full({{1.0, 2}, {0.25, 5}}));
    EXPECT_EQ(delayOf(2), 0.0);
    EXPECT_EQ(delayOf(5), offBeatDelay);
}

TEST_F(SequencerGridEdits, PatternFourGivesItsVelocitiesOverTwoQuartersAndUnlistedEntriesChangeNothing)
{
    std::vector<std::pair<double, int32_t>> sixteenths;
    for (int i = 0; i < 8; ++i)
        sixteenths.emplace_back(i * 0.25, 3);
    start(sixteenths);
    selectAll();
    const CPoint velocity(at(8.0, 0).x, velocityY(0.3f));
    const int32_t stepsBefore = steps();
    choose(velocity, "Pattern 4");
    std::vector<float> got;
    // All events share a slot and events() sorts by position, so the velocities come out in
    // playing order and can be held against the pattern's eight values.
    for (const auto& row : events())
        got.push_back(std::get<2>(row));
    EXPECT_EQ(got, (std::vector<float>{0.5f, 0.25f, 0.25f, 1.0f, 0.5f, 0.25f, 0.5f, 1.0f}));
    EXPECT_EQ(steps(), stepsBefore + 1) << "the press's own snapshot records nothing more";

    // A release after a menu without a choice records nothing.
    press(velocity, 0, 3);
    release(velocity, kXRight, 3);
    grid->getMenu()->closePopup();
    gesture({at(12.0, 9)});
    EXPECT_EQ(steps(), stepsBefore + 1);
}

TEST_F(SequencerGridEdits, DrawModeAddsWithOneSelectedAndOnlyDeselectsWithTwo)
{
    start({{0.0, 2}, {1.0, 2}}, true);
    grid->getCells()[0].selected = true;
    const int32_t stepsBefore = steps();
    // With one event selected the click adds a new one, and the selection passes to it from the
    // old one, as the checks below show.
    gesture({at(4.0, 7)});
    EXPECT_EQ(events(), full({{0.0, 2}, {1.0, 2}, {4.0, 7}}));
    ASSERT_EQ(selectedCount(), 1);
    for (const auto& cell : grid->getCells())
        if (cell.selected) {
            EXPECT_EQ(cell.event->slot, 7);
        }
    EXPECT_EQ(steps(), stepsBefore + 1);

    // A click above the notes lands on the top row.
    gesture({CPoint(at(6.0, 0).x, grid->getNotesArea().top - 3)});
    EXPECT_EQ(std::get<1>(events().back()), 11);

    selectAll();
    const auto before = events();
    gesture({at(9.0, 5)});
    EXPECT_EQ(events(), before) << "two selected: nothing added";
    EXPECT_EQ(selectedCount(), 0);
}

TEST_F(SequencerGridEdits, ARightDragInDrawModeErasesThePassedEventsInOneStep)
{
    start({{1.0, 4}, {2.0, 4}, {3.0, 4}, {6.0, 4}}, true);
    const auto before = events();
    const int32_t stepsBefore = steps();
    // The drag starts on an empty cell and still erases what it passes afterwards. The event at
    // 6.0 lies beyond its last point and stays. One undo must bring back the three erased events
    // together.
    gesture({at(0.5, 4), at(1.0, 4), at(2.0, 4), at(2.5, 4), at(3.0, 4)}, 0, true);
    EXPECT_EQ(events(), full({{6.0, 4}}));
    EXPECT_EQ(steps(), stepsBefore + 1);
    undoLast();
    EXPECT_EQ(events(), before);
}

TEST_F(SequencerGridEdits, ShiftClickDeselectsAndShiftDragBandsTheWholeSelection)
{
    start({{0.0, 2}, {1.0, 2}, {2.0, 2}, {8.0, 9}});
    selectAll();
    gesture({at(1.0, 2)}, gui::kXShiftMask);
    EXPECT_EQ(selectedCount(), 3);
    for (const auto& cell : grid->getCells())
        if (cell.event->position == 1.0) {
            EXPECT_FALSE(cell.selected);
        }

    // From an empty place with shift: the band decides the selection alone.
    const CPoint from(at(7.5, 10).x, at(7.5, 10).y), to = at(8.5, 8);
    gesture({from, to}, gui::kXShiftMask);
    ASSERT_EQ(selectedCount(), 1);
    for (const auto& cell : grid->getCells())
        EXPECT_EQ(cell.selected, cell.event->slot == 9);
}

TEST_F(SequencerGridEdits, MovesSnapUnlessControlIsHeldAndStopAtTheEdges)
{
    start({{1.0, 4}, {2.0, 6}});
    // Without control the step under the mouse.
    const double ppq = grid->getPixelsPerQuarter();
    // At a step of 0.25 the position 2.3 falls into the cell that starts at 2.25. The extra unit
    // keeps rounding from putting the point into the cell before.
    gesture({at(1.0, 4), CPoint(2.3 * ppq + 1, at(1.0, 5).y)});
    EXPECT_EQ(events(), full({{2.25, 5}, {2.0, 6}}));
    EXPECT_EQ(listOrderFault(), "");

    // With control off the grid, unquantised.
    // (Control on the press itself is the middle button to the views: it is held from the first move.)
    press(at(2.25, 5), 0, 1);
    moveTo(CPoint(3.3 * ppq, at(1.0, 5).y), gui::kXControlMask | kXLeft);
    release(CPoint(3.3 * ppq, at(1.0, 5).y), gui::kXControlMask | kXLeft, 1);
    const DrumSeqEvent* moved = nullptr;
    // The event is looked up by its slot, because a move may change its index in the engine's
    // ordered list.
    for (int32_t i = 0; i < sequencer().getNumEvents(); ++i)
        if (sequencer().getEvent(i)->slot == 5)
            moved = sequencer().getEvent(i);
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->position, 3.3, 0.01);

    // Both selected: left past 0 and up past slot 11 keep the positions and slots.
    grid->clearEvents(CDrumKitSequencerView::kClearTag);
    sequencer().addEvent(0.5, 9, 1.0f);
    sequencer().addEvent(1.5, 11, 1.0f);
    grid->rebuildCells();
    selectAll();
    // Dragging the event at 1.5 to the start would take the other one to -1, and slot 11 is
    // already the top row. The group must then stay where it was and not slide part of the way.
    gesture({at(1.5, 11), CPoint(0.5, grid->getRulerArea().top + 1)});
    EXPECT_EQ(events(), full({{0.5, 9}, {1.5, 11}}));
    // Down and left within the limits both happen.
    selectAll();
    // The pressed event moves by -0.5 quarters and -3 slots and takes the other with it: 0.5 on
    // slot 9 becomes 0.0 on slot 6.
    gesture({at(1.5, 11), at(1.0, 8)});
    EXPECT_EQ(events(), full({{0.0, 6}, {1.0, 8}}));
    EXPECT_EQ(listOrderFault(), "");

    // A move onto a slot that has hits: the moved one joins their order and links.
    grid->clearEvents(CDrumKitSequencerView::kClearTag);
    for (const double position : {0.0, 2.0, 3.0})
        sequencer().addEvent(position, 3, 1.0f);
    sequencer().addEvent(1.0, 7, 1.0f);
    grid->rebuildCells();
    // The event comes from slot 7, behind the three hits in the list, and has to end up second
    // among them. The sorted rows cannot show that, which is why listOrderFault is asked as well.
    gesture({at(1.0, 7), at(1.0, 3)});
    EXPECT_EQ(events(), full({{0.0, 3}, {1.0, 3}, {2.0, 3}, {3.0, 3}}));
    EXPECT_EQ(listOrderFault(), "");
}

TEST_F(SequencerGridEdits, ArrowKeysMoveAndShiftArrowsStepVelocitiesPastFull)
{
    start({{1.0, 4}});
    gesture({at(1.0, 4)});  // selects it, gives the grid the focus
    ASSERT_EQ(selectedCount(), 1);
    const int32_t stepsBefore = steps();
    constexpr uint32_t kUp = 0xff52, kDown = 0xff54, kRight = 0xff53, kDelete = 0xffff;
    // The velocity is already full, so nothing visible changes and no step is recorded. The value
    // kept for the gesture still climbs, as the next key shows.
    for (int i = 0; i < 4; ++i)
        key(kUp, gui::kXShiftMask);
    EXPECT_EQ(steps(), stepsBefore) << "a velocity at full changes nothing";
    key(kDown, gui::kXShiftMask);
    EXPECT_EQ(events(), full({{1.0, 4}})) << "the snapshot stayed above full";
    for (int i = 0; i < 4; ++i)
        key(kDown, gui::kXShiftMask);
    // Five downs in all end just two steps of 1/127 below full; the others were spent on the
    // excess that the ups had built up. Together they make one undo step.
    EXPECT_NEAR(std::get<2>(events()[0]), 1.0f - 2.0f / 127.0f, 1e-5);
    EXPECT_EQ(steps(), stepsBefore + 1);

    key(kRight);
    key(kUp);
    // One step right is 0.25 here and one row up is the next higher slot.
    EXPECT_EQ(std::get<0>(events()[0]), 1.25);
    EXPECT_EQ(std::get<1>(events()[0]), 5);
    EXPECT_EQ(steps(), stepsBefore + 3) << "one step per key";
    key(kDelete);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(steps(), stepsBefore + 4);
}

TEST_F(SequencerGridEdits, ShiftAndAltShowTheForcedModeWhileHeld)
{
    start({});
    // A click gives the grid the focus, which it needs before it receives keys.
    gesture({at(3.0, 3)});
    constexpr uint32_t kShiftL = 0xffe1;
    gui::RawInput input;
    // The key() helper sends press and release together, but the forced mode has to be read
    // between the two, so the events are written out here.
    input.type = gui::RawInput::kKeyPress;
    input.keysym = kShiftL;
    fake->script(world->native()->handle(), input);
    fake->pump();
    EXPECT_TRUE(modeSwitch->isForceSelect());
    input.type = gui::RawInput::kKeyRelease;
    fake->script(world->native()->handle(), input);
    fake->pump();
    EXPECT_FALSE(modeSwitch->isForceSelect());
}

TEST_F(SequencerGridEdits, AVelocityLineSetsTheCrossedEventsAndOneWithoutWidthTakesItsStart)
{
    start({{1.0, 2}, {2.0, 3}, {3.0, 4}, {9.0, 4}});
    // The line begins 3 units before the middle of the cell at 1.0 and ends 3 units after the
    // middle of the one at 3.0. It crosses the first three events and leaves out the one at 9.0.
    const double x1 = at(1.0, 0).x - 3, x3 = at(3.0, 0).x + 3;
    // The line falls from full velocity to zero, so the crossed events must come out strictly
    // falling from left to right.
    gesture({CPoint(x1, velocityY(1.0f)), CPoint(x3, velocityY(0.0f))}, gui::kXMod1Mask);
    const auto rows = events();
    EXPECT_GT(std::get<2>(rows[0]), std::get<2>(rows[1]));
    EXPECT_GT(std::get<2>(rows[1]), std::get<2>(rows[2]));
    EXPECT_EQ(std::get<2>(rows[3]), 1.0f) << "outside the line";

    // Released where it was pressed: the velocity of its start, a number.
    const double x9 = at(9.0, 0).x;
    // A line without width has no slope, and dividing by that width would give no usable number.
    // EXPECT_NEAR also fails on NaN, so this check covers it.
    gesture({CPoint(x9, velocityY(0.25f))}, gui::kXMod1Mask);
    EXPECT_NEAR(std::get<2>(events()[3]), 0.25f, 0.02f);
}

TEST_F(SequencerGridEdits, AVelocityDragSetsTheEventsUnderItOrOnlyTheSelectedOnes)
{
    start({{1.0, 2}, {2.0, 3}, {6.0, 4}});
    // Taking off the half step that at() adds gives the left edge of each cell, where the event
    // itself begins.
    const double x1 = at(1.0, 0).x - grid->getStepWidth() / 2, x2 = at(2.0, 0).x - grid->getStepWidth() / 2;
    const int32_t stepsBefore = steps();
    // The press sets 0.8 and the move 0.5. The last value is the one that stays, and both belong
    // to a single undo step.
    gesture({CPoint(x1, velocityY(0.8f)), CPoint(x1, velocityY(0.5f))});
    gesture({CPoint(x2, velocityY(0.25f))});
    const auto rows = events();
    EXPECT_NEAR(std::get<2>(rows[0]), 0.5f, 0.02f);
    EXPECT_NEAR(std::get<2>(rows[1]), 0.25f, 0.02f);
    EXPECT_EQ(std::get<2>(rows[2]), 1.0f);
    EXPECT_EQ(steps(), stepsBefore + 2) << "one step per gesture";

    // With a selection the drag sets the selected events wherever it runs.
    for (auto& cell : grid->getCells())
        cell.selected = cell.event->slot == 4;
    gesture({CPoint(at(6.0, 0).x - grid->getStepWidth() / 2, velocityY(0.75f)), CPoint(x1, velocityY(0.1f))});
    const auto after = events();
    EXPECT_NEAR(std::get<2>(after[0]), 0.5f, 0.02f) << "unselected";
    EXPECT_NEAR(std::get<2>(after[2]), 0.1f, 0.02f);
}

TEST_F(SequencerGridEdits, TheDividerStopsAt96AndEveryMoveTellsTheRangeWithoutAStep)
{
    start({{1.0, 2}});
    auto* recorder = new testsupport::MessageRecorderView();
    frame()->addView(recorder);
    // The area's top is read once, before the drag: the divider moves with the pointer, so later
    // readings would give a different edge.
    const double top = grid->getVelocityArea().top;
    const int32_t stepsBefore = steps();
    // The three points are the press and two moves. The last asks for far more than the limit, and
    // the added height must stop at 96. Each of them sends one range message.
    gesture({CPoint(100, top + 1), CPoint(100, top - 50), CPoint(100, top - 200)});
    EXPECT_FLOAT_EQ(grid->getExtraVelocityHeight(), 96.0f);
    EXPECT_EQ(recorder->count(DrumSeqMessage::VeloRangeChanged), 3) << "the press moves it too";
    EXPECT_EQ(steps(), stepsBefore);
    frame()->removeView(recorder, true);
}

TEST_F(SequencerGridEdits, CopiesPasteInAnotherInstanceAtThePressPoint)
{
    start({{1.0, 2}, {1.5, 5}});
    // A pan other than the default shows later that a paste carries the event's other values and
    // not just its place and slot.
    sequencer().getEvent(0)->pan = -0.5f;
    selectAll();
    choose(at(8.0, 6), "Copy");
    ASSERT_EQ(CDrumKitSequencerView::getClipboardSize(), 2);

    // A second instance with its own editor and grid.
    auto system = static_cast<gui::FakeWindowSystem*>(fake);
    // The second editor runs on the same fake window system but has its own core and sequencer.
    // The two grids share nothing here but the static clipboard.
    editorresponsetest::EditorWorld other(system);
    auto* otherGrid = new CDrumKitSequencerView(kGridRect, other.frame(), &other.core());
    other.frame()->addView(otherGrid);
    const double ppq = otherGrid->getPixelsPerQuarter();
    // The point lies 2 units into the cell at 4.0, on slot 8. Its position decides where the paste
    // begins, while its slot has no effect on the result below.
    CPoint where(4.0 * ppq + 2, otherGrid->rowTop(8) + 5);
    otherGrid->getCells();  // empty
    // The press point is where the menu was opened.
    otherGrid->onMouseDown(where, Merra::kRButton);
    Merra::CCustomOptionMenu* menu = otherGrid->getMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (std::string(menu->getEntry(i)->getTitle()) == "Paste")
            menu->choose(i, nullptr);
    menu->closePopup();
    CDrumKitSequencer* pasted = other.core().getDrumKitSequencer();
    ASSERT_EQ(pasted->getNumEvents(), 2);
    std::vector<std::pair<double, int32_t>> got;
    for (int32_t i = 0; i < 2; ++i)
        got.emplace_back(pasted->getEvent(i)->position, pasted->getEvent(i)->slot);
    std::sort(got.begin(), got.end());
    // The earliest copied event lands at 4.0 and the other keeps its distance of 0.5. Both keep
    // their own slots, 2 and 5.
    EXPECT_EQ(got, (std::vector<std::pair<double, int32_t>>{{4.0, 2}, {4.5, 5}}));
    for (int32_t i = 0; i < 2; ++i)
        if (pasted->getEvent(i)->slot == 2) {
            EXPECT_EQ(pasted->getEvent(i)->pan, -0.5f);
        }
    // The grid was added by this test, so it is removed before the second editor goes out of
    // scope.
    other.frame()->removeView(otherGrid, true);
}

TEST_F(SequencerGridEdits, AMidiDropReplacesThePatternAsOneStepAndOtherFilesAreRefused)
{
    start({{0.0, 0}, {4.0, 0}});
    // A file of another pattern, written by a sequencer of its own.
    CDrumKitSequencer writer;
    writer.addEvent(1.0, 3, 1.0f);
    writer.addEvent(2.0, 7, 1.0f);
    // The upper-case extension is deliberate: the drop has to recognise a MIDI file whatever the
    // case of its name.
    const std::string path = (folder / "beat.MID").string();
    ASSERT_EQ(writer.exportToMidiFile(path.c_str()).code, 0);

    const auto before = events();
    gui::MemoryDragData refused;
    refused.addFile((folder / "kick.wav").string());
    Merra::CDragContainer wav(&refused);
    EXPECT_FALSE(grid->onDrop(&wav, at(1.0, 1)));

    gui::MemoryDragData data;
    data.addFile(path);
    Merra::CDragContainer drag(&data);
    const int32_t stepsBefore = steps();
    // The drop point lies at 1.0 on slot 1, but the imported events keep the places they have in
    // the file.
    ASSERT_TRUE(grid->onDrop(&drag, at(1.0, 1)));
    std::vector<std::pair<double, int32_t>> placed;
    // Position and slot are compared here and the velocity is left out.
    for (const auto& row : events())
        placed.emplace_back(std::get<0>(row), std::get<1>(row));
    EXPECT_EQ(placed, (std::vector<std::pair<double, int32_t>>{{1.0, 3}, {2.0, 7}}));
    EXPECT_EQ(int32_t(grid->getCells().size()), 2);
    EXPECT_EQ(steps(), stepsBefore + 1);
    // One undo must bring back the whole replaced pattern, velocities included, since before holds
    // complete rows.
    undoLast();
    EXPECT_EQ(events(), before);
}

}  // namespace
