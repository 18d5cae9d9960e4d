// The pattern display's pattern-wide commands: shift rotates by one event and every event moves
// once, transpose keeps to the five or seven octave rows, the arrow keys do what the buttons do,
// and the chord menu's entries name the chords new events get.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "ArpDisplayFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CUndoManager.h"

namespace arpdisplaycommandstest {

using arpdisplaytest::ArpDisplayInWindow;
using arpdisplaytest::EventSpec;
using arpdisplaytest::kChordBox;
using Merra::CPatternArpDisplay;
using Merra::CPoint;
using Merra::CRect;

// Position, length, note, octave of one event, in list order.
using Placed = std::tuple<float, float, int32_t, int32_t>;

// Each helper works on pattern slot 0 of the sequence itself, so a test reads what a command did
// to the stored events and not what the display draws. Input is either a direct call on the
// display or a scripted event that travels through the window, and the outcome is compared as a
// sorted list of positions.
class ArpDisplayCommands : public ArpDisplayInWindow {
public:
    // Replaces the whole pattern. The clearing goes straight to the sequence, so the display is
    // notified before the new events are added, and refreshed once they are all in. Fetch event
    // pointers again after this call, as the tests do.
    void start(const std::vector<EventSpec>& specs)
    {
        sequence().clearEvents(0);
        display->notify(nullptr, Notify::ARPChanged);
        for (const EventSpec& spec : specs)
            add(spec);
        display->refresh();
    }
    // Tuples compare position first, then length, note and octave. Sorting makes the result
    // independent of the order in which a command leaves the events: two notes on step 15 come out
    // with note 0 before note 7.
    std::vector<Placed> placed()
    {
        std::vector<Placed> out;
        for (const ArpPatternEvent* e : sequence().getEvents(0))
            out.emplace_back(e->ppq, e->length, e->arp_note, e->arp_octave);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Finds the first event by its note alone, ignoring the octave, and gives nullptr when there
    // is none. Give the wanted event a note no other has. The result belongs to the sequence, so
    // it goes through shown() before it is handed to the display's selection.
    ArpPatternEvent* withNote(int32_t arpNote)
    {
        for (ArpPatternEvent* e : sequence().getEvents(0))
            if (e->arp_note == arpNote)
                return e;
        return nullptr;
    }
    // A key through the display's window: X keysym pressed and released.
    void key(uint32_t keysym)
    {
        // The press is pumped through before the release is scripted, so the display has dealt
        // with the one when the other arrives.
        for (const auto type : {gui::RawInput::kKeyPress, gui::RawInput::kKeyRelease}) {
            gui::RawInput input;
            input.type = type;
            input.keysym = keysym;
            // Moves the window's shared clock on by 50 ms and stamps the input with the new time,
            // so press and release never carry the same time.
            input.timeMs = window.time += 50;
            window.fake->script(window.native->handle(), input);
            window.fake->pump();
        }
    }
    // Takes the point by value because localToFrame converts it in place; the caller's point stays
    // in display coordinates.
    CPoint toWindow(CPoint local) const
    {
        display->localToFrame(local);
        return local;
    }
    void clickWindow(CPoint local)
    {
        const CPoint at = toWindow(local);
        // Window events carry whole pixels. The sum of a local point and the display's place in
        // the frame may still be fractional, so it is rounded only here, after the conversion.
        const int x = int(std::lround(at.x)), y = int(std::lround(at.y));
        window.send(gui::RawInput::kButtonPress, x, y, 0, 1);
        // X reports the button state as it was just before the event, so the release still carries
        // button 1 in its mask while the press carries none.
        window.send(gui::RawInput::kButtonRelease, x, y, gui::kXButton1Mask, 1);
    }
};

// The distance of a shift comes from the pattern and is not a fixed step. Going right it is the
// length of the last event, so the same command moves by two, one or three steps below.
TEST_F(ArpDisplayCommands, ShiftRotatesByOneEventAndEveryEventMovesOnce)
{
    setParameter(CPatternArpDisplay::kParamPatternLength, 16);
    // Right by the last event's two steps: it wraps to the first step.
    start({{0, 1, 0, 0}, {3, 1, 1, 0}, {5.5f, 1, 2, 0}, {14, 2, 3, 0}});
    // The last event is 2 long, so 14 goes to 16 and wraps to 0, 0 goes to 2 and 3 to 5. The event
    // at 5.5 would reach 7.5 and is placed at 8.
    display->shiftPattern(1);
    EXPECT_EQ(placed(), (std::vector<Placed>{{0, 2, 3, 0}, {2, 1, 0, 0}, {5, 1, 1, 0}, {8, 1, 2, 0}}))
        << "the fractional event lands on the whole step after the one it started on";

    // Lengths 1, 2 and 3 and two notes at step 0: left, then right, is where they were.
    const std::vector<EventSpec> mixed = {{0, 1, 0, 0}, {0, 1, 7, 0}, {1, 2, 3, 0}, {4, 3, 5, 0}};
    start(mixed);
    const std::vector<Placed> original = placed();
    // The pattern moves left by one step: 1 goes to 0, 4 to 3, and both notes at 0 wrap to 15.
    // They are now last and 1 long, which is why the next shift to the right undoes this one
    // exactly.
    display->shiftPattern(-1);
    EXPECT_EQ(placed(), (std::vector<Placed>{{0, 2, 3, 0}, {3, 3, 5, 0}, {15, 1, 0, 0}, {15, 1, 7, 0}}))
        << "both notes of step 0 moved";
    display->shiftPattern(1);
    EXPECT_EQ(placed(), original);
    // Right goes by the last event's three steps.
    display->shiftPattern(1);
    // The event at 4 ends at 7, well before the pattern's end at 16, yet the distance is still its
    // length of 3 and not the room left after it.
    EXPECT_EQ(placed(), (std::vector<Placed>{{3, 1, 0, 0}, {3, 1, 7, 0}, {4, 2, 3, 0}, {7, 3, 5, 0}}));
    EXPECT_EQ(engine.undo().getStepCount(), 0) << "shifts record no undo step";
}

TEST_F(ArpDisplayCommands, ShiftWithASelectionRotatesOnlyTheLastRubberBandsSteps)
{
    setParameter(CPatternArpDisplay::kParamPatternLength, 16);
    start({{1, 1, 0, 0}, {3, 1, 1, 0}, {5, 1, 2, 0}, {8, 1, 3, 0}});
    // gridRect and stepPitch are read directly below, so the layout has to be worked out for the
    // new pattern first.
    display->computeLayout();
    const double left = display->gridRect.left, pitch = display->stepPitch;
    // The band is set as if dragged from right to left, from the middle of step 5 to the middle of
    // step 2, so the command has to order the two ends itself.
    display->rubberBandStart = CPoint(left + 5.5 * pitch, 20);
    display->rubberBandEnd = CPoint(left + 2.5 * pitch, 40);
    // Only the event at 3 is selected, yet the one at 5 moves as well: a selection switches the
    // command to the band's steps, and the band decides which events turn.
    display->addToSelection(shown(withNote(1)));
    // Steps 2 to 5: right by the event at 5, which wraps to 2.
    display->shiftPattern(1);
    // Inside steps 2 to 5 the last event is 1 long: 5 would go to 6 and wraps to 2, 3 goes to 4.
    // The events at 1 and 8 lie outside the band and stay.
    EXPECT_EQ(placed(), (std::vector<Placed>{{1, 1, 0, 0}, {2, 1, 2, 0}, {4, 1, 1, 0}, {8, 1, 3, 0}}));
    display->shiftPattern(-1);
    EXPECT_EQ(placed(), (std::vector<Placed>{{1, 1, 0, 0}, {3, 1, 1, 0}, {5, 1, 2, 0}, {8, 1, 3, 0}}));
}

TEST_F(ArpDisplayCommands, TransposeKeepsToTheRowsOfTheMode)
{
    struct Row {
        bool chord;
        int32_t note, octave, by;
        int32_t wantNote, wantOctave;
    };
    // Octaves end at 2 either way in normal mode and at 3 in chord mode. A note passing 11 or -11
    // starts again at 0 in the next octave. At the edge the modes differ: note 11 in octave 2
    // becomes 0 in octave 2, while in chord mode note 11 in octave 3 stays as it is.
    const Row rows[] = {
        {false, 0, -2, -1, -1, -2},  {false, -11, -2, -1, 0, -2}, {false, 11, 0, 1, 0, 1},
        {false, 11, 2, 1, 0, 2},     {false, 5, 1, 12, 5, 2},     {false, 5, 2, 12, 5, 2},
        {false, -3, -1, -12, -3, -2}, {true, 5, 2, 12, 5, 3},     {true, 5, 3, 12, 5, 3},
        {true, 11, 3, 1, 11, 3},     {true, -11, -3, -1, -11, -3}, {true, 11, 2, 1, 0, 3},
        {true, -11, -1, -1, 0, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.chord ? "chord " : "") << row.note << " in " << row.octave << " by "
                                        << row.by);
        // The mode comes before the pattern and the transposing, since it decides how many octave
        // rows there are.
        chordMode(row.chord);
        start({{0, 1, row.note, row.octave}});
        display->transposePattern(row.by);
        const ArpPatternEvent* e = sequence().getEvents(0).front();
        EXPECT_EQ(e->arp_note, row.wantNote);
        EXPECT_EQ(e->arp_octave, row.wantOctave);
        const int32_t limit = row.chord ? 36 : 24;
        // The combined note is limited separately from its two parts. Note -1 in octave -2 gives
        // -25 and is held at -24; in chord mode note 11 in octave 3 gives 47 and is held at 36.
        EXPECT_EQ(e->note, std::clamp(row.wantNote + 12 * row.wantOctave, -limit, limit));
    }
    chordMode(false);

    // Unselected: the first event starting at each step below the step count, no other.
    setParameter(CPatternArpDisplay::kParamPatternLength, 8);
    // Note 4 shares its start with the event before it and the event at 9 lies past the 8 steps,
    // so these two must stay while the events at 0 and 0.5 go up.
    start({{0, 1, 0, 0}, {0, 1, 4, 0}, {0.5f, 1, 6, 0}, {9, 1, 1, 0}});
    display->transposePattern(1);
    EXPECT_EQ(placed(), (std::vector<Placed>{{0, 1, 1, 0}, {0, 1, 4, 0}, {0.5f, 1, 7, 0}, {9, 1, 1, 0}}));
    // Selected: only the selection.
    display->addToSelection(shown(withNote(4)));
    // Note 4, passed over above as the second event on its step, moves now that it is selected.
    // Twelve down changes its octave from 0 to -1 and leaves the note alone.
    display->transposePattern(-12);
    EXPECT_EQ(placed(), (std::vector<Placed>{{0, 1, 1, 0}, {0, 1, 4, -1}, {0.5f, 1, 7, 0}, {9, 1, 1, 0}}));
    EXPECT_EQ(engine.undo().getStepCount(), 0) << "transposing records no undo step";
}

TEST_F(ArpDisplayCommands, TheArrowKeysDoWhatTheButtonsDo)
{
    setParameter(CPatternArpDisplay::kParamPatternLength, 16);
    const std::vector<EventSpec> pattern = {{0, 1, 0, 0}, {2, 2, 3, 1}, {7, 1, 11, 0}};
    struct Row {
        uint32_t keysym;
        std::function<void(CPatternArpDisplay&)> button;
    };
    const Row rows[] = {
        {0xff51, [](CPatternArpDisplay& d) { d.shiftPattern(-1); }},
        {0xff53, [](CPatternArpDisplay& d) { d.shiftPattern(1); }},
        {0xff52, [](CPatternArpDisplay& d) { d.transposePattern(1); }},
        {0xff54, [](CPatternArpDisplay& d) { d.transposePattern(-1); }},
    };
    // The keys are sent to the window and not to the display, so the display needs the frame's
    // focus to receive them.
    frame->setFocusView(display);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keysym);
        start(pattern);
        row.button(*display);
        const std::vector<Placed> byButton = placed();
        // The same pattern is set up again so that button and key start from equal states.
        start(pattern);
        const std::vector<Placed> original = placed();
        key(row.keysym);
        EXPECT_EQ(placed(), byButton);
        // Without this check a key and a button that both did nothing would pass as equal.
        EXPECT_NE(placed(), original);
    }
    // Not shown: the keys go past it.
    start(pattern);
    Merra::CKeyCode left;
    left.virtualKey = 11;
    // The parent is hidden, not the display, so the key handler has to look further than its own
    // visibility. It returns 0 for a key it leaves alone and 1 for one it took.
    display->getParentView()->setVisible(false);
    EXPECT_EQ(display->onKeyDown(left), 0);
    display->getParentView()->setVisible(true);
    EXPECT_EQ(display->onKeyDown(left), 1);
}

TEST_F(ArpDisplayCommands, TheChordMenuHoldsTheChordsAndTheChosenOneIsGivenToNewEvents)
{
    struct MenuRow {
        const char* text;
        int32_t tag;
    };
    // A leading '#' marks a title and '*' a column break, both with tag -1. The other rows carry a
    // tag, each from 0 to 36 once, that indexes the name list below. The menu's wording and the
    // stored name can differ: "Power 5th" has tag 7, which is stored as "5th+".
    const MenuRow table[] = {
        {"#Monads", -1},      {"single", 29},        {"#Dyads", -1},         {"2nd", 10},       {"3rd min", 11},
        {"3rd maj", 12},      {"4th", 4},            {"Tritone", 28},        {"5th", 5},        {"6th min", 25},
        {"6th maj", 24},      {"7th min", 27},       {"7th maj", 26},        {"Octave 1", 35},  {"Octave 2", 36},
        {"*", -1},            {"#Dyads/Triads", -1}, {"Power 3rd min", 8},   {"Power 3rd maj", 9}, {"Power 4th", 6},
        {"Power 5th", 7},     {"#Natural Triads", -1}, {"min", 1},           {"maj", 0},        {"Power min", 34},
        {"Power maj", 33},    {"#Seventh", -1},      {"min7", 19},           {"min7+", 18},     {"maj7", 17},
        {"maj7+", 16},        {"*", -1},             {"#Suspended", -1},     {"sus2", 2},       {"sus4", 3},
        {"7sus2", 21},        {"7sus4", 20},         {"#Diminished/", -1},   {"#Augmented", -1}, {"dim", 13},
        {"aug", 15},          {"b5", 14},            {"min6", 23},           {"maj6", 22},      {"dim7", 30},
        {"add9 min", 32},     {"add9 maj", 31},
    };
    const char* const names[] = {"maj",     "min",     "sus2",    "sus4",    "4th",     "5th",   "4th+",
                                 "5th+",    "3rd+ min", "3rd+ maj", "2nd",   "3rd min", "3rd maj", "dim",
                                 "b5",      "aug",     "majm7",   "maj7",    "minm7",   "min7",  "7sus4",
                                 "7sus2",   "maj6",    "min6",    "6th maj", "6th min", "7th maj", "7th min",
                                 "tritone", "single",  "dim7",    "add9",    "madd9",   "maj+",  "min+",
                                 "oct 1",   "oct 2"};
    // The loops below run to the display's own counts, so a row or name added there must stop the
    // build here before it can index past these arrays.
    static_assert(std::size(table) == CPatternArpDisplay::kChordMenuRowCount);
    static_assert(std::size(names) == CPatternArpDisplay::kChordNameCount);
    for (int32_t tag = 0; tag < CPatternArpDisplay::kChordNameCount; ++tag)
        EXPECT_STREQ(CPatternArpDisplay::chordNameOfTag(tag), names[tag]) << tag;
    EXPECT_STREQ(CPatternArpDisplay::chordNameOfTag(99), "oct 2") << "tags are clamped";
    EXPECT_STREQ(CPatternArpDisplay::chordNameOfTag(-4), "maj");

    chordMode(true);
    start({{2, 1, 0, 0}});
    // Emptied after the setup, so that the count of 1 below belongs to the press alone.
    engine.undo().clear();
    ArpPatternEvent* event = sequence().getEvents(0).front();
    const CRect box = rects(event, kChordBox);
    clickWindow(CPoint(std::floor((box.left + box.right) / 2), std::floor((box.top + box.bottom) / 2)));
    Merra::CCustomOptionMenu* menu = display->chordMenu;
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getOpenContainer(), nullptr) << "the press opened the menu";
    EXPECT_EQ(frame->getModalView(), menu->getOpenContainer());
    EXPECT_EQ(engine.undo().getStepCount(), 1) << "the press is one step";
    ASSERT_EQ(menu->getNbEntries(), CPatternArpDisplay::kChordMenuRowCount);
    int32_t power5th = -1;
    for (int32_t i = 0; i < CPatternArpDisplay::kChordMenuRowCount; ++i) {
        SCOPED_TRACE(table[i].text);
        const Merra::CMenuItem* item = menu->getEntry(i);
        if (table[i].text[0] == '*') {
            EXPECT_TRUE(item->isColumnBreak());
        } else if (table[i].text[0] == '#') {
            EXPECT_TRUE(item->isTitle());
            EXPECT_STREQ(item->getTitleText(), table[i].text + 1);
        } else {
            EXPECT_FALSE(item->isTitle());
            EXPECT_STREQ(item->getTitleText(), table[i].text);
            EXPECT_EQ(item->getTag(), table[i].tag);
        }
        // The row is looked up by its text, so the choice further down does not depend on a
        // hand-counted index.
        if (std::strcmp(table[i].text, "Power 5th") == 0)
            power5th = i;
    }
    menu->choose(power5th, nullptr);
    menu->closePopup();
    EXPECT_EQ(frame->getModalView(), nullptr);
    // The choice lands in two places: in the event whose box was clicked, and in the name the
    // display keeps for the next new note.
    EXPECT_STREQ(event->chord, "5th+");
    EXPECT_EQ(display->currentChordName, "5th+");

    // A new note takes the chosen chord.
    display->computeLayout();
    const double c = double(int32_t(display->rowPitch));
    // Aims at the middle of step 6, a few rows down from the top. The only event is on step 2, so
    // the click meets an empty cell and adds a note.
    clickWindow(CPoint(std::floor(display->gridRect.left + 6 * display->stepPitch + display->stepWidth / 2),
                       std::floor(display->gridRect.top + c + 3 * display->rowPitch + display->rowHeight / 2)));
    ASSERT_EQ(sequence().getEvents(0).size(), 2u);
    for (const ArpPatternEvent* e : sequence().getEvents(0))
        EXPECT_STREQ(e->chord, "5th+");
    // Reopened for the other event, the menu is built again, not added to.
    clickWindow(CPoint(std::floor((box.left + box.right) / 2), std::floor((box.top + box.bottom) / 2)));
    // The menu is still the object fetched before, so entries left from the first opening would
    // show up as a doubled count.
    EXPECT_EQ(menu->getNbEntries(), CPatternArpDisplay::kChordMenuRowCount);
    menu->closePopup();
    chordMode(false);
}

}  // namespace arpdisplaycommandstest
