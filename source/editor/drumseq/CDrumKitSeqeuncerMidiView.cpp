/*
 * Draws the drum sequencer's column of keys, one row per slot with slot 0 at the bottom, flashes a
 * row when its slot is triggered and previews a slot on a click or drag. The sequencer calls
 * slotTriggered on its own thread, which only leaves a tick and a flag in atomics. isDirty reports
 * those flags as a need to repaint, and draw takes them and runs the fade on the GUI side. Mute
 * flags are cached so that both threads can read them without asking the core.
 */
#include "source/editor/drumseq/CDrumKitSeqeuncerMidiView.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "CORE/TickCount.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/drumseq/CDrumKitSequencerView.h"
#include "source/editor/drumseq/DrumSeqNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"

namespace Merra {

namespace {

constexpr int32_t kDrumKitKind = 4;
// Both tables are indexed by slot, not by screen row, and need an entry for each of the kNumRows
// slots.
constexpr const char* kRowLabels[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr bool kBlackRow[] = {false, true, false, true, false, false, true, false, true, false, true, false};

}  // namespace

CDrumKitSeqeuncerMidiView::CDrumKitSeqeuncerMidiView(const CRect& size, CQuorvel* core)
    : CView(size), core_(core), notesHeight_(float(size.getHeight()))
{
    for (CAnimationTimer& flash : flashes_)
        flash.duration = kFlashMs;
    if (CSkinFile* skin = getSkinFile()) {
        whiteKey_ = skin->getColor("center.drumsq.display.midi.color_key_white");
        blackKey_ = skin->getColor("center.drumsq.display.midi.color_key_black");
    }
    readMuteFlags();
    if (CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr) {
        sequencer->addListener(this);
        registered_ = true;
    }
}

// The copy registers itself as a listener, because the destructor removes only its own pointer.
// Triggers still pending in the other view are not taken over.
CDrumKitSeqeuncerMidiView::CDrumKitSeqeuncerMidiView(const CDrumKitSeqeuncerMidiView& other)
    : CView(other),
      IDrumKitSequencerTriggerCallback(other),
      core_(other.core_),
      flashes_(other.flashes_),
      flashActive_(other.flashActive_),
      extraVelocityHeight_(other.extraVelocityHeight_),
      notesHeight_(other.notesHeight_),
      whiteKey_(other.whiteKey_),
      blackKey_(other.blackKey_)
{
    for (int32_t i = 0; i < kNumRows; ++i)
        muted_[size_t(i)].store(other.muted_[size_t(i)].load());
    if (CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr) {
        sequencer->addListener(this);
        registered_ = true;
    }
}

CDrumKitSeqeuncerMidiView::~CDrumKitSeqeuncerMidiView()
{
    if (registered_)
        if (CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr)
            sequencer->removeListener(this);
}

bool CDrumKitSeqeuncerMidiView::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CDrumKitSeqeuncerMidiView" || CView::isTypeOf(className);
}

// Without a core each slot counts as unmuted. The solo value is fetched but not used.
void CDrumKitSeqeuncerMidiView::readMuteFlags()
{
    for (int32_t slot = 0; slot < kNumRows; ++slot) {
        int32_t mute = 0, solo = 0;
        if (core_)
            core_->getSoloMute(kDrumKitKind, slot, &mute, &solo);
        muted_[size_t(slot)].store(mute != 0);
    }
}

void CDrumKitSeqeuncerMidiView::slotTriggered(int32_t slot)
{
    // Never the view tree, a timer or a lock here: this is the thread that plays the events.
    if (slot < 0 || slot >= kNumRows || muted_[size_t(slot)].load(std::memory_order_relaxed))
        return;
    // The tick goes first and the flag is released after it, so a draw that sees the flag also
    // sees its tick. Two triggers before one paint merge into a single flash.
    pendingTick_[size_t(slot)].store(getTickCount(), std::memory_order_relaxed);
    pendingFlash_[size_t(slot)].store(true, std::memory_order_release);
}

// The trigger thread may not call setDirty, so its pending flags are polled here. Only draw clears
// them.
bool CDrumKitSeqeuncerMidiView::isDirty() const
{
    if (CView::isDirty())
        return true;
    for (const std::atomic<bool>& pending : pendingFlash_)
        if (pending.load(std::memory_order_acquire))
            return true;
    return false;
}

CMessageResult CDrumKitSeqeuncerMidiView::notify(CBaseObject* sender, const char* message)
{
    if (message == DrumSeqMessage::VeloRangeChanged) {
        if (auto* grid = dynamic_cast<CDrumKitSequencerView*>(sender)) {
            extraVelocityHeight_ = grid->getExtraVelocityHeight();
            const CRect& r = getViewSize();
            // The override below ignores this bottom edge and works out the height from the new
            // extra height.
            setViewSize(CRect(r.left, r.top, r.right, r.top + notesHeight_), true);
        }
    } else if (message == Notify::SoloMuteChanged || message == Notify::PresetChanged) {
        readMuteFlags();
        setDirty(true);
    }
    return CView::notify(sender, message);
}

// The height always comes from notesHeight_ less the velocity area, whatever the caller passes:
// with 240 and 60 the view is 180 high and each of twelve rows gets 15.
void CDrumKitSeqeuncerMidiView::setViewSize(const CRect& rect, bool invalidate)
{
    CRect r = rect;
    r.bottom = r.top + notesHeight_ - extraVelocityHeight_;
    CView::setViewSize(r, invalidate);
}

void CDrumKitSeqeuncerMidiView::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    const double e = (r.bottom - r.top) / double(kNumRows);
    const bool visible = isVisibleInHierarchy();
    bool running = false;
    // Rows are spaced by the full e but drawn one pixel shorter than its whole part, leaving room
    // for the separator line: e = 20 gives a height of 19.
    CRect row(r.left, r.top, r.right, r.top + std::trunc(e) - 1.0);
    for (int32_t slot = kNumRows - 1; slot >= 0; --slot, row.offset(CPoint(0, e))) {
        const size_t s = size_t(slot);
        // The exchange must stay first in the condition. It clears the flag even for a hidden or
        // muted row, which would otherwise keep isDirty true.
        if (pendingFlash_[s].exchange(false, std::memory_order_acq_rel) && visible && !muted_[s].load()) {
            CAnimationTimer& flash = flashes_[s];
            flash.start();
            // Set after start(), so that the fade counts from the trigger and not from this later
            // paint.
            flash.start_ = flash.current = pendingTick_[s].load(std::memory_order_relaxed);
            flashActive_[s] = true;
        }
        CColor colour = kBlackRow[s] ? blackKey_ : whiteKey_;
        if (slot == pressed_)
            CColor::interpolate(colour, colour, CColor(255, 255, 0, 255), 0.7f);
        const float progress = flashActive_[s] ? flashes_[s].getProgress() : 1.0f;
        flashActive_[s] = progress < 1.0f;
        if (flashActive_[s]) {
            // The white share falls as the fade runs: progress 0.25 gives 0.75, and at 1 the row
            // has its plain colour again.
            CColor::interpolate(colour, colour, CColor(255, 255, 255, 255), 1.0f - progress);
            running = true;
        }
        context->setFillColor(colour);
        context->drawRect(row, kDrawFilled);
        context->setFrameColor(CColor(0, 0, 0, 128));
        context->setLineWidth(1.0);
        context->drawLine(r.left, row.bottom + 0.5, r.right + 0.5, row.bottom + 0.5);
        const double height = row.getHeight();
        if (height >= 4.0) {
            context->setFont(&kFontOswald, std::min(height, 12.0), 0);
            context->setFontColor(CColor(255, 255, 255, 255));
            context->drawString(kRowLabels[s], row, true, kCenterText);
        }
        // Drawn last so that the shade dims the label as well as the key.
        if (muted_[s].load()) {
            context->setFillColor(CColor(21, 21, 27, 180));
            context->drawRect(row, kDrawFilled);
        }
    }
    flashRunning_ = running;
    setDirty(false);
    // The fade goes on at the next paint.
    if (running)
        setDirty(true);
}

// Turns a y position into a slot, or -1 above or below the rows; x is not checked. With e = 20, a
// point 45 below the top gives 45 / 20 = 2.25, so slot 11 - 2 = 9.
int32_t CDrumKitSeqeuncerMidiView::rowAt(const CPoint& where) const
{
    const CRect& r = getViewSize();
    const double e = (r.bottom - r.top) / double(kNumRows);
    // Catches a view with no height before the division below.
    if (!(e > 0.0))
        return -1;
    const double offset = (where.y - r.top) / e;
    if (offset < 0.0 || offset >= double(kNumRows))
        return -1;
    return kNumRows - 1 - int32_t(offset);
}

void CDrumKitSeqeuncerMidiView::preview(int32_t row)
{
    if (row >= 0 && core_)
        core_->previewDrumSlot(row);
}

CMouseEventResult CDrumKitSeqeuncerMidiView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kLButton) {
        pressed_ = rowAt(where);
        preview(pressed_);
    }
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CDrumKitSeqeuncerMidiView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kLButton) {
        const int32_t row = rowAt(where);
        // A slot sounds once per entry, not on each mouse move. Leaving the rows sets -1, so
        // coming back to the same row previews it again.
        if (row != pressed_) {
            pressed_ = row;
            preview(row);
        }
    }
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CDrumKitSeqeuncerMidiView::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    pressed_ = -1;
    setDirty(true);
    return kMouseEventHandled;
}

}  // namespace Merra
