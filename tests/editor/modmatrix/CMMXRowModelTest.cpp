// The row model of the modulation-matrix list over the real matrix: grouping by source, the
// order of groups and slots, the first new row with its scroll and flash, and collapsing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModMatrixPageFixtures.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CModHandler.h"

namespace {

using mmxpagetest::MatrixPage;
using mmxpagetest::SlotSpec;

constexpr const char* kA = "MMX_LFO_1";
constexpr const char* kB = "MMX_MIDI_VELO";
constexpr const char* kCut = "FLT_ 1_Cutoff";
constexpr const char* kCut2 = "FLT_ 2_Cutoff";

// listOrderA and listOrderB become the guiSortIndex of kA and kB. rows is the expected list as
// text: a group's header is its source name, and a slot under it is the name followed by # and the
// slot index.
struct RowCase {
    const char* name;
    std::vector<SlotSpec> slots;
    int32_t listOrderA, listOrderB;
    std::string rows;
};

class CMMXRowModelTest : public MatrixPage {};

TEST_F(CMMXRowModelTest, RowsGroupSlotsBySourceInListOrderWithHigherSlotsFirst)
{
    const std::vector<RowCase> cases = {
        {"no slot has a source", {{0, nullptr, kCut}, {1, nullptr, nullptr}}, 0, 0, ""},
        {"slots 3 and 7 of one source", {{3, kA, kCut}, {7, kA, kCut2}}, 0, 0, "MMX_LFO_1, MMX_LFO_1#7, MMX_LFO_1#3"},
        {"a source without a target still shows its slot", {{2, kA, nullptr}}, 0, 0, "MMX_LFO_1, MMX_LFO_1#2"},
        {"list order 5 and 2 put the second group first", {{0, kA, kCut}, {4, kB, kCut2}}, 5, 2,
         "MMX_MIDI_VELO, MMX_MIDI_VELO#4, MMX_LFO_1, MMX_LFO_1#0"},
        {"list order decides, not the slot index", {{6, kA, kCut}, {1, kB, kCut2}}, 1, 9,
         "MMX_LFO_1, MMX_LFO_1#6, MMX_MIDI_VELO, MMX_MIDI_VELO#1"},
    };
    // One page serves all the cases, so the loop has to undo by hand what the previous case left
    // in the matrix and in the row model.
    build();
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // setSlots touches just the slots it is given, so the slots of the previous case have to
        // go first or they would show up as extra rows.
        matrix().clearAllSlots();
        setSlots(c.slots);
        source(kA)->guiSortIndex = c.listOrderA;
        source(kB)->guiSortIndex = c.listOrderB;
        // A rebuild writes the order of an existing group back to its source. Groups left from the
        // previous case would therefore overwrite the two guiSortIndex values set just above.
        model().rowModel.groups.clear();
        model().updateRows(true);
        EXPECT_EQ(rows(), c.rows);
        // Headers count as rows too: slots 3 and 7 of one source make three rows, one header and
        // two slots.
        EXPECT_EQ(model().dbGetNumRows(list()), int32_t(model().rowModel.rows.size()));
        for (const mmx_source_group_t& g : model().rowModel.groups)
            EXPECT_TRUE(g.expanded);
    }
}

TEST_F(CMMXRowModelTest, ASlotAddedInsideAGroupIsTheFirstNewRowScrolledToAndFlashed)
{
    setSlots({{3, kA, kCut}, {7, kA, kCut2}, {5, kB, kCut}});
    source(kA)->guiSortIndex = 1;
    source(kB)->guiSortIndex = 2;
    build();
    ASSERT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#7, MMX_LFO_1#3, MMX_MIDI_VELO, MMX_MIDI_VELO#5");
    EXPECT_EQ(model().highlightRow, -1) << "the builder's rebuild is quiet";

    // Slot 9 is the highest of its group, so it lands directly under the header and pushes slots 7
    // and 3 down. That makes it an insertion in the middle of the list, not an append.
    setSlots({{9, kA, "FLT_ 1_Resonance"}});
    list()->notify(nullptr, Notify::ModMatrixModified);
    EXPECT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#9, MMX_LFO_1#7, MMX_LFO_1#3, MMX_MIDI_VELO, MMX_MIDI_VELO#5");
    EXPECT_EQ(model().highlightRow, 1) << "slot 9 differs from slot 7 at row 1";
    EXPECT_EQ(model().highlightTimer.duration, 1200);
    EXPECT_LT(model().highlightTimer.getProgress(), 1.0f) << "the flash is running";
    // The flash has already taken its row from firstNewRow at this point. The value goes back to 0
    // and previousRows is emptied, so the next rebuild does not compare against old rows.
    EXPECT_EQ(model().rowModel.firstNewRow, 0) << "forgotten after the rebuild";
    EXPECT_TRUE(model().rowModel.previousRows.empty());
    EXPECT_EQ(list()->getScrollOffset().y, 0) << "row 0 stays at the top";
}

TEST_F(CMMXRowModelTest, AppendedRowsFlashTheLastRowAndScrollItIntoView)
{
    setSlots({{0, kA, kCut}});
    source(kA)->guiSortIndex = 1;
    build();
    // Enough groups after it that the list has to scroll.
    const char* more[] = {"MMX_MIDI_VELO", "MMX_MIDI_KEY", "MMX_MIDI_CC1", "MMX_MIDI_CC2", "MMX_MIDI_CC11",
                          "MMX_MIDI_CC64", "MMX_MATH_RND"};
    // Orders from 2 upwards keep the new groups behind kA, which has order 1. Seven sources with
    // one slot each add 14 rows to the first two, so the last row is 15.
    int32_t slot = 1, order = 2;
    for (const char* name : more) {
        setSlots({{slot++, name, kCut2}});
        source(name)->guiSortIndex = order++;
    }
    list()->notify(nullptr, Notify::ModMatrixModified);
    const int32_t last = int32_t(model().rowModel.rows.size()) - 1;
    // The two old rows are unchanged, so no row within the old length differs. In that case the
    // last row is flashed, 15 here, and not row 2 where the new rows begin.
    EXPECT_EQ(model().highlightRow, last);
    list()->validateScrollOffset();
    const Merra::CRect cell = list()->getCellBounds(last, 0);
    EXPECT_GT(list()->getScrollOffset().y, 0) << "scrolled down";
    // Cell bounds are in the coordinates of the scrolled content, so the visible band runs from
    // the scroll offset to the offset plus the height of the list. Both edges of the row have to
    // lie inside it.
    EXPECT_GE(cell.top, list()->getScrollOffset().y) << "the new row is in view";
    EXPECT_LE(cell.bottom, list()->getScrollOffset().y + list()->getViewSize().getHeight());
}

TEST_F(CMMXRowModelTest, AnEqualOrSmallerRowCountNeitherScrollsNorFlashes)
{
    setSlots({{0, kA, kCut}, {1, kB, kCut2}});
    build();
    // Same count, other rows: the target of slot 1 changes.
    matrix().setSlotTarget(1, targetIndex(kCut));
    list()->notify(nullptr, Notify::ModMatrixModified);
    // The list had four rows before and has four after, because a new target changes neither the
    // source nor the slot index that a row stands for.
    EXPECT_EQ(model().highlightRow, -1);
    // Fewer rows.
    matrix().setSlotSource(1, -1);
    // Source -1 takes slot 1 out of its group. The group of kB is then empty and loses its header
    // as well, so four rows become two.
    list()->notify(nullptr, Notify::ModMatrixModified);
    EXPECT_EQ(model().highlightRow, -1);
    EXPECT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#0");
}

TEST_F(CMMXRowModelTest, APresetChangeRebuildsWithoutFlashing)
{
    setSlots({{0, kA, kCut}});
    build();
    setSlots({{1, kA, kCut2}});
    // The added slot takes the list from two rows to three, which would flash after
    // ModMatrixModified. The kind of notification alone makes this rebuild quiet.
    list()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#1, MMX_LFO_1#0");
    EXPECT_EQ(model().highlightRow, -1);
}

TEST_F(CMMXRowModelTest, CollapseAllStartsByCollapsingAndAFullRebuildExpandsAgain)
{
    setSlots({{0, kA, kCut}, {1, kB, kCut2}});
    source(kA)->guiSortIndex = 1;
    source(kB)->guiSortIndex = 2;
    build();
    model().toggleAllExpanded();
    EXPECT_EQ(rows(), "MMX_LFO_1, MMX_MIDI_VELO") << "the first toggle collapses";
    EXPECT_FALSE(model().allExpanded);
    model().updateRows(true);
    EXPECT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#0, MMX_MIDI_VELO, MMX_MIDI_VELO#1") << "a rebuild expands";
    EXPECT_FALSE(model().allExpanded) << "and leaves the toggle's state";
    model().toggleAllExpanded();
    EXPECT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#0, MMX_MIDI_VELO, MMX_MIDI_VELO#1") << "so the next toggle expands";
    model().toggleAllExpanded();
    EXPECT_EQ(rows(), "MMX_LFO_1, MMX_MIDI_VELO");
    // Collapsing alone never reads the matrix.
    matrix().setSlotSource(0, -1);
    // Slot 0 has no source by now, yet its row comes back: the toggle lays out the rows from the
    // groups it already holds, and those stay as they were until updateRows runs.
    model().toggleAllExpanded();
    EXPECT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#0, MMX_MIDI_VELO, MMX_MIDI_VELO#1");
}

TEST_F(CMMXRowModelTest, GroupOrderIsWrittenBackToTheSourceAndOutlivesTheGroups)
{
    setSlots({{0, kA, kCut}, {1, kB, kCut2}});
    source(kA)->guiSortIndex = 4;
    source(kB)->guiSortIndex = 3;
    build();
    // The counter ends at the larger of the two list orders, 4 and 3.
    EXPECT_EQ(model().rowModel.orderCounter, 4);
    // The order is changed on the group alone. The source still says 4 until the next rebuild
    // carries the 1 over to it.
    for (mmx_source_group_t& g : model().rowModel.groups)
        if (g.source == source(kA))
            g.order = 1;
    matrix().setSlotSource(0, -1);
    // Slot 0 was the one slot using kA, so this rebuild drops the group. Its order has to reach
    // the source before that, or the position would be lost with it.
    model().updateRows(true);
    EXPECT_EQ(source(kA)->guiSortIndex, 1) << "kept while no slot uses the source";
    setSlots({{0, kA, kCut}});
    model().updateRows(true);
    // The new group of kA starts from the stored 1, which puts it before kB with its 3, although
    // kA began behind it with 4.
    EXPECT_EQ(rows(), "MMX_LFO_1, MMX_LFO_1#0, MMX_MIDI_VELO, MMX_MIDI_VELO#1");
}

}  // namespace
