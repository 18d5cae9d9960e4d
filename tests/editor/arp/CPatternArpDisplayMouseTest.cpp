// The pattern display's mouse editing through the fake window system: each row presses, drags and
// releases at window points over the factory skin's display, then checks the events, the
// selection and the undo steps the presses left; undoing them gives the lists back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <algorithm>
#include <vector>

#include "ArpDisplayFixtures.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CUndoManager.h"

namespace arpdisplaymousetest {

using arpdisplaytest::ArpDisplayInWindow;
using arpdisplaytest::EventSpec;
using arpdisplaytest::kColumn;
using arpdisplaytest::kNoteBox;
using arpdisplaytest::kValueBox;
using Merra::CPoint;
using Merra::CRect;
using Input = gui::RawInput;

// What one event holds that the editing changes.
using EventState = std::tuple<float, float, int32_t, int32_t, int32_t, float, float>;

// The helpers turn steps, octaves and lane values into display points and send them as raw window
// input, so a press takes the same way through the frame as a real one. Results are read from the
// pattern's list, not from the display's copies.
class ArpDisplayMouse : public ArpDisplayInWindow {
public:
    // A point of the display (its parent's coordinates) in the window.
    CPoint toWindow(CPoint local) const
    {
        display->localToFrame(local);
        return local;
    }
    void send(Input::Type type, CPoint local, uint32_t state, uint32_t button)
    {
        // Window input has whole pixels, so the point is rounded only after the change to frame
        // coordinates. A lane value can therefore come out slightly off the one asked for.
        const CPoint at = toWindow(local);
        window.send(type, int(std::lround(at.x)), int(std::lround(at.y)), state, button);
    }
    // Buttons 1 left, 2 middle, 3 right; mods are X modifier masks.
    void press(CPoint at, uint32_t button, uint32_t mods = 0) { send(Input::kButtonPress, at, mods, button); }
    // As in X, the state holds the buttons that were down before the event: a press leaves its own
    // button out, a motion and a release include it. A motion names no button, hence the 0.
    void drag(CPoint at, uint32_t button, uint32_t mods = 0) { send(Input::kMotion, at, mods | heldMask(button), 0); }
    void release(CPoint at, uint32_t button, uint32_t mods = 0)
    {
        send(Input::kButtonRelease, at, mods | heldMask(button), button);
    }
    void click(CPoint at, uint32_t button, uint32_t mods = 0)
    {
        press(at, button, mods);
        release(at, button, mods);
    }
    static uint32_t heldMask(uint32_t button)
    {
        return button == 1 ? gui::kXButton1Mask : button == 2 ? gui::kXButton2Mask : gui::kXButton3Mask;
    }

    // The middle of a grid cell: step s, octave row r.
    CPoint cell(int32_t step, int32_t octave)
    {
        // The grid fields may still belong to an earlier mode or length, so they are brought up to
        // date before a point is taken from them.
        display->computeLayout();
        // With seven rows the rows start one whole-pixel row pitch below the grid's top. With five
        // they start at the top itself.
        const double c = display->getRowCount() == 7 ? double(int32_t(display->rowPitch)) : 0.0;
        // Rows count downwards from the highest octave: with five rows the zero row is 2, so
        // octave 1 is row 1 and octave -2 is row 4.
        const int32_t index = display->getZeroRow() - octave;
        return CPoint(std::floor(display->gridRect.left + step * display->stepPitch + display->stepWidth / 2),
                      std::floor(display->gridRect.top + c + index * display->rowPitch + display->rowHeight / 2));
    }
    // x of step s's middle, y of lane value v.
    CPoint laneAt(int32_t step, float value)
    {
        display->computeLayout();
        // Value 1 is the grid's top and value 0 lies a lane height lower. The octave passed to
        // cell does not matter, as only its x is used.
        return CPoint(cell(step, 0).x, display->gridRect.top + (1.0 - value) * display->laneHeight);
    }
    static CPoint middleOf(const CRect& r) { return CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2)); }

    // Finds the event that starts on the step, not one that merely reaches over it: an event at 6
    // with length 2 is found for 6 but not for 7. The result is the list's own event, so it must
    // go through shown() before it is compared with what the display holds. Null if no event
    // starts there.
    ArpPatternEvent* at(int32_t step)
    {
        for (ArpPatternEvent* e : sequence().getEvents(0))
            if (int32_t(e->ppq + 0.02f) == step)
                return e;
        return nullptr;
    }
    // The pattern as plain values, so that it can be compared after an undo has replaced the
    // events themselves. Sorting makes the comparison independent of the order in the list.
    std::vector<EventState> lists()
    {
        std::vector<EventState> out;
        for (const ArpPatternEvent* e : sequence().getEvents(0))
            out.emplace_back(e->ppq, e->length, e->arp_note, e->arp_octave, e->note, e->velocity, e->strum_amount);
        std::sort(out.begin(), out.end());
        return out;
    }
    // A fresh pattern of the events, seen by the display's refresh, with no undo history.
    void start(const std::vector<EventSpec>& specs, bool strum = false)
    {
        // The order counts: the list is emptied and the display told, so it lets go of the last
        // row's events, then the history is cleared so that steps() counts only what the row's
        // input records. The refresh comes last, as the display needs its copies of the new events
        // before a press can hit them.
        sequence().clearEvents(0);
        display->notify(nullptr, Notify::ARPChanged);
        engine.undo().clear();
        display->strumEditMode = strum;
        for (const EventSpec& spec : specs)
            add(spec);
        display->refresh();
    }
    int32_t steps() { return engine.undo().getStepCount(); }
    // Tells a hint never sent, "(none)", from an empty hint, which is what a release sends to
    // clear the line.
    std::string lastHint() const { return editor.hints.empty() ? "(none)" : editor.hints.back(); }
};

// One gesture on a fresh pattern. input sends the mouse events, check then looks at the result
// before anything is undone.
struct MouseRow {
    const char* name;
    std::vector<EventSpec> events;
    bool strum;
    std::function<void(ArpDisplayMouse&)> input;
    // Counts presses that opened a pattern edit, not changes made: the strum click on an empty
    // cell adds nothing and still leaves 1, two separate right-drags leave 2, and clicks that only
    // touch the selection leave 0.
    int32_t undoSteps;
    std::function<void(ArpDisplayMouse&)> check;
};

// The rows share one window and one display, so each has to leave no open edit and no kept event
// behind for the next.
TEST_F(ArpDisplayMouse, EachPressEditsThePatternAndRecordsOneStepThatUndoes)
{
    const std::vector<EventSpec> fiveLow = {{2, 1, 0, 0, 0.2f}, {3, 1, 0, 0, 0.2f}, {4, 1, 0, 0, 0.2f},
                                            {5, 1, 0, 0, 0.2f}, {6, 1, 0, 0, 0.2f}};
    const MouseRow rows[] = {
        {"a click on a column moves the event to the row, keeping the semitone",
         {{4, 1, 5, 0}},
         false,
         [](ArpDisplayMouse& t) { t.click(t.cell(4, -1), 1); },
         1,
         [](ArpDisplayMouse& t) {
             ArpPatternEvent* e = t.at(4);
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->arp_octave, -1);
             EXPECT_EQ(e->arp_note, 5);
             // note is the offset plus twelve per octave: 5 + 12 * -1 = -7.
             EXPECT_EQ(e->note, -7);
         }},
        {"one move from step 2 to step 6 at the lane's top interpolates the steps between",
         fiveLow,
         false,
         [](ArpDisplayMouse& t) {
             // The press lands in the column below the note box. Released on the spot it would
             // move the event to that row, as in the row before; dragged on, it draws velocities
             // instead.
             t.press(t.cell(2, -2), 1);
             // A single motion jumps over steps 3 to 5, so their values can only come from
             // interpolation, not from the pointer having been there.
             t.drag(t.laneAt(6, 1.0f), 1);
             t.release(t.laneAt(6, 1.0f), 1);
         },
         1,
         [](ArpDisplayMouse& t) {
             // The line runs from step 2's own 0.2 to 1.0 at the lane's top, a rise of 0.8 over
             // four steps, which is 0.2 a step.
             const float want[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
             for (int32_t s = 2; s <= 6; ++s)
                 EXPECT_NEAR(t.at(s)->velocity, want[s - 2], 1e-5) << "step " << s;
             EXPECT_EQ(t.at(2)->arp_octave, 0) << "a lane drag moves no event to another row";
         }},
        {"the same from step 6 to step 2",
         fiveLow,
         false,
         [](ArpDisplayMouse& t) {
             t.press(t.cell(6, -2), 1);
             t.drag(t.laneAt(2, 1.0f), 1);
             t.release(t.laneAt(2, 1.0f), 1);
         },
         1,
         [](ArpDisplayMouse& t) {
             // The line belongs to the steps and not to the direction of the drag: step 6 keeps
             // its 0.2 and step 2, where the drag ends, gets 1.0.
             const float want[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
             for (int32_t s = 2; s <= 6; ++s)
                 EXPECT_NEAR(t.at(s)->velocity, want[s - 2], 1e-5) << "step " << s;
         }},
        {"in strum mode a click on an empty cell adds nothing",
         {{0, 1, 0, 0}},
         true,
         [](ArpDisplayMouse& t) { t.click(t.cell(5, 1), 1); },
         1,
         [](ArpDisplayMouse& t) { EXPECT_EQ(t.sequence().getEvents(0).size(), 1u); }},
        {"a strum drag to the lane's top strums up",
         {{3, 1, 0, 0}},
         true,
         [](ArpDisplayMouse& t) {
             t.press(t.cell(3, -2), 1);
             t.drag(t.laneAt(3, 1.0f), 1);
             t.release(t.laneAt(3, 1.0f), 1);
         },
         1,
         [](ArpDisplayMouse& t) {
             // Upward strums are negative: the lane's top is -1. The hints in the hover test
             // follow the same sign.
             EXPECT_FLOAT_EQ(t.at(3)->strum_amount, -1.0f);
             EXPECT_EQ(t.at(3)->strum_dir, 1);
             EXPECT_FLOAT_EQ(t.at(3)->velocity, 1.0f);
         }},
        {"a left click on an empty cell adds a note in that row",
         {},
         false,
         [](ArpDisplayMouse& t) { t.click(t.cell(7, 1), 1); },
         1,
         [](ArpDisplayMouse& t) {
             ASSERT_EQ(t.sequence().getEvents(0).size(), 1u);
             const ArpPatternEvent* e = t.at(7);
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->arp_octave, 1);
             // Offset 0 in octave 1 is 0 + 12 * 1.
             EXPECT_EQ(e->note, 12);
             EXPECT_STREQ(e->chord, "maj");
         }},
        {"a paint drag adds a note at each step it reaches and stops at a longer event",
         {{6, 2, 0, 0}},
         false,
         [](ArpDisplayMouse& t) {
             t.press(t.cell(1, 0), 1);
             // The motion goes from step 1 straight to step 4. Unlike the velocity drag, painting
             // fills nothing in between, which is why three events are expected and not five.
             t.drag(t.cell(4, 1), 1);
             t.drag(t.cell(6, 1), 1);
             t.release(t.cell(6, 1), 1);
         },
         1,
         [](ArpDisplayMouse& t) {
             ASSERT_EQ(t.sequence().getEvents(0).size(), 3u) << "steps 1 and 4 and the long event";
             EXPECT_EQ(t.at(1)->arp_octave, 0);
             EXPECT_EQ(t.at(4)->arp_octave, 1);
             EXPECT_FLOAT_EQ(t.at(6)->length, 2.0f) << "the long event is left as it was";
             EXPECT_EQ(t.at(6)->arp_octave, 0);
         }},
        {"right-dragging deletes the events passed, then from an empty step restores them",
         {{1, 1, 3, 1, 0.5f}, {2, 1, 4, -1, 0.7f}, {3, 1, 5, 0, 0.9f}},
         false,
         [](ArpDisplayMouse& t) {
             // The row pressed does not matter: the event on step 1 is in octave 1 and is erased
             // from row -2. What the first step holds decides the whole drag, an event meaning
             // erase and an empty step restore.
             t.press(t.cell(1, -2), 3);
             t.drag(t.cell(2, -2), 3);
             t.drag(t.cell(3, -2), 3);
             t.release(t.cell(3, -2), 3);
             // Checked here in the middle, since the second drag brings the events back before
             // check runs.
             EXPECT_TRUE(t.sequence().getEvents(0).empty()) << "all three erased";
             t.press(t.cell(1, -2), 3);
             t.drag(t.cell(2, -2), 3);
             t.drag(t.cell(3, -2), 3);
             t.release(t.cell(3, -2), 3);
         },
         2,
         [](ArpDisplayMouse& t) {
             ASSERT_EQ(t.sequence().getEvents(0).size(), 3u);
             EXPECT_EQ(t.at(1)->arp_octave, 1);
             EXPECT_EQ(t.at(1)->arp_note, 3);
             EXPECT_FLOAT_EQ(t.at(2)->velocity, 0.7f);
             // Each event returns with its own values and not with defaults: offset 4 in octave -1
             // gives -8 again.
             EXPECT_EQ(t.at(2)->note, 4 - 12);
             EXPECT_EQ(t.at(3)->arp_note, 5);
         }},
        {"a length drag stops at the next event's start",
         {{2, 1, 0, 0}, {5, 1, 0, 0}},
         false,
         [](ArpDisplayMouse& t) {
             const CPoint from = middleOf(t.rects(t.at(2), kNoteBox));
             t.press(from, 1);
             // Six steps to the right would make the length 1 + 6 = 7, but the next event starts
             // at 5, so it stops at 5 - 2 = 3.
             t.drag(CPoint(from.x + 6 * t.display->stepPitch, from.y), 1);
             t.release(CPoint(from.x + 6 * t.display->stepPitch, from.y), 1);
         },
         1,
         [](ArpDisplayMouse& t) {
             EXPECT_FLOAT_EQ(t.at(2)->length, 3.0f);
             EXPECT_EQ(t.at(2)->arp_octave, 0);
         }},
        {"a length drag to the left stops at a quarter step",
         {{2, 1, 0, 0}},
         false,
         [](ArpDisplayMouse& t) {
             const CPoint from = middleOf(t.rects(t.at(2), kNoteBox));
             t.press(from, 1);
             // Three steps to the left would give 1 - 3 = -2, so the lower limit of 0.25 applies.
             t.drag(CPoint(from.x - 3 * t.display->stepPitch, from.y), 1);
             t.release(CPoint(from.x - 3 * t.display->stepPitch, from.y), 1);
         },
         1,
         [](ArpDisplayMouse& t) { EXPECT_FLOAT_EQ(t.at(2)->length, 0.25f); }},
        {"middle click on a note box resets length and offset",
         {{3, 3, 7, 1, 0.3f}},
         false,
         [](ArpDisplayMouse& t) { t.click(middleOf(t.rects(t.at(3), kNoteBox)), 2); },
         1,
         [](ArpDisplayMouse& t) {
             // The middle button resets by the part hit. The note box gives length 1 and offset 0
             // and leaves octave and velocity alone, so the note becomes 0 + 12 * 1 = 12.
             EXPECT_FLOAT_EQ(t.at(3)->length, 1.0f);
             EXPECT_EQ(t.at(3)->arp_note, 0);
             EXPECT_EQ(t.at(3)->note, 12);
             EXPECT_FLOAT_EQ(t.at(3)->velocity, 0.3f);
         }},
        {"middle click on a value box resets the offset",
         {{3, 3, 7, 1, 0.3f}},
         false,
         [](ArpDisplayMouse& t) { t.click(middleOf(t.rects(t.at(3), kValueBox)), 2); },
         1,
         [](ArpDisplayMouse& t) {
             // The value box touches only the offset, so the length stays at 3.
             EXPECT_FLOAT_EQ(t.at(3)->length, 3.0f);
             EXPECT_EQ(t.at(3)->arp_note, 0);
         }},
        {"middle click elsewhere in the column resets the velocity",
         {{3, 1, 7, 1, 0.3f}},
         false,
         [](ArpDisplayMouse& t) { t.click(t.cell(3, -2), 2); },
         1,
         [](ArpDisplayMouse& t) {
             // Outside both boxes only the velocity goes back to 1, and the offset of 7 stays.
             EXPECT_FLOAT_EQ(t.at(3)->velocity, 1.0f);
             EXPECT_EQ(t.at(3)->arp_note, 7);
         }},
        {"control-right-click on a selected event's value box deselects it",
         {{1, 1, 0, 0}, {2, 1, 0, 0}},
         false,
         [](ArpDisplayMouse& t) {
             t.display->addToSelection(t.shown(t.at(1)));
             t.display->addToSelection(t.shown(t.at(2)));
             // With control held, the right button changes the selection where a plain right press
             // would erase the event.
             t.click(middleOf(t.rects(t.at(2), kValueBox)), 3, gui::kXControlMask);
         },
         0,
         [](ArpDisplayMouse& t) {
             ASSERT_EQ(t.display->getSelection().size(), 1u);
             EXPECT_EQ(t.display->getSelection()[0].event, t.shown(t.at(1)));
             EXPECT_EQ(t.sequence().getEvents(0).size(), 2u) << "nothing deleted";
         }},
        {"a click on the grid with a selection only empties the selection",
         {{1, 1, 0, 0}, {2, 1, 0, 0}},
         false,
         [](ArpDisplayMouse& t) {
             t.display->addToSelection(t.shown(t.at(1)));
             // Without a selection this same click would move the event on step 2 to octave -2.
             // With one, the click is used up by emptying it.
             t.click(t.cell(2, -2), 1);
         },
         0,
         [](ArpDisplayMouse& t) {
             EXPECT_TRUE(t.display->getSelection().empty());
             EXPECT_EQ(t.at(2)->arp_octave, 0) << "the click moved nothing";
         }},
        {"a left click off the grid and the boxes records nothing",
         {{1, 1, 0, 0}},
         false,
         [](ArpDisplayMouse& t) {
             const CRect view = t.display->getViewSize();
             // Two pixels inside the view's corner is still on the display but outside the grid,
             // so the press reaches it and opens no edit.
             t.click(CPoint(view.left + 2, view.top + 2), 1);
         },
         0,
         [](ArpDisplayMouse& t) { EXPECT_EQ(t.sequence().getEvents(0).size(), 1u); }},
        {"a shift rubber band selects what it touches and deselects what was selected",
         {{1, 1, 0, 0}, {2, 1, 0, 0}, {5, 1, 0, 0}},
         false,
         [](ArpDisplayMouse& t) {
             t.display->addToSelection(t.shown(t.at(2)));
             // The band runs from octave 2 to octave 1 and stays above the note boxes in octave 0,
             // so touching an event does not need its note box. It crosses steps 1 and 2: the
             // first was not selected and becomes so, the second was and is dropped, and step 5 is
             // out of reach.
             t.press(t.cell(1, 2), 1, gui::kXShiftMask);
             t.drag(t.cell(2, 1), 1, gui::kXShiftMask);
             t.release(t.cell(2, 1), 1, gui::kXShiftMask);
         },
         0,
         [](ArpDisplayMouse& t) {
             ASSERT_EQ(t.display->getSelection().size(), 1u);
             EXPECT_EQ(t.display->getSelection()[0].event, t.shown(t.at(1)));
             EXPECT_FALSE(t.display->rubberBandActive);
         }},
    };
    for (const MouseRow& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.events, row.strum);
        // Taken after start() and before the input, this is the state that the undo must give
        // back.
        const std::vector<EventState> before = lists();
        row.input(*this);
        EXPECT_EQ(steps(), row.undoSteps);
        // Has to run before the undo below, which takes away what it looks at.
        row.check(*this);
        for (int32_t i = 0; i < steps(); ++i) {
            const char* name = nullptr;
            engine.undo().getStepName(i, &name);
            EXPECT_STREQ(name, "Arp. pattern edit");
        }
        if (row.undoSteps > 0) {
            // Step 0 lies before the first recorded edit, so a row with two steps has both undone
            // at once.
            engine.undo().undoToStep(0);
            // The undo is called on the engine directly, so the display is told here that the
            // lists have changed.
            display->notify(nullptr, Notify::ARPChanged);
            EXPECT_EQ(lists(), before) << "undo gives the lists back";
        }
        // The snapshot exists only while a press is being edited, so none may be left after the
        // release.
        EXPECT_EQ(display->undoSnapshot, nullptr);
        // Selection rows leave copies selected. They are dropped before the next start() replaces
        // the events they belong to.
        display->dropKeptEvents();
    }
    display->strumEditMode = false;
}

TEST_F(ArpDisplayMouse, ANoteDragOfThreeRowsLowersTheOffsetWrapsAtMinusTwelveAndStopsAtTheBottom)
{
    display->computeLayout();
    // Three row pitches, each a row height and its one-pixel gap.
    const double rows = 3 * (display->rowHeight + 1);
    const int32_t n = int32_t(std::lround(rows * 0.72 / display->rowHeight));
    // The expected values below are written for a drag of two semitones, so a skin whose rows give
    // another number stops here instead of failing in every row.
    ASSERT_EQ(n, 2) << "this skin's rows lower by two semitones";
    struct Row {
        int32_t note, octave;
        int32_t wantNote, wantOctave;
    };
    // -10 - 2 = -12 wraps to offset 0 one octave lower, and -11 - 2 = -13 wraps to -1, from octave
    // 1 to 0. In these cases the note itself falls by exactly two, for example from 1 to -1 in the
    // third. Octave -2 is the lowest of the five rows, so offset 0 there does not move at all.
    for (const Row& row : {Row{0, 0, -2, 0}, Row{-10, 0, 0, -1}, Row{-11, 1, -1, 0}, Row{0, -2, 0, -2}}) {
        SCOPED_TRACE(testing::Message() << row.note << " in octave " << row.octave);
        start({{3, 1, row.note, row.octave}});
        const CPoint from = middleOf(rects(at(3), kValueBox));
        press(from, 1);
        drag(CPoint(from.x, from.y + rows), 1);
        release(CPoint(from.x, from.y + rows), 1);
        EXPECT_EQ(at(3)->arp_note, row.wantNote);
        EXPECT_EQ(at(3)->arp_octave, row.wantOctave);
        EXPECT_EQ(at(3)->note, row.wantNote + 12 * row.wantOctave);
        EXPECT_EQ(steps(), 1);
    }
}

TEST_F(ArpDisplayMouse, HoverShowsTheStrumHintAndTheCursorsFollowTheDrag)
{
    start({{2, 1, 0, 0}}, true);
    // Changes the event in the list without a notification. The motion that follows has to show
    // the new amount all the same.
    sequence().changeEvent(at(2), [](ArpPatternEvent& e) { e.strum_amount = 0.5f; });
    send(Input::kMotion, cell(2, -2), 0, 0);
    EXPECT_EQ(display->hoveredEvent, shown(at(2)));
    EXPECT_EQ(display->hoverPart, Merra::kArpPartLane);
    EXPECT_EQ(lastHint(), "Strum Down: 50");
    sequence().changeEvent(at(2), [](ArpPatternEvent& e) { e.strum_amount = -0.25f; });
    // Moves to another row of the same step, so the pointer really moves while the same event
    // stays hovered. The sign picks the word and the hint shows the amount as a percentage without
    // it: -0.25 reads as Up, 25.
    send(Input::kMotion, cell(2, -1), 0, 0);
    EXPECT_EQ(lastHint(), "Strum Up: 25");

    const CPoint box = middleOf(rects(at(2), kNoteBox));
    press(box, 1);
    drag(CPoint(box.x + 10, box.y), 1);
    EXPECT_EQ(window.native->cursor(), 2) << "a length drag in strum mode";
    release(CPoint(box.x + 10, box.y), 1);
    // The mode is switched between two drags, with no button held, so the second drag runs wholly
    // outside strum mode.
    display->strumEditMode = false;
    press(box, 1);
    drag(CPoint(box.x + 12, box.y), 1);
    EXPECT_EQ(window.native->cursor(), 4);
    release(CPoint(box.x + 12, box.y), 1);
    EXPECT_EQ(lastHint(), "") << "a release clears the hint";
    // Step 5 is empty and strum mode is off, so this press paints instead of dragging a length.
    press(cell(5, 0), 1);
    drag(cell(6, 0), 1);
    EXPECT_EQ(window.native->cursor(), 0) << "painting";
    release(cell(6, 0), 1);
}

TEST_F(ArpDisplayMouse, AnAltDragDrawsAVelocityLineEitherWay)
{
    for (const bool leftToRight : {true, false}) {
        SCOPED_TRACE(leftToRight);
        start({{1, 1, 0, 0, 0.5f}, {2, 1, 0, 0, 0.5f}, {3, 1, 0, 0, 0.5f}, {4, 1, 0, 0, 0.5f}, {5, 1, 0, 0, 0.5f}});
        const int32_t from = leftToRight ? 1 : 5, to = leftToRight ? 5 : 1;
        // Alt is Mod1 in X. The press is made near the bottom of the lane, at 0.05, and sets the
        // first step's velocity too, unlike the plain lane drag, where the first event kept its
        // own.
        press(laneAt(from, 0.0f + 0.05f), 1, gui::kXMod1Mask);
        drag(laneAt(to, 1.0f), 1, gui::kXMod1Mask);
        release(laneAt(to, 1.0f), 1, gui::kXMod1Mask);
        for (int32_t s = 1; s <= 5; ++s) {
            // The share of the way from the pressed step to the released one, in either direction:
            // dragging from 5 to 1, step 4 gives (4 - 5) / (1 - 5) = 0.25.
            const float t = float(s - from) / float(to - from);
            // Read back instead of assuming 0.05, since the press was rounded to a whole pixel.
            // The check after the loop keeps it under 0.1.
            const float lowest = at(from)->velocity;
            EXPECT_NEAR(at(s)->velocity, lowest + t * (1.0f - lowest), 1e-4) << "step " << s;
        }
        EXPECT_LT(at(from)->velocity, 0.1f);
        EXPECT_FLOAT_EQ(at(to)->velocity, 1.0f);
        EXPECT_EQ(steps(), 1);
    }
}

}  // namespace arpdisplaymousetest
