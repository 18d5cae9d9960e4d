/*
 * Lays out, opens, draws and edits the panel for one chord event. showForEvent copies the event's
 * chord, mute mask and sub flag into members and computes the boxes; painting and hit tests use
 * those copies, while the offset is read from the event at each paint. The panel opens at once if
 * another event's panel was hidden moments ago, otherwise through the rest timer, whose onTimer
 * posts the showing to the GUI thread. Edits pass through withLiveEvent, which checks the event
 * before touching it. After a drag released outside, draw itself polls the delay before hiding.
 */
#include "source/editor/arp/CGUI_NoteMutePopup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CORE/TickCount.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/editor/CondensedFont.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/engine/arpeggiator/ArpPatternEvent.h"

namespace Merra {

namespace {

const char* const kUpperNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const CColor kWhite(255, 255, 255, 255);

// All four edges count as hits. The boxes lie 5 apart, so a point still falls in one of them at
// most.
bool insideEdgesIncluded(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

CRect inset(const CRect& r, double by) { return CRect(r.left + by, r.top + by, r.right - by, r.bottom - by); }

}  // namespace

CGUI_NoteMutePopup::CGUI_NoteMutePopup(CFrame* frame)
    : CView(CRect(), frame), handOver_(std::make_unique<GuiHandOver>())
{
    setVisible(false);
    fadeTimer.init();
    fadeTimer.duration = kFadeMs;
    fadeTimer.finish();
    closeTimer.init();
    closeTimer.duration = kCloseMs;
    closeTimer.finish();
    dragger.init(CValueDragger::kVertical);
    hideTime = getTickCount();
    if (frame)
        frame->addView(this);
}

CGUI_NoteMutePopup::~CGUI_NoteMutePopup()
{
    // The timer goes first, since a tick after the revoke could post a new call that holds this.
    unregisterTimer(this);
    handOver_->revoke();
}

template <typename Work>
bool CGUI_NoteMutePopup::withLiveEvent(Work work, bool reads)
{
    if (!display_ || !event)
        return false;
    // The list is brought up to date before the lookup, and event is tested again after the call.
    // The pointer is only compared until it is found in the list, so a stale one is dropped
    // without being read.
    display_->followSequence();
    if (!event || !display_->isEventInList(event)) {
        event = nullptr;
        return false;
    }
    work(*event);
    // Readers such as draw pass true; without that, each paint would hand the pattern over again.
    if (!reads)
        display_->handOverShownPattern();
    return true;
}

bool CGUI_NoteMutePopup::mouseOnNoteRect() const
{
    CFrame* frame = getFrame();
    return frame && noteRect.pointInside(frame->getCurrentMouseLocation());
}

void CGUI_NoteMutePopup::showForEvent(CPatternArpDisplay* display, const CRect& noteBox, ArpPatternEvent* shown)
{
    noteRect = noteBox;
    closing = false;
    closeTimer.finish();
    if (!shown || !display || !display->isEventInList(shown))
        return;
    display_ = display;

    // The chord on the event's root, moved by its inversion, lowest note first.
    {
        // The remainder of a negative note is negative in C++, so 12 is added: note -1 gives -1
        // and then 11, a B.
        const int32_t r = shown->arp_note % 12;
        chord = CChordNotes::parseChordName(shown->chord, r < 0 ? r + 12 : r);
        chord.shiftOctave(shown->arp_octave);
        chord.sortNotes();
        muteMask = shown->arp_mutemask;
        subFlag = shown->sub_note != 0;
    }
    int32_t count = 0;
    const int32_t* notes = chord.getNotes(&count);
    // noteCells and noteNames hold kMaxNotes entries, so a larger chord shows its lowest five
    // notes only.
    noteCount = std::clamp(count, 0, kMaxNotes);

    // Each cell is 30 wide with a gap of 5. Fewer than three notes still get the width of three, 3
    // * 35 - 5 = 100, because the SUB row below needs 95.
    const double width = std::max(noteCount, 3) * 35 - 5;
    CPoint centre;
    noteBox.getCenter(centre);
    // The first 30 units are the circles, centred on the note box, then come a gap of 5 and the 30
    // of the SUB row, 65 in all.
    CRect rect(centre.x - width / 2, centre.y - 15, centre.x + width / 2, centre.y - 15 + 65);
    convertRectToAncestor(nullptr, display, rect);
    convertRectToAncestor(nullptr, display, noteRect);

    // Centres a short row of circles. Two notes take 65 of the 100, so o is 17 and the cells start
    // 17 and 52 from the left edge.
    const double o = std::floor((width - (noteCount * 35 - 5)) / 2);
    for (int32_t i = 0; i < kMaxNotes; ++i) {
        noteCells[i] = CRect(rect.left + o + 35 * i, rect.top, rect.left + o + 35 * i + 30, rect.top + 30);
        const char* name = i < noteCount ? kUpperNoteNames[((notes[i] % 12) + 12) % 12] : "";
        std::snprintf(noteNames[i], sizeof(noteNames[i]), "%s", name);
    }
    CPoint middle;
    rect.getCenter(middle);
    // The two boxes and their gap take 60 + 5 + 30 = 95, so starting 47 left of the middle centres
    // them.
    subBox = CRect(middle.x - 47, rect.top + 35, middle.x - 47 + 60, rect.top + 65);
    offsetBox = CRect(subBox.right + 5, subBox.top, subBox.right + 35, subBox.top + 30);

    setViewSize(rect, true);
    setMouseableArea(rect);
    event = shown;

    // The unsigned difference stays right when the tick count wraps. Within 300 ms of a hide, a
    // different event opens without rest or fade; the event just hidden has to wait for the full
    // rest again, so it does not pop straight back.
    if (getTickCount() - hideTime < uint32_t(kReopenMs) && shown != lastEvent) {
        if (mouseOnNoteRect())
            showNow(false);
    } else if (!isVisible()) {
        // Every move over the box starts the rest again.
        registerTimer(this, kRestMs, false);
        pendingShow = true;
    }
}

void CGUI_NoteMutePopup::showNow(bool fade)
{
    if (fade)
        fadeTimer.start();
    else
        fadeTimer.finish();
    setVisible(true);
    if (CFrame* frame = getFrame())
        frame->bringToFront(this);
    setDirty();
}

void CGUI_NoteMutePopup::onTimer(int32_t /*elapsedMs*/)
{
    // The timer is used as a one-shot: it unregisters itself at its first call.
    unregisterTimer(this);
    pendingShow = false;
    // Visibility and the drawing order change on the GUI thread, never beside a paint.
    handOver_->post([this] {
        // Both are tested when the posted call runs, since the event may have been dropped or the
        // mouse moved on since the tick.
        if (event && mouseOnNoteRect())
            showNow(true);
    });
}

void CGUI_NoteMutePopup::hide(bool skipTime)
{
    unregisterTimer(this);
    pendingShow = false;
    setVisible(false);
    // Kept before event is cleared, so that showForEvent can tell a return to the same event from
    // a move to another.
    lastEvent = event;
    event = nullptr;
    closing = false;
    closeTimer.finish();
    offsetDragging = false;
    if (!skipTime)
        hideTime = getTickCount();
}

void CGUI_NoteMutePopup::cancelPendingShow()
{
    unregisterTimer(this);
    pendingShow = false;
}

// The boxes are stored in frame coordinates, not relative to the view, so each one must move with
// the view and its mouse area.
void CGUI_NoteMutePopup::offsetContent(const CPoint& distance)
{
    for (CRect& cell : noteCells)
        cell.offset(distance);
    subBox.offset(distance);
    offsetBox.offset(distance);
    noteRect.offset(distance);
    CRect moved = viewSize_;
    moved.offset(distance);
    CView::setViewSize(moved, true);
    setMouseableArea(moved);
}

void CGUI_NoteMutePopup::forgetEvents()
{
    if (isVisible() || pendingShow)
        hide(true);
    // Cleared after hide, which has just stored event in lastEvent. A kept address could match a
    // new event allocated at the same place.
    event = nullptr;
    lastEvent = nullptr;
}

void CGUI_NoteMutePopup::detachDisplay(CPatternArpDisplay* display)
{
    // A display that is not the current one leaves the panel as it is.
    if (display != display_)
        return;
    forgetEvents();
    display_ = nullptr;
}

int32_t CGUI_NoteMutePopup::currentOffset()
{
    int32_t offset = 0;
    withLiveEvent([&](ArpPatternEvent& e) { offset = e.sub_note_offset; }, true);
    return offset;
}

// ---- Drawing -----------------------------------------------------------------------------------

void CGUI_NoteMutePopup::draw(CDrawContext* context)
{
    const float alpha = context->getGlobalAlpha();
    // A finished timer is not asked again: asking would start it over from its start tick.
    const bool fading = !fadeTimer.isFinished();
    if (fading)
        context->setGlobalAlpha(alpha * fadeTimer.getProgress());

    context->setFillColor(CColor(43, 43, 43, 200));
    context->drawRoundRect(viewSize_, 15, kDrawFilled);

    for (int32_t i = 0; i < noteCount; ++i) {
        const CRect& cell = noteCells[i];
        context->setLineWidth(2);
        context->setFrameColor(kWhite);
        context->drawEllipse(inset(cell, 3), kDrawStroked);
        context->setFont(&condensedFont, 18, 0);
        context->setFontColor(kWhite);
        context->drawString(noteNames[i], cell, true, kCenterText);
        // Bit i belongs to the i-th note from the bottom: a mask of 5, binary 101, crosses out the
        // first and third circles.
        if ((muteMask >> uint32_t(i)) & 1u) {
            context->setFrameColor(CColor(255, 0, 0, 255));
            context->drawLine(cell.left + 6, cell.top + 6, cell.right - 6, cell.bottom - 6);
            context->drawLine(cell.left + 6, cell.bottom - 6, cell.right - 6, cell.top + 6);
        }
    }

    context->setLineWidth(2);
    context->setFrameColor(kWhite);
    context->drawRoundRect(inset(subBox, 3), 15, kDrawStroked);
    context->setFont(&condensedFont, 18, 0);
    context->setFontColor(CColor(255, 255, 255, subFlag ? 255 : 80));
    context->drawString("SUB", subBox, true, kCenterText);

    context->setFrameColor(kWhite);
    context->drawRoundRect(inset(offsetBox, 3), 7, kDrawStroked);
    bool shown = false;
    int32_t offset = 0;
    withLiveEvent(
        [&](ArpPatternEvent& e) {
            shown = true;
            offset = e.sub_note_offset;
        },
        true);
    // Without a live event the offset box keeps its frame but shows no number.
    if (shown) {
        char text[16];
        if (offset > 0)
            std::snprintf(text, sizeof(text), "+%i", offset);
        else
            std::snprintf(text, sizeof(text), "%i", offset);
        context->setFontColor(kWhite);
        context->drawString(text, offsetBox, true, kCenterText);
    }

    context->setGlobalAlpha(alpha);
    // While fading, each paint asks for the next one, which is what drives the animation.
    setDirty(fading);
    if (closing) {
        // The result is not used; the timer is asked before isFinished is read. Until it finishes,
        // the dirty flag keeps the paints coming, and at the end a mouse back over the panel keeps
        // it open.
        closeTimer.getProgress();
        if (closeTimer.isFinished()) {
            closing = false;
            if (!isMouseOver())
                hide(false);
        } else {
            setDirty(true);
        }
    }
}

// ---- Mouse -------------------------------------------------------------------------------------

CMouseEventResult CGUI_NoteMutePopup::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    for (int32_t i = 0; i < noteCount; ++i)
        if (insideEdgesIncluded(noteCells[i], where)) {
            muteMask ^= 1u << uint32_t(i);
            const uint32_t mask = muteMask;
            withLiveEvent([mask](ArpPatternEvent& e) { e.arp_mutemask = mask; });
        }
    if (insideEdgesIncluded(subBox, where)) {
        subFlag = !subFlag;
        const uint8_t flag = subFlag ? 1 : 0;
        withLiveEvent([flag](ArpPatternEvent& e) { e.sub_note = flag; });
    }
    if (insideEdgesIncluded(offsetBox, where) && event) {
        // The middle button resets the offset to 0 and leaves the sub note switch alone.
        if (buttons & kMButton) {
            withLiveEvent([](ArpPatternEvent& e) { e.sub_note_offset = 0; });
        } else {
            // Read before the drag begins, as its start value. Starting a drag also switches the
            // sub note on, and no drag starts if the event has gone.
            const int32_t offset = currentOffset();
            const bool live = withLiveEvent([](ArpPatternEvent& e) { e.sub_note = 1; });
            if (live) {
                dragger.setRangePixels(400);
                // Maps -12..24 onto 0..1: an offset of 0 starts at 12 / 36, about 0.33.
                dragger.beginDrag(float(offset + 12) / 36.0f, where, buttons);
                offsetDragging = true;
                subFlag = true;
            }
        }
    }
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CGUI_NoteMutePopup::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (offsetDragging) {
        dragger.drag(where, buttons);
        const double x = 36.0 * dragger.getValue() - 12.0;
        // The cast cuts towards zero, so 0.02 makes up for float error: an offset of 7 that comes
        // back as 6.9999 becomes 7.0199 and then 7, not 6.
        const int32_t offset = std::clamp(int32_t(x >= 0 ? x + 0.02 : x - 0.02), kMinOffset, kMaxOffset);
        // An event that left the list in mid-drag ends the drag.
        if (!withLiveEvent([offset](ArpPatternEvent& e) { e.sub_note_offset = offset; }))
            offsetDragging = false;
        setDirty();
    }
    return kMouseEventHandled;
}

CMouseEventResult CGUI_NoteMutePopup::onMouseUp(CPoint& where, const CButtonState& /*buttons*/)
{
    // onMouseExited does not hide during a drag, so a release outside has to start the delayed
    // close here.
    if (offsetDragging && !viewSize_.pointInside(where)) {
        closing = true;
        closeTimer.start();
        setDirty();
    }
    offsetDragging = false;
    return kMouseEventHandled;
}

CMouseEventResult CGUI_NoteMutePopup::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (!offsetDragging)
        hide(false);
    return kMouseEventHandled;
}

}  // namespace Merra
