// The pattern display's pattern-wide commands: shift, transpose, the arrow keys and the chord menu.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"

namespace Merra {

namespace {

// The index is the chord's menu tag, so the order must match the tags in kChordMenuRows: tag 29
// has to stay "single" and tag 35 "oct 1". A name inserted in the middle would shift the meaning
// of each later tag.
const char* const kChordNames[CPatternArpDisplay::kChordNameCount] = {
    "maj",     "min",   "sus2",    "sus4",    "4th",     "5th",     "4th+",    "5th+",    "3rd+ min", "3rd+ maj",
    "2nd",     "3rd min", "3rd maj", "dim",   "b5",      "aug",     "majm7",   "maj7",    "minm7",    "min7",
    "7sus4",   "7sus2", "maj6",    "min6",    "6th maj", "6th min", "7th maj", "7th min", "tritone",  "single",
    "dim7",    "add9",  "madd9",   "maj+",    "min+",    "oct 1",   "oct 2"};

// Virtual keys of the arrows.
constexpr uint8_t kKeyLeft = 11;
constexpr uint8_t kKeyUp = 12;
constexpr uint8_t kKeyRight = 13;
constexpr uint8_t kKeyDown = 14;

int32_t wholeLength(const ArpPatternEvent* event)
{
    return event ? std::max(1, int32_t(std::ceil(event->length))) : 1;
}

}  // namespace

// The first character of a text picks the kind of row: '#' makes a title and '*' a section break,
// both with the unused tag -1; the rest are choices. The caption is only what the menu shows. What
// an event stores is the name behind the tag: "Power 3rd min" has tag 8 and stores "3rd+ min".
const CPatternArpDisplay::ChordMenuRow CPatternArpDisplay::kChordMenuRows[kChordMenuRowCount] = {
    {"#Monads", -1},       {"single", 29},        {"#Dyads", -1},          {"2nd", 10},
    {"3rd min", 11},       {"3rd maj", 12},       {"4th", 4},              {"Tritone", 28},
    {"5th", 5},            {"6th min", 25},       {"6th maj", 24},         {"7th min", 27},
    {"7th maj", 26},       {"Octave 1", 35},      {"Octave 2", 36},        {"*", -1},
    {"#Dyads/Triads", -1}, {"Power 3rd min", 8},  {"Power 3rd maj", 9},    {"Power 4th", 6},
    {"Power 5th", 7},      {"#Natural Triads", -1}, {"min", 1},            {"maj", 0},
    {"Power min", 34},     {"Power maj", 33},     {"#Seventh", -1},        {"min7", 19},
    {"min7+", 18},         {"maj7", 17},          {"maj7+", 16},           {"*", -1},
    {"#Suspended", -1},    {"sus2", 2},           {"sus4", 3},             {"7sus2", 21},
    {"7sus4", 20},         {"#Diminished/", -1},  {"#Augmented", -1},      {"dim", 13},
    {"aug", 15},           {"b5", 14},            {"min6", 23},            {"maj6", 22},
    {"dim7", 30},          {"add9 min", 32},      {"add9 maj", 31},
};

// The clamp means a tag outside the table still yields a name instead of reading past the array:
// -1 gives index 0, "maj".
const char* CPatternArpDisplay::chordNameOfTag(int32_t tag) { return kChordNames[std::clamp(tag, 0, kChordNameCount - 1)]; }

// ---- Shift -------------------------------------------------------------------------------------

void CPatternArpDisplay::shiftPattern(int32_t direction)
{
    CArpSequence* sequence = getSequence();
    // Only the sign of direction counts from here on; zero has no side to move to.
    if (!sequence || direction == 0)
        return;
    followSequence();
    int32_t first = 0;
    int32_t last = stepCount - 1;
    CFrameLock frameGuard(this);
    // With a selection the shift stays inside the steps under the two ends of the rubber band. The
    // band may have been drawn from right to left, hence the min and max.
    if (!selection.empty()) {
        const int32_t a = std::clamp(stepAt(rubberBandStart.x), 0, stepCount - 1);
        const int32_t b = std::clamp(stepAt(rubberBandEnd.x), 0, stepCount - 1);
        first = std::min(a, b);
        last = std::max(a, b);
    }
    // Number of steps in the range, which is also the distance an event jumps when it wraps round
    // an end.
    const int32_t n = last - first + 1;

    // Each event moves once: what moved is kept aside rather than marked in its position, so that
    // neither a step 0 (whose negative is 0) nor a neighbour's negative position can be taken for
    // it.
    std::vector<std::pair<ArpPatternEvent*, int32_t>> moves;
    // Runs until moves has room for the whole list. With 16 events the first pass only notes the
    // size and reserves, then the second fetches the list again, finds 16 <= 16 and does the work.
    // Since an event is moved at most once, emplace_back then never has to grow the vector. An
    // empty list is handled on the first pass.
    for (size_t room = 0;;) {
        {
            const std::vector<ArpPatternEvent*>& list = *shownList();
            if (list.size() <= room) {
                if (!selection.empty())
                    std::sort(selection.begin(), selection.end(),
                              [&](const ArpSelectionEntry& x, const ArpSelectionEntry& y) {
                                  // The pointer is searched for in the list before its ppq is
                                  // read, because a selection entry may outlive its event. An
                                  // entry that is no longer listed counts as position kNumSteps
                                  // and is never dereferenced.
                                  const auto at = [&](const ArpPatternEvent* e) {
                                      const bool live = std::find(list.begin(), list.end(), e) != list.end();
                                      return live ? e->ppq : float(kNumSteps);
                                  };
                                  return at(x.event) < at(y.event);
                              });
                // The shift distance is the whole length of the event at the end that wraps, not
                // one step. With range 0 to 15 and an event of length 2 at step 0, a left shift
                // gives d = -2: that event goes to 14 and the one at step 2 goes to 0.
                int32_t d = 0;
                if (direction < 0) {
                    d = -wholeLength(CArpSequence::findEventIn(list, float(first), true));
                } else {
                    ArpPatternEvent* lastEvent = nullptr;
                    // Searches backwards from the end of the range, so trailing empty steps are
                    // passed over until an event is found.
                    for (int32_t i = 0; i <= last - first && !lastEvent; ++i)
                        lastEvent = CArpSequence::findEventIn(list, float(last - i), true);
                    d = wholeLength(lastEvent);
                }
                const auto moved = [&](const ArpPatternEvent* e) {
                    return std::any_of(moves.begin(), moves.end(), [e](const auto& m) { return m.first == e; });
                };
                // An event is taken at the first step of the range that it covers, so one that
                // begins before the range is placed as if it began at its first step. The moved()
                // test keeps a long event from being taken again at its next step.
                for (int32_t i = first; i <= last; ++i)
                    for (ArpPatternEvent* e : list) {
                        if (!(e->ppq <= float(i) && float(i) < e->ppq + e->length) || moved(e))
                            continue;
                        int32_t f = i + d;
                        // Loops rather than a single correction, because d can be larger than the
                        // range. In range 4 to 7 a right shift by 1 takes step 7 to 8 and back to
                        // 4.
                        while (f > last)
                            f -= n;
                        while (f < first)
                            f += n;
                        moves.emplace_back(e, f);
                    }
                // Positions are written only after the scan is complete; changing ppq earlier
                // would alter the coverage test for the steps still to come.
                for (const auto& [event, step] : moves)
                    event->ppq = float(step);
                break;
            }
            room = list.size();
        }
        moves.reserve(room);
    }
    handOverShownPattern();
    if (arp)
        arp->followPatternEdit(true);
    setDirty();
}

// ---- Transpose ---------------------------------------------------------------------------------

void CPatternArpDisplay::transposePattern(int32_t semitones)
{
    CArpSequence* sequence = getSequence();
    if (!sequence)
        return;
    const bool sevenRows = chordRows();
    // The row layout decides which of the event's two transpose methods applies, so both branches
    // below share one choice.
    const auto transpose = [&](ArpPatternEvent& e) {
        if (sevenRows)
            e.transposeSevenOctaves(semitones);
        else
            e.transposeFiveOctaves(semitones);
    };
    followSequence();
    {
        CFrameLock frameGuard(this);
        // With nothing selected, the events starting on the steps shown are transposed, so events
        // beyond stepCount keep their notes.
        if (selection.empty()) {
            for (int32_t i = 0; i < stepCount; ++i)
                if (ArpPatternEvent* e = CArpSequence::findEventIn(*shownList(), float(i), false))
                    transpose(*e);
        } else {
            forEachSelectedEvent(transpose);
        }
    }
    handOverShownPattern();
    if (arp)
        arp->followPatternEdit(false);
    refresh();
    setDirty();
}

// ---- Keys --------------------------------------------------------------------------------------

int32_t CPatternArpDisplay::onKeyDown(CKeyCode& key)
{
    // Returning 0 leaves the key to others. Once an arrow is recognised the key counts as used,
    // even if the command found no sequence and changed nothing.
    if (!isVisibleInHierarchy())
        return 0;
    switch (key.virtualKey) {
    case kKeyLeft: shiftPattern(-1); break;
    case kKeyRight: shiftPattern(1); break;
    case kKeyUp: transposePattern(1); break;
    case kKeyDown: transposePattern(-1); break;
    default: return 0;
    }
    setDirty();
    return 1;
}

// ---- Chord menu --------------------------------------------------------------------------------

void CPatternArpDisplay::on_chord_select()
{
    // currentEvent is about to be measured by getEventRects, so a pointer to an event no longer
    // listed has to be cleared first.
    forgetStaleEvents();
    CFrame* frame = getFrame();
    if (!currentEvent || !frame)
        return;
    CRect box;
    getEventRects(currentEvent, nullptr, nullptr, nullptr, nullptr, nullptr, &box);
    convertRectToAncestor(frame, this, box);
    // The menu is created once and kept. Its rectangle and rows are set anew at each opening,
    // because the event it belongs to can be elsewhere next time.
    if (!chordMenu)
        chordMenu = new CCustomOptionMenu(box, frame, nullptr, nullptr, 0);
    chordMenu->setViewSize(box, false);
    chordMenu->removeAllEntries();
    for (const ChordMenuRow& row : kChordMenuRows) {
        if (row.text[0] == '*')
            chordMenu->addSectionTitle();
        else if (row.text[0] == '#')
            chordMenu->addEntry(row.text + 1, -1, CMenuItem::kTitle);
        else if (CMenuItem* item = chordMenu->addEntry(row.text))
            item->setTag(row.tag);
    }
    // The choice arrives later through the callback, and onMouseUp clears currentEvent in the
    // meantime, so the menu's target is remembered separately.
    chordMenuEvent = currentEvent;
    chordMenu->setSelectCallback([this](CMenuItem* item) { chordChosen(item); });
    chordMenu->popup();
}

void CPatternArpDisplay::chordChosen(CMenuItem* item)
{
    if (!item)
        return;
    const char* name = chordNameOfTag(item->getTag());
    // Kept even if no sequence is there to edit: createEventAtStep gives this name to new events.
    currentChordName = name;
    if (!getSequence())
        return;
    followSequence();
    // A selection takes precedence over the event whose menu was opened. Without one, that event
    // must still be in the list, since the pattern can change while the menu is open.
    if (selection.empty()) {
        if (chordMenuEvent && isEventInList(chordMenuEvent))
            chordMenuEvent->setChordName(name);
    } else {
        forEachSelectedEvent([name](ArpPatternEvent& e) { e.setChordName(name); });
    }
    handOverShownPattern();
    setDirty();
}

}  // namespace Merra
