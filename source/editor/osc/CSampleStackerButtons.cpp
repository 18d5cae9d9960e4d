/*
 * Two row buttons act on one stack slot of an oscillator, and both are their own listener, so a
 * press comes back to their own valueChanged. Delete runs a static routine that changes the
 * engine, the preset's file name and the undo record under two locks, then tells the frame. Solo
 * writes the oscillator's solo state and broadcasts a message, and its notify reads that state
 * back to light or darken the button. The oscillator holds the solo state; a button's value only
 * mirrors it.
 */
#include "source/editor/osc/CSampleStackerButtons.h"

#include "CORE/Lock.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/IconGlyph.h"
#include "source/editor/osc/CGUIOscSampleStacker.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

constexpr const char kUndoText[] = "OSC changed";
constexpr int32_t kEmptyingLoadKind = 3;
// The icon font's cross (it has no U+274C, the heavy cross mark).
constexpr uint32_t kDeleteGlyph = 0x2715;
const CColor kPressedColour(255, 128, 125, 255);

// Gives null for a missing core too, so callers need to test only the result.
COscillator* oscillatorOf(CQuorvel* core, int32_t index) { return core ? core->getOscillator(index) : nullptr; }

}  // namespace

// ---- Delete -------------------------------------------------------------------------------------

CDeleteButton::CDeleteButton(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator, int32_t slot)
    : Merra_ActionButton(rect, frame, this, 0, nullptr, 0, false, 1.0f), core_(core), oscillator_(oscillator), slot_(slot)
{
    setAlpha(1.0f);
    setMode(kMomentary);
}

// The copy must listen to itself: valueChanged ignores any control other than this, so a press
// reported to the original would delete nothing.
CView* CDeleteButton::newCopy() const
{
    auto* copy = new CDeleteButton(*this);
    copy->setListener(copy);
    return copy;
}

void CDeleteButton::draw(CDrawContext* context)
{
    if (context) {
        const CRect& r = getViewSize();
        context->setFillColor(CColor(255, 0, 0, 40));
        context->drawRoundRect(r, 2, kDrawFilled);
        context->setFontColor(isOn() ? kPressedColour : CColor(255, 0, 0, 255));
        // The glyph is sized at one and a half times the button's height, so a button 12 high
        // draws it at 18.
        drawIconGlyph(context, r, float(r.getHeight() * 1.5), kDeleteGlyph, true);
    }
    setDirty(false);
}

// Acts only on a value above 0.5, so the momentary button's return to 0 does not delete a second
// slot.
void CDeleteButton::valueChanged(CControl* control)
{
    if (control != this || getValue() <= 0.5f)
        return;
    deleteStackSlot(core_, oscillator_, slot_, getFrame());
}

// Static, so a slot can be deleted without a button. A missing core, oscillator or dispatcher, or
// a slot outside 0 to kStackSlots - 1, ends it before any lock is taken or undo step begun.
void CDeleteButton::deleteStackSlot(CQuorvel* core, int32_t oscillator, int32_t slot, CFrame* frame)
{
    COscillator* osc = oscillatorOf(core, oscillator);
    CModuleDispatcher* dispatcher = core ? core->getDispatcher() : nullptr;
    if (!osc || !dispatcher || slot < 0 || slot >= COscillator::kStackSlots)
        return;
    CUndoHandler* undo = core->getUndoHandler();
    {
        // The engine's order: the processing lock the dispatcher's slot change takes, then the
        // oscillator's; both held for the whole change so no block sees a half-moved stack.
        Core::Threads::ScopedLock processing(core->getProcessingLock());
        Core::Threads::ScopedLock own(&osc->lock);
        // Asked while the slot number still means the sample being deleted; after the compaction
        // below, the same number may belong to its neighbour. A solo on another slot is not
        // cleared here.
        if (osc->isStackSlotSoloed(slot))
            osc->clearStackSolo();
        if (undo)
            undo->beginOscillatorEdit(oscillator);
        (void)dispatcher->loadSample(oscillator, nullptr, slot, false, -1, -1, kEmptyingLoadKind);
        if (CQuorvelPreset* preset = core->getPresetHolder())
            preset->clearOscFileName(oscillator, slot);
        // Closes the gap: with samples A, B, C and slot 1 deleted, C moves from slot 2 to slot 1.
        // It has to follow the emptying load, which leaves the gap.
        osc->compactStackSlots();
        // The dispatcher's own record of the slots follows, or a later load into a moved slot
        // would hand back a sample the oscillator still plays.
        dispatcher->compactStackSamples(oscillator);
        // Ends the undo step after both compactions and still under the locks, so emptying and
        // moving form a single step.
        if (undo)
            undo->endOscillatorEdit(oscillator, kUndoText);
    }
    // Sent after the block above has released both locks, so the views that answer it do not hold
    // up the engine. Without a frame the delete still happens, but nobody is told.
    if (frame)
        frame->notify(nullptr, Notify::OscSampleChanged);
}

// ---- Solo ---------------------------------------------------------------------------------------------

const CColor CSampleSoloButton::kOnColour(255, 128, 125, 255);
const CColor CSampleSoloButton::kOffColour(161, 163, 193, 120);

CSampleSoloButton::CSampleSoloButton(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator,
                                     int32_t slot)
    : Merra_ActionButton(rect, frame, this, 0, nullptr, 0, false, 1.0f), core_(core), oscillator_(oscillator), slot_(slot)
{
    setAlpha(1.0f);
}

CView* CSampleSoloButton::newCopy() const
{
    auto* copy = new CSampleSoloButton(*this);
    copy->setListener(copy);
    return copy;
}

// Both messages lead to the same re-read of the engine, so the button needs no record of which
// slot was soloed before. A missing oscillator counts as not soloed, and a repaint is asked for
// only when the value differs.
CMessageResult CSampleSoloButton::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged || message == Notify::StackerSolochanged) {
        COscillator* osc = oscillatorOf(core_, oscillator_);
        const float lit = osc && osc->isStackSlotSoloed(slot_) ? 1.0f : 0.0f;
        if (lit != getValue()) {
            setValue(lit);
            setDirty(true);
        }
        // Every solo button of every oscillator hears it.
        return kMessageUnknown;
    }
    return Merra_ActionButton::notify(sender, message);
}

void CSampleSoloButton::draw(CDrawContext* context)
{
    if (context) {
        const CRect& r = getViewSize();
        context->setFillColor(CColor(255, 255, 255, 40));
        context->drawRoundRect(r, 2, kDrawFilled);
        context->setFont(&standardFont, r.getHeight() * 0.7, 1);
        context->setFontColor(isOn() ? kOnColour : kOffColour);
        context->drawString("S", r, true, kCenterText);
    }
    setDirty(false);
}

// The engine is changed before the message goes out, because each button that hears it reads the
// oscillator's state at that moment. Switching off clears the oscillator's solo as a whole and
// takes no slot number. Without an oscillator nothing is sent.
void CSampleSoloButton::valueChanged(CControl* control)
{
    COscillator* osc = oscillatorOf(core_, oscillator_);
    if (control != this || !osc)
        return;
    if (getValue() > 0.5f)
        osc->setStackSolo(slot_);
    else
        osc->clearStackSolo();
    notifyFrame(this, Notify::StackerSolochanged);
}

}  // namespace Merra
