// The pattern display's model without drawing: the step count from the pattern length, the
// rectangles of an event, the chord layout's rows and the wide layout inside the scroll view,
// and who may empty the selection.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ArpDisplayFixtures.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/engine/CoreNotifications.h"

namespace arpdisplaylayouttest {

using arpdisplaytest::ArpDisplayInWindow;
using arpdisplaytest::kBody;
using arpdisplaytest::kChordBox;
using arpdisplaytest::kColumn;
using arpdisplaytest::kLane;
using arpdisplaytest::kNoteBox;
using arpdisplaytest::kValueBox;
using Merra::CPatternArpDisplay;
using Merra::CRect;

using ArpDisplayLayout = ArpDisplayInWindow;

TEST_F(ArpDisplayLayout, TheStepCountIsThePatternLengthCutAfterAddingTwoHundredths)
{
    struct Row {
        double length;
        int32_t steps;
    };
    // Two hundredths are added before the cut, so 15.99 becomes 16.01 and gives 16 steps, while
    // 15.97 becomes 15.99 and gives 15.
    for (const Row& row : {Row{15.99, 16}, Row{15.97, 15}, Row{2.0, 2}, Row{31.99, 32}, Row{16.0, 16}}) {
        SCOPED_TRACE(row.length);
        setParameter(CPatternArpDisplay::kParamPatternLength, row.length);
        EXPECT_EQ(display->getStepCount(), row.steps);
        // The grid and step fields are read directly below, so they have to be computed again for
        // the length just set.
        display->computeLayout();
        const CRect& grid = display->gridRect;
        EXPECT_NEAR(display->stepWidth * row.steps + (row.steps - 1), grid.right - grid.left, 1e-3)
            << "the steps and their one-pixel gaps fill the grid";
    }
}

// Each row checks two right edges measured from the left edge of the event's step: the body rounds
// the length up to whole steps, while the lane follows the exact length. Both are cut at the end
// of step 15.
TEST_F(ArpDisplayLayout, AnEventsBodyTakesWholeStepsAndItsLaneItsOwnLengthCutAtTheLastStep)
{
    setParameter(CPatternArpDisplay::kParamPatternLength, 16);
    display->computeLayout();
    const double left = display->gridRect.left;
    const double w = display->stepWidth, pitch = display->stepPitch;
    struct Row {
        const char* name;
        float ppq, length;
        double bodyRight, laneRight;  // from the step's left edge
    };
    // Each gap crossed adds one pixel. A length of 2.5 covers three steps, so the body is 3 widths
    // and 2 gaps and the lane 2.5 widths and the same 2 gaps. From step 14 only steps 14 and 15
    // are left, so a length of 4 ends after 2 widths and 1 gap.
    const Row rows[] = {
        {"a quarter step: a full body, a quarter lane", 4, 0.25f, w, w * 0.25},
        {"one step", 4, 1.0f, w, w},
        {"two and a half steps: three bodies, two gaps", 4, 2.5f, 3 * w + 2, 2.5 * w + 2},
        {"longer than the rest: cut at the last step", 14, 4.0f, 2 * w + 1, 2 * w + 1},
        {"a fractional start lies on its whole step", 6.99f, 1.0f, w, w},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArpPatternEvent* event = add({row.ppq, row.length, 3, 0, 0.5f});
        // The start takes the same two hundredths as the step count: 6.99 becomes 7.01 and lies on
        // step 7, not on step 6.
        const double stepLeft = left + int(row.ppq + 0.02f) * pitch;
        const CRect body = rects(event, kBody), lane = rects(event, kLane);
        EXPECT_NEAR(body.left, stepLeft, 1e-3);
        EXPECT_NEAR(body.right - stepLeft, row.bodyRight, 1e-3);
        EXPECT_NEAR(lane.left, body.left, 1e-9);
        EXPECT_NEAR(lane.right - stepLeft, row.laneRight, 1e-3);
        EXPECT_NEAR(lane.top, body.top + 0.5 * body.getHeight(), 1e-3) << "velocity 0.5: half the lane";
        EXPECT_NEAR(rects(event, kNoteBox).right, lane.right - 1, 1e-9);
        // The value box hangs below the grid, one pixel under it and 17 pixels high. The column
        // goes further, down to the bottom of the view.
        const CRect value = rects(event, kValueBox), column = rects(event, kColumn);
        EXPECT_EQ(value.top, display->gridRect.bottom + 1);
        EXPECT_EQ(value.bottom, display->gridRect.bottom + 18);
        EXPECT_EQ(column.bottom, display->getViewSize().bottom);
        // Four of the five rows put their event on step 4, so the list is emptied before the next
        // one is added.
        sequence().clearEvents(0);
    }
}

// Every expected top is worked out from one reference box, offset 0 in octave 0, which lies two
// row pitches below the grid's top in the five-row layout.
TEST_F(ArpDisplayLayout, ANoteBoxRisesAnEleventhOfARowPerSemitoneFromItsOctaveRow)
{
    display->computeLayout();
    const double rowHeight = display->rowHeight, rowPitch = display->rowPitch;
    const double gridTop = display->gridRect.top;
    ArpPatternEvent* zero = add({0, 1, 0, 0});
    const CRect box0 = rects(zero, kNoteBox);
    EXPECT_NEAR(box0.top, gridTop + 2 * rowPitch, 1e-4) << "offset 0 of octave 0 lies on the middle row";
    EXPECT_NEAR(box0.getHeight(), rowHeight - 2, 1e-4);
    struct Row {
        int32_t note, octave;
        double rowsBelowTheMiddleRowTop;  // in row pitches, then semitone elevenths of a row height
        double elevenths;
    };
    // Offset -5 in octave 1 is one row pitch up for the octave and then 5/11 of a row height down
    // for the offset. Octaves count in pitches, which include the gap between rows, semitones in
    // row heights, which do not.
    const Row rows[] = {{-5, 0, 0, -5}, {5, 0, 0, 5}, {11, 0, 0, 11}, {0, 2, -2, 0}, {0, -2, 2, 0}, {-5, 1, -1, -5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.note << " in octave " << row.octave);
        ArpPatternEvent* event = add({4, 1, row.note, row.octave});
        // y grows downwards, so a positive offset is subtracted and the box rises.
        const double expected = box0.top + row.rowsBelowTheMiddleRowTop * rowPitch - row.elevenths / 11.0 * rowHeight;
        EXPECT_NEAR(rects(event, kNoteBox).top, expected, 1e-3);
        // Only this row's event goes, so the reference event on step 0 stays in the list. It is
        // taken out of the list before it is destroyed, so the list never holds a destroyed event.
        sequence().removeEvent(0, event);
        event->destroy(true);
    }
    // Offset 11 starts one pixel below the row above.
    ArpPatternEvent* eleven = add({4, 1, 11, 0});
    // Eleven elevenths are one whole row height: 2 pitches less one height leaves 1 pitch and the
    // one-pixel gap.
    EXPECT_NEAR(rects(eleven, kNoteBox).top, gridTop + rowPitch + 1, 1e-3);
}

TEST_F(ArpDisplayLayout, WithoutAnEventTheRectanglesAreThoseOfAFullStepAtZero)
{
    // The event that the null case must equal: position 0, one step long, offset 0, octave 0 and
    // full velocity, so that its lane fills the body. The comparison is exact, without a
    // tolerance.
    ArpPatternEvent* one = add({0, 1, 0, 0, 1.0f});
    for (int which : {kBody, kNoteBox, kLane, kValueBox, kColumn, kChordBox}) {
        SCOPED_TRACE(which);
        const CRect expected = rects(one, which), none = rects(nullptr, which);
        EXPECT_EQ(none.left, expected.left);
        EXPECT_EQ(none.top, expected.top);
        EXPECT_EQ(none.right, expected.right);
        EXPECT_EQ(none.bottom, expected.bottom);
    }
}

// Seven rows put octave 0 on row 3, so octave 3 lies on row 0 and octave -3 on row 6, six pitches
// lower. The two events at those ends check the whole range.
TEST_F(ArpDisplayLayout, ChordModeHasSevenRowsAndTheChordBoxUnderThem)
{
    EXPECT_EQ(display->getRowCount(), 5);
    Merra::CScrollViewScrollbar* bar = display->scrollView->getHorizontalScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getDrawer(), Merra::getBrowserScrollBarDrawer()) << "the lists' and browsers' scroll bar look";
    EXPECT_EQ(display->scrollView->getViewSize().getWidth(), Merra::getSkinFile()->getRect("center.arp.display.pos").getWidth());
    chordMode(true);
    EXPECT_EQ(display->getMode(), 7);
    EXPECT_EQ(display->getRowCount(), 7);
    EXPECT_EQ(display->getZeroRow(), 3);
    ArpPatternEvent* top = add({0, 1, 0, 3});
    ArpPatternEvent* bottom = add({1, 1, 0, -3});
    display->computeLayout();
    // The room above the rows is the row pitch cut to whole pixels, so the cut has to be repeated
    // here for the exact comparison with the body's top.
    const double c = int(display->rowPitch);
    const CRect body = rects(top, kBody);
    EXPECT_NEAR(body.top, display->gridRect.top + c, 1e-9) << "a row of room above the rows";
    EXPECT_NEAR(rects(top, kNoteBox).top, body.top, 1e-3) << "octave 3 on the top row";
    EXPECT_NEAR(rects(bottom, kNoteBox).top, body.top + 6 * display->rowPitch, 1e-3) << "octave -3 on the bottom";
    const CRect chord = rects(top, kChordBox);
    EXPECT_NEAR(chord.top, body.bottom + 1 + display->rowHeight, 1e-4);
    EXPECT_EQ(chord.bottom, display->gridRect.bottom);
    EXPECT_GT(chord.getHeight(), 10) << "room for the chord's name";

    // Leaving chord mode has to give the five rows back.
    chordMode(false);
    EXPECT_EQ(display->getRowCount(), 5);
}

// The layout is wide only if three things hold together: the setting is exactly "true", chords are
// shown and there are more than 16 steps. Each narrow row breaks just one of them.
TEST_F(ArpDisplayLayout, OnlyTheExactTrueWidensTheChordLayoutOfMoreThanSixteenSteps)
{
    arpdisplaytest::ChordArpScrollViewValue setting;
    const double visible = display->scrollView->getViewSize().getWidth();
    struct Row {
        const char* value;
        bool chords;
        int32_t steps;
        bool wide;
    };
    // Another case or a trailing space counts as not set. The pairs with 16 and 17 steps fix the
    // limit: 16 still fits the visible width, 17 is the first count that scrolls.
    const Row rows[] = {
        {"true", true, 24, true},    {"TRUE", true, 24, false},   {"true ", true, 24, false},
        {"false", true, 24, false},  {"true", true, 16, false},   {"true", false, 24, false},
        {"true", true, 17, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << '"' << row.value << "\" chords " << row.chords << " steps " << row.steps);
        setting.set(row.value);
        chordMode(row.chords);
        setParameter(CPatternArpDisplay::kParamPatternLength, row.steps);
        // Setting, mode and length are all in place before the display is told, so the layout
        // checked below belongs to this row.
        display->notify(nullptr, Notify::ConfigChanged);
        EXPECT_EQ(display->isWideLayout(), row.wide);
        // The bar shows only when there is something to scroll to.
        EXPECT_EQ(display->scrollView->getHorizontalScrollbar()->isVisible(), row.wide);
        const double width = display->getViewSize().getWidth();
        if (row.wide) {
            // With a visible width of 825, for example, (825 - 25) / 16 is 50 and one more makes
            // 51 pixels a step, so 24 steps give 10 + 24 * 51 = 1234.
            EXPECT_DOUBLE_EQ(width, 10 + row.steps * (int((visible - 25) / 16) + 1));
            EXPECT_GT(width, visible);
            EXPECT_EQ(display->scrollView->getContainerSize().getWidth(), width);
            // Sixteen steps fill the visible width.
            display->computeLayout();
            // In the same example 16 steps of 51 take 816 pixels, which is 825 - 25 + 16. Where
            // the division leaves a remainder, the cut loses up to almost 16 pixels, which the
            // tolerance of 17 takes in.
            EXPECT_NEAR(16 * display->stepPitch, visible - 25 + 16, 17);
        } else {
            EXPECT_DOUBLE_EQ(width, visible);
        }
    }
}

// The sender decides: the message goes through the frame both times, and only the one naming the
// display itself is answered with 1.
TEST_F(ArpDisplayLayout, OnlyTheDisplaysOwnClearSelectionEmptiesItsSelection)
{
    ArpPatternEvent* a = add({0, 1, 0, 0});
    ArpPatternEvent* b = add({2, 1, 4, 0});
    // The selection holds the display's own copies, so the list's event is first turned into the
    // copy shown for it.
    display->addToSelection(shown(a));
    display->addToSelection(shown(b));
    display->addToSelection(shown(a));
    ASSERT_EQ(display->getSelection().size(), 2u) << "selected once";
    EXPECT_EQ(frame->notify(panel, Merra::kMsgArpClearSelection), 0) << "from another sender: not answered";
    EXPECT_EQ(display->getSelection().size(), 2u);
    // The strip names the display in the sender's place; the frame hands it down the tree.
    EXPECT_EQ(frame->notify(display, Merra::kMsgArpClearSelection), 1);
    EXPECT_TRUE(display->getSelection().empty());
}

TEST_F(ArpDisplayLayout, TheRefreshRemembersTheLastEventOfEachStep)
{
    // Both events start on step 3, as 3.3 is cut to 3, so they compete for one memory. The later
    // one in the sorted order is kept: 5 + 12 = 17 sorts after 7 - 12 = -5, although the event at
    // 3.3 starts later.
    add({3, 1, 5, 1, 0.4f, "min7"});
    add({3.3f, 2, 7, -1, 0.9f, "maj"});
    add({40, 1, 1, 0});  // beyond the steps: kept at the last memory
    display->refresh();
    const Merra::ArpStepMemory& three = display->stepMemory[3];
    EXPECT_TRUE(three.valid);
    // Sorted by note then position: the note 7 - 12 event comes first, the note 17 one last.
    EXPECT_EQ(three.arp_note, 5);
    EXPECT_EQ(three.arp_octave, 1);
    EXPECT_FLOAT_EQ(three.velocity, 0.4f);
    EXPECT_STREQ(three.chord, "min7");
    EXPECT_TRUE(display->stepMemory[31].valid);
    // The event at 3.3 is two steps long and reaches over step 4, but it is remembered only for
    // the step it starts on.
    EXPECT_FALSE(display->stepMemory[4].valid);
}

}  // namespace arpdisplaylayouttest
