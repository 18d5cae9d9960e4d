// The pattern display's mouse editing: hit tests and hover, creating and deleting events, the
// lane, line, note, length and paint drags, the selection, and one undo step per press. Every
// read and edit is of the display's own copy of the pattern, handed to the arpeggiator after
// each step of an edit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/arp/CGUI_NoteMutePopup.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"

namespace Merra {

namespace {

const char kPatternEditText[] = "Arp. pattern edit";

// Edges included, unlike CRect::pointInside.
bool containsWithEdges(const CRect& rect, const CPoint& where)
{
    return rect.left <= where.x && where.x <= rect.right && rect.top <= where.y && where.y <= rect.bottom;
}

// Rectangles that merely touch count as meeting, so a rubber band without any size, as just after
// the press, can still pick up an event.
bool rectsMeet(const CRect& a, const CRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The small allowance catches positions that rounding left just under a whole step: 2.99 counts as
// step 3, while 2.9 stays in step 2.
int32_t stepOfPosition(float position) { return int32_t(position + 0.02f); }

}  // namespace

// ---- Mouse values ------------------------------------------------------------------------------

double CPatternArpDisplay::rowOffset() const { return chordRows() ? double(int32_t(rowPitch)) : 0.0; }

// Turns a height into a lane value, 1 at the top and 0 at the bottom, leaving out the row offset
// at both ends. With laneHeight 200 and no offset, 50 pixels down gives 0.75; with an offset of 20
// the span is 160 and 100 pixels down gives 0.5. A lane without height gives 0 instead of dividing
// by zero.
float CPatternArpDisplay::laneValueAt(double y) const
{
    const double c = rowOffset();
    const double span = double(laneHeight) - 2 * c;
    if (span <= 0)
        return 0.0f;
    return std::clamp(float(1.0 - (y - c - gridRect.top) / span), 0.0f, 1.0f);
}

// Rows are counted from the zero row, positive upwards, so the result can be used directly as an
// arp_octave. With getZeroRow() at 3, the first row gives 3 and the fifth -1; points above or
// below the grid get the nearest end row.
int32_t CPatternArpDisplay::rowAt(double y) const
{
    const int32_t zero = getZeroRow();
    const float pitch = rowHeight + 1.0f;
    const int32_t row = zero - int32_t((float(y) - float(gridRect.top) - float(rowOffset())) / pitch);
    return std::clamp(row, -zero, zero);
}

// The result is not limited to the pattern: a point beyond the grid can give stepCount or more, or
// a negative step. Callers that index or create with it clamp it or pass a clamped point. With a
// pitch of 40, an offset of 85.9 is cut to 85 and gives step 2.
int32_t CPatternArpDisplay::stepAt(double x) const
{
    if (!(stepPitch > 0.0f))
        return 0;
    return int32_t(float(int32_t(x - gridRect.left)) / stepPitch);
}

CPoint CPatternArpDisplay::clampedPoint(const CPoint& where) const
{
    // The limit is one pixel inside the right and bottom edges, because a point exactly on the
    // right edge would already belong to the step after the last.
    CPoint point = where;
    clampPointToRect(point, CRect(gridRect.left, gridRect.top, gridRect.right - 1, gridRect.bottom - 1));
    return point;
}

// ---- List look-ups -----------------------------------------------------------------------------

ArpPatternEvent* CPatternArpDisplay::eventCovering(int32_t step) const
{
    const std::vector<ArpPatternEvent*>* list = shownList();
    // With true as the last argument the event may have begun on an earlier step and still reach
    // this one; eventStartingAt passes false to ask only for a start.
    return list ? CArpSequence::findEventIn(*list, float(step), true) : nullptr;
}

ArpPatternEvent* CPatternArpDisplay::eventStartingAt(int32_t step) const
{
    const std::vector<ArpPatternEvent*>* list = shownList();
    return list ? CArpSequence::findEventIn(*list, float(step), false) : nullptr;
}

ArpPatternEvent* CPatternArpDisplay::eventWithColumnAt(const CPoint& where) const
{
    const std::vector<ArpPatternEvent*>* list = shownList();
    if (!list)
        return nullptr;
    // If columns overlap, the event that comes first in the list wins.
    for (ArpPatternEvent* event : *list) {
        CRect column;
        getEventRects(event, nullptr, nullptr, nullptr, nullptr, &column, nullptr);
        if (column.pointInside(where))
            return event;
    }
    return nullptr;
}

// Counts the given step itself and goes on to the next event's start or the pattern's end. From
// step 4 with the next start at 7 the result is 3; the last step gives 1. The length of an event
// on the step itself plays no part.
int32_t CPatternArpDisplay::freeStepsAfter(int32_t step) const
{
    int32_t free = 1;
    for (int32_t s = step + 1; s < stepCount && !eventStartingAt(s); ++s)
        ++free;
    return free;
}

// Clears held pointers whose event has left the list. They are looked up by address, not followed,
// so this can run on stale ones; it belongs before any use of these three. Selection entries are
// not covered, which is why the loops over the selection test isEventInList themselves.
void CPatternArpDisplay::forgetStaleEvents()
{
    if (currentEvent && !isEventInList(currentEvent))
        currentEvent = nullptr;
    if (hoveredEvent && !isEventInList(hoveredEvent))
        hoveredEvent = nullptr;
    if (chordMenuEvent && !isEventInList(chordMenuEvent))
        chordMenuEvent = nullptr;
}

// Returns the event and the part under the point; the two must be read together. An event with
// kArpPartNone means its column was hit but nothing usable in it, and null with kArpPartGrid means
// an empty cell. Chord, value and note box parts are only ever reported together with an event.
ArpPatternEvent* CPatternArpDisplay::findEventAt(const CPoint& where, int32_t& part)
{
    part = kArpPartNone;
    ArpPatternEvent* event = eventWithColumnAt(where);
    if (event) {
        CRect noteBox, valueBox, chordBox;
        getEventRects(event, nullptr, &noteBox, nullptr, &valueBox, nullptr, &chordBox);
        if (mode == kChordMode && containsWithEdges(chordBox, where))
            part = kArpPartChordBox;
        // The value box answers 4 pixels above and below its drawn edges, which makes the small
        // target easier to hit. The chord box is tested first and keeps the points where the two
        // overlap.
        valueBox.top -= 4;
        valueBox.bottom += 4;
        if (part == kArpPartNone && valueBox.pointInside(where))
            part = kArpPartValueBox;
        // The point is pulled into the view before the note box test, so a box at the border still
        // responds to a point just outside.
        CPoint inView = where;
        clampPointToRect(inView, viewSize_);
        noteBox.left -= 3;
        if (part == kArpPartNone && noteBox.pointInside(inView))
            part = kArpPartNoteBox;
        if (part != kArpPartNone)
            return event;
    }
    // Reached when none of the event's boxes was hit. In strum mode the whole grid acts as the
    // lane, so a press there edits the strum and creates nothing.
    if (gridRect.pointInside(where))
        part = strumEditMode ? kArpPartLane : kArpPartGrid;
    return event;
}

ArpPatternEvent* CPatternArpDisplay::createEventAtStep(int32_t step, bool fromMemory)
{
    std::vector<ArpPatternEvent*>* list = shownList();
    if (!list)
        return nullptr;
    // An event already covering the step is reused, so no second one is stacked on it. Its chord
    // name, and any remembered values, are then written over it.
    ArpPatternEvent* event = eventCovering(step);
    if (!event)
        event = CArpSequence::addPreparedEvent(*list, double(step), 1.0, 0, 1.0f);
    if (!event)
        return nullptr;
    const ArpStepMemory* memory =
        fromMemory && step >= 0 && step < kNumSteps && stepMemory[step].valid ? &stepMemory[step] : nullptr;
    // Counted with the new event already in the list, which does no harm because the count looks
    // for starts only from the next step on.
    const int32_t free = memory ? freeStepsAfter(step) : 0;
    event->setChordName(currentChordName.c_str());
    if (memory) {
        // A remembered length may no longer fit: 4 is cut to 2 if another event now starts two
        // steps later.
        event->length = std::min(memory->length, float(free));
        event->velocity = memory->velocity;
        event->arp_note = memory->arp_note;
        event->arp_octave = memory->arp_octave;
        // note always has to equal arp_note plus 12 times arp_octave, so each edit that changes
        // one of those two writes note again.
        event->note = event->arp_note + 12 * event->arp_octave;
        event->setChordName(memory->chord);
    }
    return event;
}

// The order matters: the popup is hidden, the event leaves the list, all references to it are
// cleared, and only then is it destroyed. Destroying it earlier would leave the selection, the
// popup or the hover state pointing at freed memory.
void CPatternArpDisplay::deleteEvent(ArpPatternEvent* event)
{
    std::vector<ArpPatternEvent*>* list = shownList();
    if (!event || !list)
        return;
    if (notePopup)
        notePopup->hide(false);
    bool removed = false;
    {
        CFrameLock frameGuard(this);
        if (notePopup && notePopup->isVisible())
            notePopup->hide(false);
        // An event that is not listed is neither read nor destroyed; its address is merely
        // compared while the references are cleared.
        if (isEventInList(event)) {
            ArpStepMemory& memory = stepMemory[std::clamp(stepOfPosition(event->ppq), 0, kNumSteps - 1)];
            memory.arp_note = event->arp_note;
            memory.arp_octave = event->arp_octave;
            memory.velocity = event->velocity;
            memory.length = event->length;
            CArpSequence::removeListedEvent(*list, event);
            removed = true;
        }
        // A later event may come at the same address: nothing may still point here.
        removeFromSelection(event);
        pendingDeselection.erase(std::remove_if(pendingDeselection.begin(), pendingDeselection.end(),
                                                [event](const ArpSelectionEntry& e) { return e.event == event; }),
                                 pendingDeselection.end());
    }
    if (currentEvent == event)
        currentEvent = nullptr;
    if (hoveredEvent == event)
        hoveredEvent = nullptr;
    if (chordMenuEvent == event)
        chordMenuEvent = nullptr;
    if (notePopup && (notePopup->getEvent() == event || notePopup->lastEvent == event))
        notePopup->forgetEvents();
    // Comes last and after the frame lock has been released, and only for an event that this call
    // itself took out of the list.
    if (removed)
        event->destroy(true);
}

// ---- Selection ---------------------------------------------------------------------------------

void CPatternArpDisplay::removeFromSelection(const ArpPatternEvent* event)
{
    // deleteEvent and onMouseUp call this with the frame lock already held, so the lock has to
    // allow being taken again by the same thread.
    CFrameLock guard(this);
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [event](const ArpSelectionEntry& e) { return e.event == event; }),
                    selection.end());
}

bool CPatternArpDisplay::isPendingDeselection(const ArpPatternEvent* event) const
{
    return std::any_of(pendingDeselection.begin(), pendingDeselection.end(),
                       [event](const ArpSelectionEntry& e) { return e.event == event; });
}

// Recomputes the selection for the band's new extent on each move. Events first picked up by this
// band are added and, if it shrinks away from them, dropped again; events selected before this
// press are only noted for removal, which onMouseUp carries out.
void CPatternArpDisplay::updateRubberBand(const CPoint& where)
{
    CFrameLock guard(this);
    rubberBandEnd = where;
    const CRect band(std::min(rubberBandStart.x, rubberBandEnd.x), std::min(rubberBandStart.y, rubberBandEnd.y),
                     std::max(rubberBandStart.x, rubberBandEnd.x), std::max(rubberBandStart.y, rubberBandEnd.y));
    struct Touch {
        ArpPatternEvent* event;
        bool touched;
    };
    // Hits are gathered for the whole list first, and the selection is changed in a second loop.
    std::vector<Touch> touches;
    if (const std::vector<ArpPatternEvent*>* list = shownList())
        for (ArpPatternEvent* event : *list) {
            CRect body, noteBox, valueBox, chordBox;
            getEventRects(event, &body, &noteBox, nullptr, &valueBox, nullptr, &chordBox);
            const bool touched = rectsMeet(band, noteBox) || rectsMeet(band, valueBox) ||
                                 (mode == kChordMode && rectsMeet(band, chordBox)) || rectsMeet(band, body);
            touches.push_back({event, touched});
        }
    for (const Touch& touch : touches) {
        const auto entry = std::find_if(selection.begin(), selection.end(),
                                        [&](const ArpSelectionEntry& e) { return e.event == touch.event; });
        // A clickStamp equal to the present one marks an entry made during this press. Such
        // entries, and events not selected at all, follow the band freely; an older stamp leads to
        // the toggling branch.
        const bool fresh = entry == selection.end() || entry->clickStamp == clickStamp;
        if (touch.touched && fresh) {
            addToSelection(touch.event);
        } else if (touch.touched) {
            // The band reports the same event on each move, so it is noted for deselection only
            // once.
            if (!isPendingDeselection(touch.event)) {
                ArpSelectionEntry pending = *entry;
                pendingDeselection.push_back(pending);
            }
        } else if (fresh && entry != selection.end()) {
            // Erasing invalidates iterators into the selection, which is fine here because entry
            // is looked up again for the next event.
            selection.erase(entry);
        }
    }
    setDirty();
}

// ---- Undo --------------------------------------------------------------------------------------

void CPatternArpDisplay::takeUndoSnapshot()
{
    // A press whose release never came: its edit is recorded before the next begins.
    if (undoSnapshot && undoHandler)
        undoHandler->endArpPatternEdit(arpIndex, static_cast<ArpPatternUndoRecord*>(undoSnapshot), edited_.lists(),
                                       kPatternEditText);
    // Without an undo handler or a sequence there is no snapshot, yet pressEdits_ is still set:
    // the edit goes ahead and is handed over, it just cannot be undone.
    undoSnapshot = undoHandler && getSequence() ? undoHandler->beginArpPatternEdit(arpIndex, edited_.lists()) : nullptr;
    pressEdits_ = true;
}

// Used when a press turns out to edit nothing. It may run with no snapshot present, so
// freeArpPatternRecord must accept null.
void CPatternArpDisplay::dropUndoSnapshot()
{
    CUndoHandler::freeArpPatternRecord(static_cast<ArpPatternUndoRecord*>(undoSnapshot));
    undoSnapshot = nullptr;
    pressEdits_ = false;
}

// ---- Feedback ----------------------------------------------------------------------------------

void CPatternArpDisplay::setCursor(int32_t kind)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(kind);
}

void CPatternArpDisplay::showHint()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // Starts empty, so hovering over anything but a strum lane clears the previous hint.
    char text[64] = "";
    if (hoveredEvent && hoverPart == kArpPartLane && strumEditMode) {
        const float amount = isEventInList(hoveredEvent) ? hoveredEvent->strum_amount : 0.0f;
        // The 0.02 keeps the cut to an integer from losing one through rounding: 28.999 is shown
        // as 29. An amount of zero takes the second form, "Strum Up: 0".
        if (amount > 0.0f)
            std::snprintf(text, sizeof text, "Strum Down: %i", int32_t(100.0f * amount + 0.02f));
        else
            std::snprintf(text, sizeof text, "Strum Up: %i", int32_t(-100.0f * amount + 0.02f));
    }
    frame->setHintText(text);
}

void CPatternArpDisplay::hover(const CPoint& where)
{
    int32_t part = kArpPartNone;
    hoveredEvent = findEventAt(where, part);
    hoverPart = part;
    hoverRow = rowAt(where.y);
    // The note popup belongs to the chord mode's note boxes and stays away in strum mode, where it
    // would cover the lane being edited.
    if (mode == kChordMode && !strumEditMode && hoveredEvent && notePopup) {
        CRect noteBox;
        getEventRects(hoveredEvent, nullptr, &noteBox, nullptr, nullptr, nullptr, nullptr);
        if (noteBox.pointInside(where))
            notePopup->showForEvent(this, noteBox, hoveredEvent);
    }
    showHint();
}

// ---- Mouse down --------------------------------------------------------------------------------

CMouseEventResult CPatternArpDisplay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    followSequence();
    // press() does the work, and pressEdits_ tells afterwards whether it was the kind of press
    // that can alter the pattern. Selection clicks leave the flag alone.
    const CMouseEventResult result = press(where, buttons);
    if (pressEdits_)
        handOverShownPattern();
    return result;
}

// The branches are tried in a fixed order: middle button, selection, clearing a selection,
// dragging a part of an event, and finally erasing or creating on a cell. The ones in between that
// change no event return before an undo snapshot is taken.
CMouseEventResult CPatternArpDisplay::press(CPoint& where, const CButtonState& buttons)
{
    computeLayout();
    forgetStaleEvents();
    if (notePopup) {
        if (notePopup->isVisible())
            notePopup->hide(true);
        else
            notePopup->cancelPendingShow();
    }
    buttonsAtMouseDown = buttons;
    mouseDownPoint = where;
    lastDragPoint = where;
    if (CFrame* frame = getFrame())
        frame->setFocusView(this);

    // The middle button resets what it hits: the velocity on the grid, the note in the value box,
    // and both length and note on the note box.
    if (buttons & kMButton) {
        takeUndoSnapshot();
        int32_t part = kArpPartNone;
        if (ArpPatternEvent* event = findEventAt(where, part)) {
            if (part == kArpPartNoteBox) {
                event->length = 1.0f;
                // Switching the part lets the note box case run on into the value box case below,
                // so its semitone is reset too.
                part = kArpPartValueBox;
            }
            if (part == kArpPartValueBox) {
                event->arp_note = 0;
                event->note = 12 * event->arp_octave;
            } else if (part == kArpPartGrid) {
                event->velocity = 1.0f;
            }
        }
        // With no current event, a drag after this press has nothing to act on.
        currentEvent = nullptr;
        setDirty();
        return kMouseEventHandled;
    }

    const bool left = (buttons & kLButton) != 0;
    const bool right = (buttons & kRButton) != 0;
    bool selecting = left && (buttons & kShift);
    if (!selecting && right) {
        // The right button selects only in the strip 1 to 18 pixels below the grid or, in chord
        // mode, at the height of the chord boxes; elsewhere it erases or restores. Called without
        // an event, getEventRects supplies that height.
        const bool inStripX = gridRect.left <= where.x && where.x <= gridRect.right;
        const bool inValueStrip = inStripX && gridRect.bottom + 1 <= where.y && where.y <= gridRect.bottom + 18;
        CRect chordBox;
        getEventRects(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &chordBox);
        const bool inChordStrip =
            mode == kChordMode && inStripX && chordBox.top <= where.y && where.y <= chordBox.bottom;
        selecting = inValueStrip || inChordStrip;
    }

    if (selecting) {
        // A new number for each selecting press, by which updateRubberBand tells its own entries
        // from earlier ones.
        ++clickStamp;
        if ((buttons & kControl) && (left || right)) {
            rubberBandActive = false;
            int32_t part = kArpPartNone;
            ArpPatternEvent* event = findEventAt(where, part);
            if (!event)
                return kMouseMoveEventHandledButDontNeedMoreEvents;
            // With Control held a click toggles a single event. One already waiting for
            // deselection counts as unselected here, so it is added again.
            if (isSelected(event) && !isPendingDeselection(event))
                removeFromSelection(event);
            else
                addToSelection(event);
            setDirty();
            return kMouseMoveEventHandledButDontNeedMoreEvents;
        }
        rubberBandActive = true;
        rubberBandStart = where;
        rubberBandEnd = where;
        updateRubberBand(where);
        return kMouseEventHandled;
    }

    int32_t part = kArpPartNone;
    currentEvent = findEventAt(where, part);
    dragPart = part;
    // While a selection exists, a press on the grid only dismisses it. This sits before
    // takeUndoSnapshot, so it leaves no undo step.
    if (part == kArpPartGrid && !selection.empty()) {
        {
            CFrameLock guard(this);
            selection.clear();
            pendingDeselection.clear();
        }
        rubberBandActive = false;
        currentEvent = nullptr;
        dragPart = kArpPartNone;
        setDirty();
        return kMouseMoveEventHandledButDontNeedMoreEvents;
    }

    // Taken before the first change below, since it must hold the pattern as it was. Branches that
    // then find nothing to edit drop it again.
    takeUndoSnapshot();

    if (!right || part == kArpPartChordBox) {
        if (!left) {
            dropUndoSnapshot();
            return kMouseEventHandled;
        }
        // No event on the grid part means an empty cell, which falls through to the creation code
        // below.
        if (currentEvent || part != kArpPartGrid) {
            switch (part) {
            case kArpPartGrid:
            case kArpPartLane:
                // Alt turns the drag into a straight velocity line, which starts from the value
                // and point stored next.
                if (buttons & kAlt)
                    dragPart = kArpPartVelocityLine;
                dragValue = laneValueAt(where.y);
                lineEndPoint = where;
                return onMouseMoved(where, buttons);
            case kArpPartValueBox:
                octaveFollow = 0;
                // findEventAt reports this part only with an event, so currentEvent is not null.
                // The values at the press are kept because dragNoteValue works out each move from
                // them and the total distance, not from the previous move.
                noteAtMouseDown = currentEvent->arp_note;
                octaveAtMouseDown = currentEvent->arp_octave;
                negativeOffsetAtMouseDown = currentEvent->arp_note < 0 ? 1 : 0;
                // Each selected event gets its own starting note, so a group drag keeps the
                // intervals between events, up to the limits of the rows.
                for (ArpSelectionEntry& entry : selection)
                    if (isEventInList(entry.event)) {
                        entry.dragStartNote = entry.event->arp_note;
                        entry.dragStartOctave = entry.event->arp_octave;
                        entry.dragOrigin = where;
                    }
                return onMouseMoved(where, buttons);
            case kArpPartNoteBox:
                lengthAtMouseDown = currentEvent->length;
                return onMouseMoved(where, buttons);
            case kArpPartChordBox:
                on_chord_select();
                return kMouseEventHandled;
            default:
                dropUndoSnapshot();
                dragPart = kArpPartNone;
                currentEvent = nullptr;
                return kMouseEventHandled;
            }
        }
    }

    // The right button anywhere, or the left one on an empty cell: erase, restore or a new note.
    {
        CFrameLock guard(this);
        selection.clear();
        pendingDeselection.clear();
    }
    // For a right-button drag this doubles as the mode, fixed at the press: 0 erases because an
    // event was hit, 1 restores because the cell was empty. paintEvents tests it against 0.5.
    dragValue = currentEvent ? 0.0f : 1.0f;
    const int32_t step = std::clamp(stepAt(where.x), 0, stepCount - 1);
    columnAtMouseDown = step;
    // The pressed step is dealt with right here, so the paint drag must not treat it a second
    // time.
    lastPaintColumn_ = step;
    if (currentEvent) {
        deleteEvent(currentEvent);
        currentEvent = nullptr;
    } else {
        currentEvent = createEventAtStep(step, right);
    }
    // The left button creates a one-step note of full velocity on the clicked row; a right-button
    // press keeps whatever createEventAtStep restored. octaveFollow makes the drag that follows
    // carry the note from row to row.
    if (left && currentEvent) {
        const int32_t row = rowAt(where.y);
        ArpPatternEvent& e = *currentEvent;
        e.velocity = 1.0f;
        e.length = 1.0f;
        e.arp_octave = row;
        e.arp_note = 0;
        e.note = 12 * row;
        octaveFollow = 1;
    }
    dragPart = kArpPartPainting;
    setDirty();
    return kMouseEventHandled;
}

// ---- Mouse moved -------------------------------------------------------------------------------

CMouseEventResult CPatternArpDisplay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    followSequence();
    const CMouseEventResult result = move(where, buttons);
    // Handed over only while a button is held in an editing press, so plain hovering never passes
    // the pattern on.
    if (pressEdits_ && (buttons & kAnyButton))
        handOverShownPattern();
    return result;
}

CMouseEventResult CPatternArpDisplay::move(CPoint& where, const CButtonState& buttons)
{
    computeLayout();
    forgetStaleEvents();
    // A visible popup keeps the mouse to itself. Only when it is closing and no button is down
    // does hovering go on underneath.
    if (notePopup && notePopup->isVisible()) {
        if (notePopup->isClosing() && !(buttons & kAnyButton))
            hover(where);
        return kMouseEventHandled;
    }
    if (rubberBandActive) {
        updateRubberBand(where);
        return kMouseEventHandled;
    }
    if (!(buttons & kAnyButton))
        hover(where);
    // A press on the grid stays a click, which onMouseUp turns into a row change, until the mouse
    // has moved more than 2 pixels up or down. Sideways movement alone does not start a lane drag.
    if (dragPart == kArpPartGrid && std::fabs(where.y - mouseDownPoint.y) > 2)
        dragPart = kArpPartLane;
    switch (dragPart) {
    case kArpPartLane:
        laneDrag(where);
        break;
    case kArpPartVelocityLine:
        drawVelocityLine(where, buttons);
        break;
    case kArpPartValueBox:
        dragNoteValue(where, buttons);
        break;
    case kArpPartNoteBox:
        dragLength(where, buttons);
        break;
    case kArpPartPainting:
        paintEvents(where, buttons);
        break;
    default:
        setCursor(0);
        setDirty();
        break;
    }
    return kMouseEventHandled;
}

// Strum amounts from -1 to 1 are mapped upside down onto the lane: a full down strum (1) is 0 at
// the bottom, none is 0.5, and a full up strum (-1) is 1 at the top. setLaneValue has to remain
// the inverse of this.
float CPatternArpDisplay::laneValueOf(const ArpPatternEvent& event) const
{
    return strumEditMode ? (1.0f - event.strum_amount) / 2.0f : event.velocity;
}

void CPatternArpDisplay::setLaneValue(ArpPatternEvent& event, float value) const
{
    if (!strumEditMode) {
        event.velocity = value;
        return;
    }
    const float p = 2.0f * value - 1.0f;
    // A narrow band around the middle snaps to no strum: value 0.52 gives p = 0.04 and amount 0,
    // while 0.75 gives p = 0.5 and amount -0.5. The direction still follows the sign of p.
    event.strum_amount = std::fabs(p) < 0.05f ? 0.0f : -p;
    event.strum_dir = p > 0.0f ? 1 : -1;
}

void CPatternArpDisplay::laneDrag(CPoint& where)
{
    setCursor(0);
    const CPoint point = clampedPoint(where);
    // The clamped points are compared, so moving about outside the grid does nothing until the
    // nearest point inside changes.
    if (point.x == lastDragPoint.x && point.y == lastDragPoint.y)
        return;
    ArpPatternEvent* held = currentEvent;
    if (!held)
        return;
    lastDragPoint = point;
    hoverPart = kArpPartLane;
    hoveredEvent = held;
    ArpPatternEvent* reached = eventCovering(stepAt(point.x));
    // A quick drag can pass over events between two moves. They are filled in along a straight
    // line from the held event's value to the mouse.
    if (reached && reached != held) {
        float a = laneValueOf(*held);
        float b = laneValueAt(point.y);
        const ArpPatternEvent* leftEvent = held;
        const ArpPatternEvent* rightEvent = reached;
        // On a leftward drag the two ends are swapped together with their values, so the loop can
        // run left to right.
        if (reached->ppq < held->ppq) {
            std::swap(leftEvent, rightEvent);
            std::swap(a, b);
        }
        const int32_t first = stepOfPosition(leftEvent->ppq);
        const int32_t last = stepOfPosition(rightEvent->ppq);
        // Guards the division as well: with both events on one step there is nothing to
        // interpolate. From step 2 at 0.2 to step 6 at 1.0, step 4 gets 0.6.
        if (last > first)
            for (int32_t i = first; i <= last; ++i)
                if (ArpPatternEvent* e = eventCovering(i))
                    setLaneValue(*e, std::clamp(a + float(i - first) * (b - a) / float(last - first), 0.0f, 1.0f));
        dragValue = laneValueAt(point.y);
        mouseDownPoint = point;
        // The event reached becomes the held one, and the next stretch of the drag starts from it.
        currentEvent = reached;
    }
    setLaneValue(*currentEvent, laneValueAt(point.y));
    showHint();
    setDirty();
}

void CPatternArpDisplay::drawVelocityLine(CPoint& where, const CButtonState& /*buttons*/)
{
    lineEndPoint = clampedPoint(where);
    setDirty();
    ArpPatternEvent* origin = currentEvent;
    ArpPatternEvent* reached = eventCovering(stepAt(lineEndPoint.x));
    if (!origin || !reached || reached == origin)
        return;
    // The value at the press, which stays fixed while the line is drawn. Each move therefore
    // recomputes the whole line from its origin instead of adding to the last result.
    const float a = dragValue;
    const float b = laneValueAt(lineEndPoint.y);
    const int32_t first = stepOfPosition(origin->ppq);
    const int32_t last = stepOfPosition(reached->ppq);
    if (first == last)
        return;
    const int32_t direction = last > first ? 1 : -1;
    // Runs in either direction, so the end is found by equality, not by a comparison. From step 8
    // at 1.0 to step 4 at 0.0, step 6 gets 1 + (-2 * -1) / -4 = 0.5.
    for (int32_t i = first;; i += direction) {
        if (ArpPatternEvent* e = eventCovering(i))
            e->velocity = std::clamp(a + float(i - first) * (b - a) / float(last - first), 0.0f, 1.0f);
        if (i == last)
            break;
    }
}

// Works in two ways. With octaveFollow set the event jumps to the row under the mouse; otherwise
// the vertical distance from the press moves the notes by semitones. Only the height matters, so
// sideways moves return at once.
void CPatternArpDisplay::dragNoteValue(CPoint& where, const CButtonState& /*buttons*/)
{
    if (where.y == lastDragPoint.y)
        return;
    lastDragPoint.y = where.y;
    const int32_t top = getZeroRow();
    const bool chord = chordRows();
    if (octaveFollow) {
        if (ArpPatternEvent* e = currentEvent) {
            int32_t h = rowAt(where.y);
            int32_t d = 0;
            // A drag that began on the note box keeps the semitone offset. On an end row an offset
            // pointing outwards would leave the range, so the octave gives way by one: top row 3
            // with offset 4 becomes octave 2 plus 4.
            if (dragPart == kArpPartNoteBox) {
                d = e->arp_note % 12;
                if (h == top && d > 0)
                    --h;
                else if (h == -top && d < 0)
                    ++h;
            }
            e->arp_note = d;
            e->arp_octave = h;
            e->note = d + 12 * h;
        }
    } else {
        // Always measured from the press, and downwards lowers the note. With a rowHeight of 24
        // each pixel is worth 0.03 semitones, so 100 pixels give 3.
        const double k = rowHeight > 0.0f ? (where.y - mouseDownPoint.y) * 0.06 * 12.0 / rowHeight : 0.0;
        const int32_t n = int32_t(std::lround(k));
        auto apply = [&](ArpPatternEvent& e, int32_t note, int32_t octave) {
            // Goes one semitone at a time so that limits and octave changes apply on the way: note
            // 11 in octave 0 raised by one reaches 12 and becomes note 0 in octave 1.
            for (int32_t i = 0; i < std::abs(n); ++i) {
                note += n > 0 ? -1 : 1;
                note = std::clamp(note, -12, 12);
                // In the end rows the offset may not point outwards at all, except in the chord
                // row layout, which allows up to 11 semitones beyond.
                if (octave == top)
                    note = std::min(note, chord ? 11 : 0);
                if (octave == -top)
                    note = std::max(note, chord ? -11 : 0);
                if (std::abs(note) >= 12) {
                    octave = std::clamp(octave + note / 12, -top, top);
                    note = 0;
                }
            }
            e.arp_note = note;
            e.arp_octave = octave;
            e.note = note + 12 * octave;
        };
        if (selection.empty()) {
            if (currentEvent)
                apply(*currentEvent, noteAtMouseDown, octaveAtMouseDown);
        } else {
            for (ArpSelectionEntry& entry : selection)
                if (isEventInList(entry.event))
                    apply(*entry.event, entry.dragStartNote, entry.dragStartOctave);
        }
    }
    hoverPart = kArpPartValueBox;
    hoveredEvent = currentEvent;
    setDirty();
}

void CPatternArpDisplay::dragLength(CPoint& where, const CButtonState& buttons)
{
    setCursor(strumEditMode ? 2 : 4);
    if ((where.x == lastDragPoint.x && where.y == lastDragPoint.y) || !currentEvent)
        return;
    hoverPart = kArpPartNoteBox;
    hoveredEvent = currentEvent;
    const float offset = stepWidth > 0.0f ? float(where.x - mouseDownPoint.x) / stepWidth : 0.0f;
    // Rounded down to quarter steps: length 1 dragged by 0.8 of a step gives 1.75.
    const float length = std::floor((lengthAtMouseDown + offset) * 4.0f) / 4.0f;
    auto apply = [&](ArpPatternEvent& e) {
        const int32_t step = stepOfPosition(e.ppq);
        // A note may not run into the next event or past the pattern's end, and never gets shorter
        // than 0.25. At step 4 with the next event at 6, a requested 3 becomes 2.
        const float fitting = std::min(length, float(freeStepsAfter(step)));
        e.length = fitting <= 0.25f ? 0.25f : std::min(fitting, float(stepCount - step));
    };
    // Without a selection the same drag also moves the note between rows, except in strum mode.
    // With one, the selected events get the same length, each cut to its own free space, and keep
    // their notes.
    if (selection.empty()) {
        apply(*currentEvent);
        if (!strumEditMode) {
            octaveFollow = 1;
            dragNoteValue(where, buttons);
        }
    } else {
        for (ArpSelectionEntry& entry : selection)
            if (isEventInList(entry.event))
                apply(*entry.event);
    }
    // Updated only here because dragNoteValue compares and stores the y itself; setting y earlier
    // would hide the vertical movement from it.
    lastDragPoint.x = where.x;
    setDirty();
}

// With the left button, draws one-step notes along the mouse; with the right one, erases or
// restores column by column, as decided at the press.
void CPatternArpDisplay::paintEvents(CPoint& where, const CButtonState& buttons)
{
    setCursor(0);
    const CPoint point = clampedPoint(where);
    setDirty();
    if (buttons & kLButton) {
        ArpPatternEvent* reached = eventWithColumnAt(point);
        // An empty column gets a new event without remembered values, and is then looked up again
        // through its column rectangle.
        if (!reached) {
            createEventAtStep(std::clamp(stepAt(point.x), 0, stepCount - 1), false);
            reached = eventWithColumnAt(point);
        }
        if (!currentEvent)
            currentEvent = reached;
        ArpPatternEvent* held = currentEvent;
        if (reached && held && reached != held) {
            octaveFollow = 1;
            const int32_t row = rowAt(point.y);
            dragValue = float(row);
            // Events longer than one step are not drawn over. Letting go of the held event makes
            // the next move start afresh from whatever lies under the mouse.
            if (held->length > 1.0f || reached->length > 1.0f) {
                currentEvent = nullptr;
                return;
            }
            int32_t first = stepOfPosition(held->ppq);
            int32_t last = stepOfPosition(reached->ppq);
            int32_t a = held->arp_octave;
            int32_t b = row;
            // For a leftward stroke the steps and their rows are swapped together, which keeps
            // each row with its own end.
            if (first > last) {
                std::swap(first, last);
                std::swap(a, b);
            }
            const int32_t top = getZeroRow();
            // Only events that exist are changed; a column the mouse skipped stays empty.
            for (int32_t i = first; i <= last; ++i) {
                ArpPatternEvent* e = eventCovering(i);
                if (!e)
                    continue;
                const float t = last > first ? float(i - first) / float(last - first) : 1.0f;
                e->velocity = 1.0f;
                e->length = 1.0f;
                // The cast cuts towards zero: from row 0 at step 2 to row 2 at step 6, step 4 gets
                // row 1 and step 5, at 1.5, also gets row 1.
                e->arp_octave = std::clamp(int32_t(float(a) + t * float(b - a)), -top, top);
                e->arp_note = 0;
                e->note = 12 * e->arp_octave;
            }
            currentEvent = reached;
        }
        if (octaveFollow && currentEvent) {
            ArpPatternEvent& e = *currentEvent;
            e.arp_octave = rowAt(point.y);
            e.arp_note = 0;
            e.note = 12 * e.arp_octave;
        }
        return;
    }
    if (!(buttons & kRButton))
        return;
    const int32_t step = stepAt(point.x);
    // One action per column: several moves within the same step must not erase or restore
    // repeatedly.
    if (step == lastPaintColumn_)
        return;
    lastPaintColumn_ = step;
    ArpPatternEvent* found = eventCovering(step);
    const bool restoring = dragValue >= 0.5f;
    // Restoring fills empty steps only and leaves existing events as they are; erasing removes
    // whichever event covers the step, even one that began earlier.
    if (!found) {
        currentEvent = restoring ? createEventAtStep(step, true) : nullptr;
    } else if (restoring) {
        currentEvent = found;
    } else {
        currentEvent = nullptr;
        deleteEvent(found);
    }
    hoveredEvent = currentEvent;
}

// ---- Mouse up and exit -------------------------------------------------------------------------

CMouseEventResult CPatternArpDisplay::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    followSequence();
    computeLayout();
    forgetStaleEvents();
    if (rubberBandActive) {
        rubberBandActive = false;
        CFrameLock guard(this);
        // Selected events that the band touched again are removed only now. removeFromSelection
        // alters selection alone, so walking pendingDeselection meanwhile is fine.
        for (const ArpSelectionEntry& pending : pendingDeselection)
            removeFromSelection(pending.event);
        pendingDeselection.clear();
    }
    // True only for a plain left click on an event's grid area: a drag would have changed
    // dragPart, and a modifier or second button would make the stored buttons differ. The event
    // moves to the clicked row and keeps its semitone: arp_note 5 on row 1 gives note 17.
    if (dragPart == kArpPartGrid && buttonsAtMouseDown == kLButton && currentEvent) {
        ArpPatternEvent& e = *currentEvent;
        const int32_t row = rowAt(mouseDownPoint.y);
        const int32_t limit = chordRows() ? 36 : 24;
        e.arp_note = e.arp_note % 12;
        e.arp_octave = row;
        e.note = std::clamp(e.arp_note + 12 * row, -limit, limit);
    }
    int32_t part = kArpPartNone;
    // Hit-tested again because the edit may have changed what lies under the mouse.
    hoveredEvent = findEventAt(where, part);
    hoverPart = part;
    hoverRow = rowAt(where.y);
    buttonsAtMouseDown = 0;
    currentEvent = nullptr;
    dragPart = kArpPartNone;
    octaveFollow = 0;
    setDirty();
    // The final state is handed over before the flag is cleared; once it is false, later mouse
    // moves pass nothing on.
    if (pressEdits_)
        handOverShownPattern();
    pressEdits_ = false;
    // Closes the undo step opened by the press, comparing against the state after the whole drag,
    // so one press makes one step. If the handler is gone by now, the record still has to be
    // freed.
    if (undoSnapshot) {
        if (undoHandler)
            undoHandler->endArpPatternEdit(arpIndex, static_cast<ArpPatternUndoRecord*>(undoSnapshot),
                                           edited_.lists(), kPatternEditText);
        else
            CUndoHandler::freeArpPatternRecord(static_cast<ArpPatternUndoRecord*>(undoSnapshot));
        undoSnapshot = nullptr;
    }
    if (CFrame* frame = getFrame())
        frame->setHintText("");
    return kMouseEventHandled;
}

CMouseEventResult CPatternArpDisplay::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // While an event is held the highlight stays, so a drag that leaves the display keeps showing
    // what it edits.
    if (!currentEvent) {
        hoveredEvent = nullptr;
        hoverPart = kArpPartNone;
        setDirty();
    }
    return kMouseEventHandled;
}

}  // namespace Merra
