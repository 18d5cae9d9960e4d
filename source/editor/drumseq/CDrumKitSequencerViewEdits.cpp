// The grid's editing: gestures, keys, drops, the two context menus and the event operations
// behind them, each change one undo step.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/editor/drumseq/DrumSeqNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"

namespace Merra {

// openMenu builds the note menu from these rows in this order, and onNoteMenuChosen tells the
// entries apart by tag alone. A "-" row becomes a separator, so its tag 0 is not used. The number
// of rows must agree with kNumNoteMenuEntries: a row too few would leave a null title at the end,
// from which openMenu would build a string.
const CDrumKitSequencerView::MenuEntry CDrumKitSequencerView::kNoteMenu[kNumNoteMenuEntries] = {
    {"Copy", fourCC("COPY"), MenuEnable::kSelection},
    {"Paste", fourCC("PAST"), MenuEnable::kClipboard},
    {"-", 0, MenuEnable::kAlways},
    {"Mirror L/R", kMirrorLeftRightTag, MenuEnable::kSelection},
    {"Mirror U/D", kMirrorUpDownTag, MenuEnable::kSelection},
    {"-", 0, MenuEnable::kAlways},
    {"Repeat 1x", kRepeatOnceTag, MenuEnable::kSelection},
    {"Repeat Quarter", kRepeatQuarterTag, MenuEnable::kSelection},
    {"Repeat all", kRepeatAllTag, MenuEnable::kSelection},
    {"-", 0, MenuEnable::kAlways},
    {"Fill 4th", fourCC("FLBT"), MenuEnable::kAlways},
    {"Fill offbeat", fourCC("FLOB"), MenuEnable::kAlways},
    {"Fill clap", fourCC("FLCP"), MenuEnable::kAlways},
    {"Fill all", fourCC("FLEH"), MenuEnable::kAlways},
    {"-", 0, MenuEnable::kAlways},
    {"Delete", fourCC("DELE"), MenuEnable::kSelection},
    {"-", 0, MenuEnable::kAlways},
    {"Clear", kClearTag, MenuEnable::kAlways},
    {"Clear and keep Kick", kClearKeepKickTag, MenuEnable::kAlways},
};

// count says how many of the eight values are in use and is the divisor in applyVelocityPattern,
// so it must lie in 1..8. The index advances once per quarter of a quarter note: four values
// repeat every quarter, eight every two quarters, and a single value goes to every selected event.
const CDrumKitSequencerView::VelocityPattern CDrumKitSequencerView::kVelocityPatterns[kNumVelocityPatterns] = {
    {"set to 100%", fourCC("set1"), 1, {1.0f}},
    {"Pattern 1", fourCC("pat1"), 4, {1.0f, 0.75f, 0.85f, 0.75f}},
    {"Pattern 2", fourCC("pat2"), 4, {1.0f, 0.25f, 0.5f, 0.75f}},
    {"Pattern 3", fourCC("pat3"), 4, {0.25f, 0.75f, 0.5f, 0.75f}},
    {"Pattern 4", fourCC("pat4"), 8, {0.5f, 0.25f, 0.25f, 1.0f, 0.5f, 0.25f, 0.5f, 1.0f}},
    {"Pattern 5", fourCC("pat5"), 8, {0.75f, 1.0f, 0.5f, 0.25f, 0.75f, 0.25f, 0.5f, 1.0f}},
};

namespace {

// These codes repeat the literals in kNoteMenu. If one side changes without the other, the entry
// still shows but onNoteMenuChosen no longer matches it.
constexpr int32_t kCopyTag = fourCC("COPY");
constexpr int32_t kPasteTag = fourCC("PAST");
constexpr int32_t kDeleteTag = fourCC("DELE");
constexpr int32_t kFillQuartersTag = fourCC("FLBT");
constexpr int32_t kFillOffbeatTag = fourCC("FLOB");
constexpr int32_t kFillClapTag = fourCC("FLCP");
constexpr int32_t kFillAllTag = fourCC("FLEH");

constexpr uint8_t kKeyLeft = 11, kKeyUp = 12, kKeyRight = 13, kKeyDown = 14, kKeyDelete = 22;
// Two 127ths per key press, about 0.016, so 64 presses cover the whole velocity range.
constexpr float kVelocityKeyStep = 2.0f / 127.0f;

// Copies of events, their positions relative to the earliest copied one. One for the process:
// a copy in one instance's editor pastes in another's.
struct SequencerClipboard {
    // Held for each access to events, since editors of several instances share the list.
    std::mutex mutex;
    // Held by value with the previous link cleared, so an entry outlives the pattern it was copied
    // from.
    std::vector<DrumSeqEvent> events;
};

SequencerClipboard& sequencerClipboard()
{
    // Created on first use; the language makes that first initialisation thread-safe.
    static SequencerClipboard clipboard;
    return clipboard;
}

// Direct writes of event fields, as the sequencer's own edits: no load replaces the list
// meanwhile, and the playing thread reads the fields inside the processing lock.
class EventFieldWrite {
public:
    // Takes the preset holder's lock first and the processing lock second, and holds both until
    // the object goes out of scope. Keep that scope short: the playing thread waits for the second
    // lock.
    explicit EventFieldWrite(CQuorvel* core)
        : load_(core && core->getPresetHolder() ? &core->getPresetHolder()->lock : nullptr),
          guard_(core ? core->getProcessingLock() : nullptr)
    {
    }

private:
    // The declaration order of these two members is the locking order, whatever the initialiser
    // list says; they are released in reverse.
    Core::Threads::ScopedLock load_;
    Core::Threads::ScopedLock guard_;
};

// The pick range of a cell in the velocity area: from half its reach before it to its reach.
bool inPickRange(const CRect& rect, double x, double share)
{
    // The reach is a share of the cell's width but at least 4 pixels, so narrow cells can still be
    // picked. A cell from 100 to 120 with share 0.75 reaches to 115 and is picked from 92.5 to
    // 115; a cell 4 pixels wide at 100 is picked from 98 to 104.
    const double t = rect.left + std::max(share * (rect.right - rect.left), 4.0);
    return x >= rect.left - (t - rect.left) / 2.0 && x <= t;
}

// A copy of the event added at the position with its pan, pitch and gate and the flam given;
// nothing more where the sequencer adds no event or only a placeholder.
void addCopy(CQuorvel* core, CDrumKitSequencer* sequencer, const DrumSeqEvent& copy, double position, int32_t flam)
{
    // addEvent takes only position, slot and velocity, so the remaining fields are written
    // afterwards, under the write locks taken below.
    DrumSeqEvent* added = sequencer->addEvent(position, copy.slot, copy.velocity);
    if (!added || sequencer->isPlaceholder(added))
        return;
    EventFieldWrite write(core);
    added->pan = copy.pan;
    added->pitch = copy.pitch;
    added->gate = copy.gate;
    added->flam = flam;
}

}  // namespace

// ---- Small helpers ------------------------------------------------------------------------------

void CDrumKitSequencerView::tell(const char* message)
{
    // Without a frame the message is dropped, so edits also work while the view is detached.
    if (CFrame* frame = getFrame())
        frame->notify(this, message);
}

// A cell without an event does not count, as the operations on the selection skip such cells too.
bool CDrumKitSequencerView::hasSelection() const
{
    return std::any_of(cells_.begin(), cells_.end(), [](const EventCell& c) { return c.selected && c.event; });
}

// The pointer leads into cells_ and dies with the next rebuildCells; callers that may have caused
// a rebuild must test again.
CDrumKitSequencerView::EventCell* CDrumKitSequencerView::hitTest(const CPoint& where)
{
    // The right and bottom edges are excluded, so a point on the border of two adjoining cells
    // hits just one. Where cells overlap, the first in the list wins.
    for (EventCell& cell : cells_)
        if (cell.event && where.x >= cell.rect.left && where.x < cell.rect.right && where.y >= cell.rect.top &&
            where.y < cell.rect.bottom)
            return &cell;
    return nullptr;
}

bool CDrumKitSequencerView::inNotesArea(const CPoint& where) const
{
    // All four edges count as inside here, unlike in hitTest.
    return where.x >= notes_.left && where.x <= notes_.right && where.y >= notes_.top && where.y <= notes_.bottom;
}

bool CDrumKitSequencerView::inVelocityArea(const CPoint& where) const
{
    return where.x >= velocity_.left && where.x <= velocity_.right && where.y >= velocity_.top &&
           where.y <= velocity_.bottom;
}

int32_t CDrumKitSequencerView::gridRow(const CPoint& where) const
{
    // Written as a negation so that a NaN height is refused along with zero.
    if (!(rowHeight_ > 0.0f))
        return -1;
    // Rows are counted from the top while slots count from the bottom. With the area's top at 100
    // and rows 20 high, y = 130 gives row 1 and so slot 10, and y = 335 gives row 11 and slot 0.
    const double rows = std::floor(float(float(where.y) - float(notes_.top)) / rowHeight_);
    // Far above or below the view the quotient leaves the int range; it still names an edge row.
    const double slot = double(kNumRows - 1) - std::clamp(rows, -1.0e6, 1.0e6);
    // Points above the top row yield slot 11 and points below the bottom row slot 0, so a drag
    // outside the grid sticks to the nearest row.
    return slot > double(kNumRows - 2) ? kNumRows - 1 : slot < 0.0 ? 0 : int32_t(slot);
}

double CDrumKitSequencerView::gridStepPosition(const CPoint& where) const
{
    if (!(stepWidth_ > 0.0f))
        return -1.0;
    // The distance is cut to whole steps, which picks the step under the point. With steps 10
    // wide, 47 pixels from the left edge is step 4: position 1.0 on the straight grid, 4/3 on the
    // triplet grid. The result is not limited to the pattern length, and it is negative from one
    // step left of the view onwards.
    const double step = std::trunc(float(float(where.x) - float(getViewSize().left)) / stepWidth_);
    return step * stepLength();
}

void CDrumKitSequencerView::previewEvent(const DrumSeqEvent& event)
{
    // An event with a negative slot belongs to no drum and is not played.
    if (!core_ || event.slot < 0)
        return;
    const float values[4] = {event.pitch, event.pan, event.gate, event.velocity};
    core_->previewDrumSlotWithParams(event.slot, values);
}

// ---- Undo ---------------------------------------------------------------------------------------

void CDrumKitSequencerView::holdUndoSnapshot()
{
    // Must run before the first change of a gesture. A snapshot already held is kept, so repeated
    // calls during a drag still leave the state from before the drag.
    CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr;
    if (!undoSnapshot_ && undo)
        undoSnapshot_ = undo->captureDrumSequence();
}

void CDrumKitSequencerView::commitUndoSnapshot()
{
    // Taking the snapshot out first empties the member, so a second commit without a new hold does
    // nothing.
    DrumSequenceCapture* snapshot = takeUndoSnapshot();
    if (!snapshot)
        return;
    // The snapshot is handed to the undo handler; with no handler to take it, it is deleted here.
    if (CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr)
        undo->drumSequenceEdited(snapshot, nullptr);
    else
        delete snapshot;
}

// The caller becomes the owner and must store, hand on or delete the result, which is null when
// nothing is held.
DrumSequenceCapture* CDrumKitSequencerView::takeUndoSnapshot()
{
    DrumSequenceCapture* snapshot = undoSnapshot_;
    undoSnapshot_ = nullptr;
    return snapshot;
}

void CDrumKitSequencerView::setUndoSnapshot(DrumSequenceCapture* snapshot)
{
    // The view takes ownership and frees what it held before. The comparison keeps a snapshot that
    // is set a second time from being deleted and then stored.
    if (snapshot != undoSnapshot_)
        delete undoSnapshot_;
    undoSnapshot_ = snapshot;
}

// ---- Event operations ---------------------------------------------------------------------------

void CDrumKitSequencerView::deselectAll()
{
    CFrameLock lock(getFrame());
    // If this finds duplicates, the cells are rebuilt and pointers into them are gone. onMouseDown
    // therefore runs its hit test again after calling deselectAll.
    removeDuplicateEvents(true);
    for (EventCell& cell : cells_) {
        cell.selected = false;
        // Brings the snapshot back to the real velocity, so that later velocity keys start from
        // what the event has now.
        if (cell.event)
            cell.velocitySnapshot = cell.event->velocity;
    }
}

void CDrumKitSequencerView::removeDuplicateEvents(bool preferSelected)
{
    CFrameLock lock(getFrame());
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer)
        return;
    // Victims are only marked in the loops and removed afterwards, so the indices stay valid while
    // the pairs are compared.
    std::vector<bool> victim(cells_.size(), false);
    bool any = false;
    for (size_t a = 0; a < cells_.size(); ++a) {
        for (size_t b = 0; b < cells_.size(); ++b) {
            if (a == b || victim[a] || victim[b])
                continue;
            // Positions are cut to whole 1/10000 of a quarter: 1.00001 and 1.00004 both become
            // 10000 and count as one. Two cells that refer to the same event are not a duplicate
            // pair, as removing one would remove the note itself.
            const DrumSeqEvent* ea = cells_[a].event.get();
            const DrumSeqEvent* eb = cells_[b].event.get();
            if (!ea || !eb || ea == eb || ea->slot != eb->slot ||
                int64_t(ea->position * 10000.0) != int64_t(eb->position * 10000.0))
                continue;
            // The pair is met first with a before b.
            const size_t first = std::min(a, b), second = std::max(a, b);
            // A selected first cell stays when the selection is preferred, even if the second is
            // selected too; in the other cases the first goes. Of three unselected duplicates the
            // first two are marked in turn and the last remains.
            const bool keepFirst = preferSelected && cells_[first].selected;
            victim[keepFirst ? second : first] = true;
            any = true;
        }
    }
    // Without a victim the cells stay valid, and with them the selection and hit targets.
    if (!any)
        return;
    // The cells still share ownership of their events here, so the pointers handed to removeEvent
    // are good until rebuildCells replaces the list.
    for (size_t i = 0; i < cells_.size(); ++i)
        if (victim[i])
            sequencer->removeEvent(cells_[i].event.get());
    rebuildCells();
    setDirty(true);
}

void CDrumKitSequencerView::moveSelection(double dx, int32_t slotChange)
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer)
        return;
    // The selection moves as a block: a first pass finds its outermost slots and positions, and a
    // second applies one common shift, so its events keep their distances to one another.
    CFrameLock lock(getFrame());
    // These starting values lie outside the slots on opposite sides, so the first selected event
    // sets both.
    int32_t lowSlot = kNumRows, highSlot = -1;
    double earliest = 0.0, latest = 0.0;
    bool any = false;
    for (const EventCell& cell : cells_) {
        if (!cell.selected || !cell.event)
            continue;
        const DrumSeqEvent& e = *cell.event;
        lowSlot = std::min(lowSlot, e.slot);
        highSlot = std::max(highSlot, e.slot);
        earliest = any ? std::min(earliest, e.position) : e.position;
        latest = any ? std::max(latest, e.position) : e.position;
        any = true;
    }
    if (!any)
        return;
    // One event at the limit holds back the whole selection in time. With the latest at 15.5 a
    // step of 0.25 is allowed, at 15.75 it is dropped for all; a row change asked for in the same
    // call is still carried out.
    if (!std::isfinite(dx) || earliest + dx < 0.0 || latest + dx > kLastMovePosition)
        dx = 0.0;
    // Likewise for the rows: if the top event is in slot 11, moving up leaves every selected event
    // in its row.
    if (lowSlot + slotChange < 0 || highSlot + slotChange > kNumRows - 1)
        slotChange = 0;
    const bool triplet = isTriplet();
    for (EventCell& cell : cells_) {
        if (!cell.selected || !cell.event)
            continue;
        DrumSeqEvent& e = *cell.event;
        {
            // Each event carries a position for either grid. The active grid's one is shifted and
            // the other derived from it, so the two stay in step. The inner block ends the write,
            // and with it both locks, before snapEventToGrid is called.
            EventFieldWrite write(core_);
            e.slot += slotChange;
            if (triplet) {
                e.positionTriplet += dx;
                e.positionNormal = CDrumKitSequencer::quantizePosition(e.positionTriplet, false);
            } else {
                e.positionNormal += dx;
                e.positionTriplet = CDrumKitSequencer::quantizePosition(e.positionNormal, true);
            }
        }
        sequencer->snapEventToGrid(&e);
    }
    // The cells are not rebuilt after the sort: selection and targetCell_ must survive, because a
    // drag calls this method again with every mouse move.
    if (slotChange != 0 || dx != 0.0)
        sequencer->sortEvents();
    // Only a change of row is heard, and each slot sounds once, through its first selected event,
    // however many of them moved.
    if (slotChange != 0 && previewOn_) {
        for (int32_t slot = 0; slot < kNumRows; ++slot)
            for (const EventCell& cell : cells_)
                if (cell.selected && cell.event && cell.event->slot == slot) {
                    previewEvent(*cell.event);
                    break;
                }
    }
}

void CDrumKitSequencerView::clearEvents(int32_t tag)
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer || cells_.empty())
        return;
    CFrameLock lock(getFrame());
    // Removal works on the sequencer's list while the loop walks the cells, which stay as they are
    // until rebuildCells.
    for (const EventCell& cell : cells_)
        if (cell.event && !(tag == kClearKeepKickTag && cell.event->slot == 0))
            sequencer->removeEvent(cell.event.get());
    rebuildCells();
    tell(DrumSeqMessage::SelectedEventChanged);
    setDirty(true);
}

void CDrumKitSequencerView::copySelection()
{
    // An empty selection leaves the earlier clipboard contents in place.
    if (!hasSelection())
        return;
    double lowest = 0.0;
    bool any = false;
    for (const EventCell& cell : cells_)
        if (cell.selected && cell.event) {
            lowest = any ? std::min(lowest, cell.event->position) : cell.event->position;
            any = true;
        }
    SequencerClipboard& clipboard = sequencerClipboard();
    // Held from the clearing to the last entry, so a paste in another editor cannot read a
    // half-filled clipboard.
    const std::lock_guard<std::mutex> guard(clipboard.mutex);
    clipboard.events.clear();
    for (const EventCell& cell : cells_)
        if (cell.selected && cell.event) {
            // Only position is made relative to the earliest event: 2.0 and 2.5 are stored as 0
            // and 0.5. The two grid positions are copied as they are, which does no harm since
            // addCopy passes on position alone.
            DrumSeqEvent copy = *cell.event;
            copy.position -= lowest;
            copy.previous = nullptr;
            clipboard.events.push_back(copy);
        }
}

int32_t CDrumKitSequencerView::getClipboardSize()
{
    SequencerClipboard& clipboard = sequencerClipboard();
    const std::lock_guard<std::mutex> guard(clipboard.mutex);
    return int32_t(clipboard.events.size());
}

void CDrumKitSequencerView::resetClipboard()
{
    SequencerClipboard& clipboard = sequencerClipboard();
    const std::lock_guard<std::mutex> guard(clipboard.mutex);
    clipboard.events.clear();
}

void CDrumKitSequencerView::pasteAt(const CPoint& where)
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    // The step under the point becomes the new place of the earliest copied event: entries at 0
    // and 0.5 pasted at position 4 land on 4 and 4.5. A negative result means no steps, or a point
    // left of the grid, and nothing is pasted.
    const double offset = gridStepPosition(where);
    if (!sequencer || offset < 0.0)
        return;
    // The list is copied out so that the clipboard's mutex is free again before the sequencer is
    // called.
    std::vector<DrumSeqEvent> copies;
    {
        SequencerClipboard& clipboard = sequencerClipboard();
        const std::lock_guard<std::mutex> guard(clipboard.mutex);
        copies = clipboard.events;
    }
    // The flam is passed as 0, so pasted events arrive without the one they were copied with;
    // repeatSelection keeps it.
    for (const DrumSeqEvent& copy : copies)
        addCopy(core_, sequencer, copy, float(copy.position + offset), 0);
    rebuildCells();
    setDirty(true);
    // Has to follow rebuildCells, because duplicates are looked for among the cells and the pasted
    // events have none before. The rebuild has deselected everything, so there is no selection to
    // prefer.
    removeDuplicateEvents(false);
}

void CDrumKitSequencerView::mirrorSelection(int32_t tag)
{
    // Mirrors the selection about its own middle, so it fills the same span and rows as before and
    // needs no range check.
    CFrameLock lock(getFrame());
    const EventCell* earliest = nullptr;
    const EventCell* latest = nullptr;
    int32_t lowSlot = kNumRows, highSlot = -1;
    for (const EventCell& cell : cells_) {
        if (!cell.selected || !cell.event)
            continue;
        if (!earliest || cell.event->position < earliest->event->position)
            earliest = &cell;
        if (!latest || cell.event->position > latest->event->position)
            latest = &cell;
        lowSlot = std::min(lowSlot, cell.event->slot);
        highSlot = std::max(highSlot, cell.event->slot);
    }
    if (!earliest)
        return;
    // The two ends are read before any event moves: one of them is among the mirrored.
    const DrumSeqEvent first = *earliest->event, last = *latest->event;
    for (EventCell& cell : cells_) {
        if (!cell.selected || !cell.event)
            continue;
        DrumSeqEvent& e = *cell.event;
        // Taken anew for each event, so the locks are free between events and before the sort
        // below.
        EventFieldWrite write(core_);
        if (tag == kMirrorLeftRightTag) {
            // Events at 1, 1.25 and 2 go to 2, 1.75 and 1. The two grid positions are mirrored
            // about the ends' own values in the same way, so that all three fields change
            // together.
            e.position = first.position + last.position - e.position;
            e.positionNormal = first.positionNormal + last.positionNormal - e.positionNormal;
            e.positionTriplet = first.positionTriplet + last.positionTriplet - e.positionTriplet;
        } else if (tag == kMirrorUpDownTag) {
            // With rows 2 to 5 selected, slot 3 becomes 4 and slot 2 becomes 5.
            e.slot = lowSlot + highSlot - e.slot;
        }
    }
    // Mirrored events are sorted and their shuffle delays set anew, as moved ones are.
    if (CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr) {
        sequencer->sortEvents();
        if (tag == kMirrorLeftRightTag)
            sequencer->applyShuffle();
    }
    setDirty(true);
}

void CDrumKitSequencerView::repeatSelection(int32_t tag)
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer || (tag != kRepeatOnceTag && tag != kRepeatQuarterTag && tag != kRepeatAllTag))
        return;
    CFrameLock lock(getFrame());
    // Copies by value: the code below rewrites their positions without touching the events of the
    // pattern.
    std::vector<DrumSeqEvent> copies;
    double m = 0.0, o = 0.0;
    for (const EventCell& cell : cells_)
        if (cell.selected && cell.event) {
            m = copies.empty() ? cell.event->position : std::min(m, cell.event->position);
            o = copies.empty() ? cell.event->position : std::max(o, cell.event->position);
            copies.push_back(*cell.event);
        }
    if (copies.empty())
        return;
    // The selection's extent in whole quarters. For events at 4.0 and 4.5 the sum is 1.5 and the
    // span 1.
    const double span = double(int32_t(1.0 - m + o));
    const double step = stepLength();
    double offset = 0.0, period = 0.0;
    // Quarter repeats keep each event's place within the quarter. Events at 4.0 and 4.5 become 0
    // and 0.5, the first pass starts at 5 and each further one a quarter later: 5, 5.5, 6, 6.5.
    if (tag == kRepeatQuarterTag) {
        for (DrumSeqEvent& copy : copies)
            copy.position = std::fmod(copy.position, span);
        offset = span + double(int32_t(m));
        period = span;
    } else {
        // The other repeats follow directly, one step after the last event. On the straight grid,
        // events at 0 and 0.5 give offset and period 0.75, so the copies land on 0.75 and 1.25,
        // then on 1.5 and 2.0.
        for (DrumSeqEvent& copy : copies)
            copy.position -= m;
        offset = o + step;
        period = o - m + step;
    }
    const double length = double(patternLength_);
    // Every pass moves on by at least a step: the loop ends at the pattern's end.
    period = std::max(period, step);
    bool fitted = true;
    while (fitted) {
        fitted = false;
        for (const DrumSeqEvent& copy : copies) {
            // A copy beyond the pattern's end is skipped rather than ending the pass, because the
            // copies are not sorted and a later one may still fit.
            const double at = offset + copy.position;
            if (!(at < length))
                continue;
            // Set before the event is added, so the end of the loop depends on positions alone and
            // not on whether the sequencer accepts the event.
            fitted = true;
            addCopy(core_, sequencer, copy, at, copy.flam);
        }
        // A single repeat ends after one pass, cut off at the pattern's end if need be.
        if (tag == kRepeatOnceTag)
            break;
        offset += period;
    }
    sequencer->applyShuffle();
    // The rebuild leaves both the originals and the copies deselected.
    rebuildCells();
    setDirty(true);
}

void CDrumKitSequencerView::fillRow(int32_t tag, const CPoint& where)
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    const int32_t slot = gridRow(where);
    if (!sequencer || slot < 0)
        return;
    // Without a change below this fills the quarters: 0, 1, 2 and so on. In a pattern of 4 the
    // clap fill sets 1 and 3; the offbeat fill sets 0.5, 1.5 and so on, or on the triplet grid the
    // last third of each quarter.
    double position = 0.0, spacing = 1.0;
    if (tag == kFillOffbeatTag)
        position = isTriplet() ? 2.0 / 3.0 : 0.5;
    else if (tag == kFillClapTag)
        position = 1.0, spacing = 2.0;
    else if (tag == kFillAllTag)
        spacing = stepLength();
    else if (tag != kFillQuartersTag)
        return;
    // Events are added at full velocity without looking at what the row holds already; where two
    // then share a position, the duplicate pass below leaves one. That pass needs the rebuilt
    // cells to see the new events.
    for (; position < double(patternLength_); position += spacing)
        sequencer->addEvent(position, slot, 1.0f);
    rebuildCells();
    removeDuplicateEvents(false);
    setDirty(true);
}

void CDrumKitSequencerView::deleteSelection()
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer)
        return;
    CFrameLock lock(getFrame());
    for (const EventCell& cell : cells_)
        if (cell.selected && cell.event)
            sequencer->removeEvent(cell.event.get());
    rebuildCells();
    tell(DrumSeqMessage::SelectedEventChanged);
    setDirty(true);
}

void CDrumKitSequencerView::applyVelocityPattern(int32_t tag)
{
    const VelocityPattern* pattern = nullptr;
    for (const VelocityPattern& p : kVelocityPatterns)
        if (p.tag == tag)
            pattern = &p;
    // A null menu item arrives here as tag 0, matches no pattern and changes nothing.
    if (!pattern)
        return;
    CFrameLock lock(getFrame());
    const bool triplet = isTriplet();
    for (EventCell& cell : cells_) {
        if (!cell.selected || !cell.event)
            continue;
        // The value follows from the event's place in time, not from its order in the selection,
        // so gaps do not shift the pattern. Triplet positions are first put on the straight grid.
        const double ppq = cell.event->position;
        const double p = triplet ? CDrumKitSequencer::quantizePosition(ppq, false) : std::fmod(ppq, 2.0);
        // An event at 2.75 on the straight grid gives 0.75 after the remainder, so index 3: the
        // fourth value of a pattern of four.
        const int64_t index = int64_t(4.0 * p) % pattern->count;
        EventFieldWrite write(core_);
        // The remainder of a negative number is negative in C++, so it is brought back into the
        // table.
        cell.event->velocity = pattern->values[index < 0 ? index + pattern->count : index];
    }
    setDirty(true);
}

// ---- Menus --------------------------------------------------------------------------------------

void CDrumKitSequencerView::openMenu(int32_t menuTag, const CPoint& where)
{
    if (!menu_)
        return;
    // One menu object serves both menus and is filled anew at each opening, so the enabled entries
    // match the selection and clipboard of that moment.
    menu_->removeAllEntries();
    menu_->setTag(menuTag);
    const bool selection = hasSelection();
    if (menuTag == kNoteMenuTag) {
        const bool clipboard = getClipboardSize() > 0;
        for (const MenuEntry& entry : kNoteMenu) {
            if (std::string(entry.title) == "-") {
                menu_->addSeparator();
                continue;
            }
            const bool enabled = entry.enable == MenuEnable::kAlways ||
                                 (entry.enable == MenuEnable::kSelection && selection) ||
                                 (entry.enable == MenuEnable::kClipboard && clipboard);
            if (CMenuItem* item = menu_->addEntry(entry.title, -1, enabled ? 0 : CMenuItem::kDisabled))
                item->setTag(entry.tag);
        }
        // The callback is replaced along with the entries; the other menu's handler would not know
        // these tags.
        menu_->setSelectCallback([this](CMenuItem* item) { onNoteMenuChosen(item); });
    } else {
        for (const VelocityPattern& entry : kVelocityPatterns)
            if (CMenuItem* item = menu_->addEntry(entry.title, -1, selection ? 0 : CMenuItem::kDisabled))
                item->setTag(entry.tag);
        menu_->setSelectCallback([this](CMenuItem* item) { onVelocityMenuChosen(item); });
    }
    menu_->setViewSize(CRect(where.x, where.y, where.x, where.y), false);
    // A copy is converted to frame coordinates for the popup, while the menu's own rectangle keeps
    // the point as it was given.
    CPoint at = where;
    localToFrame(at);
    menu_->popupAt(at);
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
}

void CDrumKitSequencerView::_prepareContext_Notes(const CPoint& where) { openMenu(kNoteMenuTag, where); }

void CDrumKitSequencerView::_prepareContext_velocity(const CPoint& where) { openMenu(kVelocityMenuTag, where); }

void CDrumKitSequencerView::onNoteMenuChosen(CMenuItem* item)
{
    // The entry is its own step; a snapshot the velocity area's press held goes.
    setUndoSnapshot(nullptr);
    holdUndoSnapshot();
    const int32_t tag = item ? item->getTag() : 0;
    // Paste and the fills act at pressPoint_, where onMouseDown saw the click that opened the
    // menu, since the callback brings no position. A null item has tag 0 and matches no branch.
    if (tag == kCopyTag)
        copySelection();
    else if (tag == kPasteTag)
        pasteAt(pressPoint_);
    else if (tag == kMirrorLeftRightTag || tag == kMirrorUpDownTag)
        mirrorSelection(tag);
    else if (tag == kRepeatOnceTag || tag == kRepeatQuarterTag || tag == kRepeatAllTag)
        repeatSelection(tag);
    else if (tag == kFillQuartersTag || tag == kFillOffbeatTag || tag == kFillClapTag || tag == kFillAllTag)
        fillRow(tag, pressPoint_);
    else if (tag == kDeleteTag)
        deleteSelection();
    else if (tag == kClearTag || tag == kClearKeepKickTag)
        clearEvents(tag);
    commitUndoSnapshot();
}

void CDrumKitSequencerView::onVelocityMenuChosen(CMenuItem* item)
{
    setUndoSnapshot(nullptr);
    holdUndoSnapshot();
    applyVelocityPattern(item ? item->getTag() : 0);
    tell(DrumSeqMessage::EventVelocityChanged);
    commitUndoSnapshot();
}

// ---- Mouse --------------------------------------------------------------------------------------

CMouseEventResult CDrumKitSequencerView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CFrame* frame = getFrame();
    if (frame)
        frame->setFocusView(this);
    CFrameLock lock(frame);
    gestureMode_ = decideMode(where, buttons);
    setCursorFor(gestureMode_);
    // Kept unchanged for the whole gesture: it anchors the rubber band and the velocity line and
    // tells the menu entries where to act.
    pressPoint_ = where;
    currentPoint_ = where;
    // A place far off the grid, so that a new velocity gesture does not go on with the bar of the
    // last one.
    rememberedVelocityX_ = -1000.0f;
    velocityLabelCell_ = nullptr;

    if (gestureMode_ == kVelocityDrag) {
        if (buttons == kLButton) {
            holdUndoSnapshot();
            // A press away from every selected bar drops the selection; otherwise velocityDrag
            // would go on changing the selected events instead of the one under the pointer.
            bool picked = false;
            for (const EventCell& cell : cells_)
                picked = picked || (cell.selected && inPickRange(cell.rect, where.x, 0.75));
            if (hasSelection() && !picked)
                deselectAll();
            // Runs the move handler at once, so a click without any movement already sets the
            // velocity.
            return onMouseMoved(where, buttons);
        }
        if (buttons == kRButton) {
            holdUndoSnapshot();
            _prepareContext_velocity(where);
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        return onMouseMoved(where, buttons);
    }
    if ((buttons & kRButton) && gestureMode_ == kSelecting) {
        _prepareContext_Notes(where);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const bool shift = (buttons & kShift) != 0;
    if (gestureMode_ == kSelecting && inNotesArea(where)) {
        if (!(buttons & kLButton))
            return onMouseMoved(where, buttons);
        EventCell* hit = hitTest(where);
        // A plain press on a selected event starts dragging the whole selection. With Shift it
        // takes that event out, and hit is cleared so that nothing becomes the drag target.
        if (hit && hit->selected) {
            if (!shift) {
                gestureMode_ = kDraggingEvents;
            } else {
                hit->selected = false;
                hit->velocitySnapshot = hit->event->velocity;
                hit = nullptr;
            }
        } else if (hit) {
            if (!shift) {
                deselectAll();
                hit = hitTest(where);  // a duplicate that went takes its cell with it
            }
            // Reached with the old selection cleared, or with Shift and the old selection kept,
            // which adds this event to it.
            if (hit) {
                hit->selected = true;
                hit->velocitySnapshot = hit->event->velocity;
                gestureMode_ = kDraggingEvents;
            }
        } else {
            if (!shift)
                deselectAll();
            if (frame)
                frame->setFocusView(this);
            gestureMode_ = kRubberBand;
            currentPoint_ = pressPoint_;
        }
        // The event under the pointer is the anchor of the drag: dragTarget moves the selection so
        // that this one follows the mouse. It is null for a rubber band.
        targetCell_ = hit;
        tell(DrumSeqMessage::SelectedEventChanged);
        setDirty(true);
        return onMouseMoved(where, buttons);
    }
    if (gestureMode_ == kDrawing) {
        EventCell* hit = hitTest(where);
        if (hit) {
            if (hit->event->slot >= 0 && previewOn_)
                previewEvent(*hit->event);
            // Without the left button nothing is picked up. A right press goes on to onMouseMoved,
            // which erases the event under the pointer.
            if (!(getMouseButtons() & kLButton) && !(buttons & kLButton)) {
                if (buttons & kRButton) {
                    setDirty(true);
                    return onMouseMoved(where, buttons);
                }
                tell(DrumSeqMessage::SelectedEventChanged);
                gestureMode_ = kIdle;
                return kMouseEventHandled;
            }
            if (!hit->selected) {
                deselectAll();
                hit = hitTest(where);
            } else {
                // Stays set only until the mouse moves, as onMouseMoved clears it. A click on a
                // selected event without a drag thus ends in onMouseUp with everything deselected,
                // while a drag keeps the selection. That is why this branch returns without
                // calling onMouseMoved.
                reselect_ = true;
            }
            if (hit) {
                if (!hit->selected)
                    hit->velocitySnapshot = hit->event->velocity;
                hit->selected = true;
            }
            targetCell_ = hit;
            tell(DrumSeqMessage::SelectedEventChanged);
            gestureMode_ = kDraggingEvents;
            setDirty(true);
            return kMouseEventHandled;
        }
        if (buttons & kLButton) {
            // Counted before deselectAll, which clears the flags.
            int32_t selectedBefore = 0;
            for (const EventCell& cell : cells_)
                selectedBefore += cell.selected ? 1 : 0;
            deselectAll();
            const int32_t slot = gridRow(where);
            const double position = gridStepPosition(where);
            CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
            if (selectedBefore <= 1 && sequencer && slot >= 0 && position >= 0.0) {
                // Taken before the event is added, so that undo removes the new note together with
                // any drag that follows.
                holdUndoSnapshot();
                sequencer->addEvent(float(position), slot, 1.0f);
                rebuildCells();
                // The rebuild made new cells, so the new event's one is searched by slot and
                // position. The tolerance absorbs the rounding of the position to float, as with
                // thirds on the triplet grid.
                for (EventCell& cell : cells_)
                    if (cell.event && cell.event->slot == slot && std::fabs(cell.event->position - position) < 1e-6) {
                        cell.selected = true;
                        cell.velocitySnapshot = cell.event->velocity;
                        targetCell_ = &cell;
                    }
                if (previewOn_ && core_)
                    core_->previewDrumSlot(slot);
                // The new note can be dragged on in the same press.
                gestureMode_ = kDraggingEvents;
                tell(DrumSeqMessage::SelectedEventChanged);
            } else {
                // Two or more selected: the click only clears the selection.
                gestureMode_ = kIdle;
            }
            setDirty(true);
            return kMouseEventHandled;
        }
        // The gesture stays kDrawing, so moving on with the right button held erases the events
        // the pointer meets.
        if (buttons == kRButton) {
            deselectAll();
            setDirty(true);
            return kMouseEventHandled;
        }
        tell(DrumSeqMessage::SelectedEventChanged);
        gestureMode_ = kIdle;
        return kMouseEventHandled;
    }
    if (gestureMode_ == kDraggingDivider) {
        // Only the plain left button, without modifiers, drags the divider.
        if (buttons != kLButton)
            gestureMode_ = kIdle;
        return onMouseMoved(where, buttons);
    }
    if (gestureMode_ == kVelocityLine) {
        setDirty(true);
        currentPoint_ = pressPoint_;
        return kMouseEventHandled;
    }
    setDirty(true);
    return onMouseMoved(where, buttons);
}

void CDrumKitSequencerView::eraseAt(const CPoint& where)
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    EventCell* hit = hitTest(where);
    targetCell_ = hit;
    if (!hit || !sequencer)
        return;
    CFrameLock lock(getFrame());
    sequencer->removeEvent(hit->event.get());
    // The rebuild invalidates hit and targetCell_ alike, hence the reset below.
    rebuildCells();
    targetCell_ = nullptr;
    setDirty(true);
}

void CDrumKitSequencerView::dragTarget(const CPoint& where, const CButtonState& buttons)
{
    if (!targetCell_ || !targetCell_->event)
        return;
    const int32_t row = gridRow(where);
    double position = -1.0;
    // With Control the target follows the pointer freely, otherwise it jumps from step to step. At
    // 40 pixels per quarter and steps of 10 pixels, 57 pixels from the left is 1.425 with Control
    // and 1.25 without.
    if (buttons & kControl) {
        if (pixelsPerQuarter_ > 0.0f)
            position = float(float(where.x) - float(getViewSize().left)) / pixelsPerQuarter_;
    } else {
        position = gridStepPosition(where);
    }
    if (row < 0 || !std::isfinite(position))
        return;
    // The distance is measured from where the target is now, not from the press, so a move that
    // was refused at an edge is tried afresh with the next mouse position.
    const DrumSeqEvent& target = *targetCell_->event;
    // Left of the view the unquantised position goes below 0: the move then keeps the positions.
    moveSelection(position - target.position, std::clamp(row, 0, kNumRows - 1) - target.slot);
}

float CDrumKitSequencerView::velocityAt(double y) const
{
    // The top 4 pixels belong to the divider and are left out of the scale. With the area from 300
    // to 404, y = 304 is full velocity, 354 is one half and 404 is zero; points outside are
    // limited to 0 and 1.
    const float span = float(velocity_.bottom - 4.0 - velocity_.top);
    // An area without height has no scale, so the last dragged velocity is returned.
    if (!(span > 0.0f))
        return dragVelocity_;
    return std::clamp(1.0f - (float(y) - 4.0f - float(velocity_.top)) / span, 0.0f, 1.0f);
}

void CDrumKitSequencerView::velocityDrag(const CPoint& where)
{
    const float v = velocityAt(where.y);
    dragVelocity_ = v;
    std::vector<EventCell*> collected;
    bool anySelected = false;
    for (EventCell& cell : cells_) {
        if (!cell.event)
            continue;
        // The remembered x moves on only when the pointer reaches a bar that was not in reach of
        // the old x. Between two bars the last one therefore goes on following the mouse.
        const bool underX = inPickRange(cell.rect, where.x, 0.5);
        const bool underRemembered = inPickRange(cell.rect, rememberedVelocityX_, 0.5);
        if (underX && !underRemembered)
            rememberedVelocityX_ = float(where.x);
        if (underX || underRemembered || cell.selected)
            collected.push_back(&cell);
        anySelected = anySelected || cell.selected;
    }
    {
        EventFieldWrite write(core_);
        for (EventCell* cell : collected) {
            // With a selection, all selected events take the same velocity and the unselected one
            // under the pointer is left alone.
            if (anySelected && !cell->selected)
                continue;
            cell->event->velocity = v;
            cell->velocitySnapshot = v;
            velocityLabelCell_ = cell;
        }
    }
    tell(DrumSeqMessage::EventVelocityChanged);
    setDirty(true);
}

void CDrumKitSequencerView::updateVelocityLine(const CPoint& where)
{
    currentPoint_.x = where.x;
    // Less than 4 whole pixels of height difference keeps the line level: pressed at 350, a
    // pointer at 353 still draws at 350, while 354 is taken as it is.
    currentPoint_.y = std::abs(int32_t(pressPoint_.y - where.y)) >= 4 ? where.y : pressPoint_.y;
    clampPointToRect(currentPoint_, velocity_);
    setDirty(true);
}

void CDrumKitSequencerView::applyVelocityLine(const CPoint& from, const CPoint& to)
{
    // Ordered by x, so a line drawn from right to left gives the same result as one drawn from
    // left to right.
    CPoint left = from, right = to;
    if (left.x > right.x)
        std::swap(left, right);
    const float vL = velocityAt(left.y), vR = velocityAt(right.y);
    const bool anySelected = hasSelection();
    const double width = right.x - left.x;
    EventFieldWrite write(core_);
    for (EventCell& cell : cells_) {
        if (!cell.event || (anySelected && !cell.selected))
            continue;
        // Cells that the line only touches at an edge are included.
        if (!(left.x <= cell.rect.right && cell.rect.left <= right.x))
            continue;
        // A line without width gives the events at its x the velocity where it started.
        const double t = width > 0.0 ? std::clamp(((cell.rect.left + cell.rect.right) / 2.0 - left.x) / width, 0.0, 1.0) : 0.0;
        cell.event->velocity = float(vL + t * (vR - vL));
        cell.velocitySnapshot = cell.event->velocity;
    }
}

CMouseEventResult CDrumKitSequencerView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    reselect_ = false;
    // While no button gesture runs, the mode under the pointer only chooses the cursor;
    // gestureMode_ stays idle.
    int32_t mode = gestureMode_;
    if (gestureMode_ == kIdle)
        mode = decideMode(where, buttons);
    else if (gestureMode_ != kRubberBand && !undoSnapshot_)
        holdUndoSnapshot();
    setCursorFor(mode);
    // During a velocity line updateVelocityLine sets this point itself, levelled and kept inside
    // the area.
    if (gestureMode_ != kVelocityLine)
        currentPoint_ = where;

    if ((buttons & kRButton) && gestureMode_ == kDrawing) {
        eraseAt(where);
        tell(DrumSeqMessage::SelectedEventChanged);
        return kMouseEventHandled;
    }
    if (gestureMode_ == kRubberBand) {
        CFrameLock lock(getFrame());
        // Put in order, because the drag may run in any direction from the press.
        const CRect band(std::min(pressPoint_.x, where.x), std::min(pressPoint_.y, where.y),
                         std::max(pressPoint_.x, where.x), std::max(pressPoint_.y, where.y));
        for (EventCell& cell : cells_) {
            if (!cell.event)
                continue;
            // The selection is worked out anew from the band at each move, so a cell the band has
            // left is deselected again, including one that was selected before the press.
            cell.velocitySnapshot = cell.event->velocity;
            const CRect& r = cell.rect;
            cell.selected = !(band.left > r.right) && !(r.left > band.right) && !(band.top > r.bottom) &&
                            !(r.top > band.bottom);
        }
        tell(DrumSeqMessage::EventVelocityChanged);
        setDirty(true);
    }
    if (gestureMode_ == kDraggingEvents && targetCell_) {
        dragTarget(where, buttons);
        setDirty(true);
        return kMouseEventHandled;
    }

    const bool wasHover = dividerHover_;
    dividerHover_ = false;
    if (buttons == kLButton && gestureMode_ == kDraggingDivider) {
        // The divider's place without extra height. With the area's bottom at 500 and a height of
        // 80 it is 420: dragging to 390 adds 30 pixels, and dragging to 300 stops at the limit of
        // 96.
        const double original = velocity_.bottom - double(velocityAreaHeight_);
        extraVelocityHeight_ = float(std::clamp(original - where.y, 0.0, double(kMaxExtraVelocityHeight)));
        updateLayout();
        setDirty(true);
        tell(DrumSeqMessage::VeloRangeChanged);
        return kMouseEventHandled;
    }
    // The divider can be grabbed in the top 4 pixels of the velocity area, the strip that
    // velocityAt leaves out. A velocity drag that runs into it does not count as hovering.
    const double fromDivider = where.y - velocity_.top;
    if (fromDivider >= 0.0 && fromDivider < 4.0 && gestureMode_ != kVelocityDrag) {
        if (gestureMode_ == kVelocityLine)
            updateVelocityLine(where);
        else
            dividerHover_ = true;
    } else if (gestureMode_ == kDraggingDivider) {
        gestureMode_ = kIdle;
        setDirty(true);
    } else if (buttons == kLButton && gestureMode_ == kVelocityDrag) {
        velocityDrag(where);
    } else if (gestureMode_ == kVelocityLine) {
        updateVelocityLine(where);
    }
    // While idle, a repaint is asked for only when the divider's highlight changes, not for every
    // mouse move.
    if (gestureMode_ != kIdle || dividerHover_ != wasHover)
        setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CDrumKitSequencerView::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    CFrameLock lock(getFrame());
    if (gestureMode_ == kVelocityLine) {
        applyVelocityLine(pressPoint_, where);
        setDirty(true);
        tell(DrumSeqMessage::EventVelocityChanged);
    }
    // The press hit an event that was already selected and the mouse did not move since, so the
    // click clears the selection.
    if (reselect_) {
        removeDuplicateEvents(true);
        for (EventCell& cell : cells_) {
            cell.selected = false;
            if (cell.event)
                cell.velocitySnapshot = cell.event->velocity;
        }
        tell(DrumSeqMessage::SelectedEventChanged);
    }
    // Committed after the velocity line and the removal of duplicates, so that their changes
    // belong to the same undo step.
    commitUndoSnapshot();
    gestureMode_ = kIdle;
    reselect_ = false;
    setDirty(true);
    return kMouseEventHandled;
}

// ---- Keys and drops -----------------------------------------------------------------------------

int32_t CDrumKitSequencerView::onKeyDown(CKeyCode& key)
{
    // Returning -1 leaves the key to others; 1 marks it as used.
    if (!isVisibleInHierarchy())
        return -1;
    CFrame* frame = getFrame();
    switch (key.virtualKey) {
    case CKeyCode::kShift:
        if (frame)
            frame->setCursor(0);
        tell(DrumSeqMessage::ForceSelect);
        // Returns ahead of the commit at the end, so pressing a modifier during a mouse gesture
        // does not close that gesture's undo step early.
        return 1;
    case CKeyCode::kAlt:
        if (inVelocityArea(currentPoint_)) {
            if (frame)
                frame->setCursor(0);
        } else {
            setCursorFor(kDrawing);
        }
        tell(DrumSeqMessage::ForceEdit);
        return 1;
    case kKeyLeft:
    case kKeyRight:
        holdUndoSnapshot();
        moveSelection(key.virtualKey == kKeyLeft ? -stepLength() : stepLength(), 0);
        break;
    case kKeyUp:
    case kKeyDown: {
        holdUndoSnapshot();
        const bool up = key.virtualKey == kKeyUp;
        // Tests for Shift alone; together with another modifier the arrows move rows.
        if (key.modifiers == CKeyCode::kModShift) {
            CFrameLock lock(frame);
            EventFieldWrite write(core_);
            for (EventCell& cell : cells_) {
                if (!cell.selected || !cell.event)
                    continue;
                // The snapshot is not limited: a velocity pushed past full comes back only as far.
                cell.velocitySnapshot += up ? kVelocityKeyStep : -kVelocityKeyStep;
                // Two presses up from full velocity bring the snapshot to about 1.031 while the
                // event stays at 1.0; one press down leaves 1.016 and is not heard yet.
                cell.event->velocity = std::clamp(cell.velocitySnapshot, 0.0f, 1.0f);
            }
            tell(DrumSeqMessage::EventVelocityChanged);
        } else {
            moveSelection(0.0, up ? 1 : -1);
        }
        break;
    }
    case kKeyDelete:
        holdUndoSnapshot();
        deleteSelection();
        break;
    default:
        return -1;
    }
    // Only keys that edit get here, each press being one undo step.
    commitUndoSnapshot();
    setDirty(true);
    return 1;
}

int32_t CDrumKitSequencerView::onKeyUp(CKeyCode& key)
{
    if (isVisibleInHierarchy()) {
        if (key.virtualKey == CKeyCode::kShift || key.virtualKey == CKeyCode::kAlt)
            tell(DrumSeqMessage::ResetEditSelect);
        if (CFrame* frame = getFrame())
            frame->setCursor(0);
    }
    return 0;
}

bool CDrumKitSequencerView::onDrop(CDragContainer* drag, const CPoint& /*where*/)
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!drag || !sequencer)
        return false;
    int32_t size = 0, type = 0;
    // Only the first item of the drag is looked at; further files are ignored.
    const void* item = drag->first(size, type);
    if (!item || size <= 0)
        return false;
    // The item's bytes are bounded by size first, since a terminator is not assumed. Cutting at
    // the first zero byte then drops a terminator counted in size, which would otherwise remain
    // part of the path and of its extension.
    std::string path(static_cast<const char*>(item), size_t(size));
    path.resize(std::strlen(path.c_str()));
    if (path.empty() || !Core::has_extension(path.c_str(), "mid"))
        return false;
    // One step, so that undo brings back the pattern the file replaced.
    holdUndoSnapshot();
    sequencer->importFromMidiFile(path.c_str());
    // The cells still refer to the events of the replaced pattern until this rebuild, so it comes
    // before the listeners are told.
    rebuildCells();
    commitUndoSnapshot();
    tell(DrumSeqMessage::SelectedEventChanged);
    setDirty(true);
    return true;
}

}  // namespace Merra
