/*
 * Runs one drag as a small state machine: a press sets pressed_, a move outside the rectangle
 * creates drag_, later moves are forwarded to the frame, and the release drops and clears both.
 * The source record holds a callback with a raw pointer back to the dropper, so installation and
 * removal must stay paired through source changes and destruction. refresh() caches what the
 * matrix and the MIDI mapping say, and draw() paints from that cache. The subclass puts a toggle
 * in front of the same mouse path, so a click on its switch never arms a drag.
 */
#include "source/editor/widgets/CModulationSourceDropper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/IconGlyph.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CMidiModSourceController.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

// Between the grip's last dots and the name.
constexpr int32_t kGripGap = 4;

// Both edges count: a rectangle from 0 to 10 accepts x = 0 and x = 10.
bool insideWithEdges(const CRect& rect, const CPoint& where)
{
    return rect.left <= where.x && where.x <= rect.right && rect.top <= where.y && where.y <= rect.bottom;
}

// Compares addresses, not text, so a sender has to pass the Notify constant itself.
bool isRefreshMessage(const char* message)
{
    return message == Notify::ModMatrixModified || message == Notify::PresetChanged || message == Notify::RemapChanged;
}

CMidiModSourceController* midiSourcesOf(CQuorvel* core) { return core ? core->getModSourceController() : nullptr; }

// The item's strip through the bitmap cache, one reference for the caller; null without frames.
CBitmap* stripOf(const CSkinFile::bitmap_item_t& item)
{
    // Tested before the cache is asked, so a strip handed out here has a frame height above zero.
    if (item.height_of_one <= 0)
        return nullptr;
    CBitmap* bitmap = getCachedBitmap(item.bitmap_path.c_str());
    // The destructors of the two classes forget this reference; without it they would give up one
    // that belongs to the cache.
    if (bitmap)
        bitmap->remember();
    return bitmap;
}

}  // namespace

CModulationSourceDropper::CModulationSourceDropper(const char* skinKey, CFrame* frame, CQuorvel* core,
                                                   mod_source_t* source, bool drawContent)
    : CView(getSkinFile()->getRect(skinKey, ".pos"), frame), core_(core), drawContent_(drawContent)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::font_item_t font = skin->getFont(skinKey, ".font");
    setFont(font.color, font.size, font.face);
    textOffset_ = skin->getPoint(skinKey, ".text_offset");
    const CSkinFile::bitmap_item_t item = skin->getBitmapItem(skinKey);
    // stripOf() has already taken the reference that bitmap_ keeps. Going through setBitmap()
    // would take a second one.
    if (CBitmap* strip = stripOf(item)) {
        bitmap_ = strip;
        frameHeight_ = item.height_of_one;
    }
    setText("M");
    // Set before refresh(), which looks for source_ among the matrix slots and would otherwise
    // find the dropper unused.
    source_ = source;
    refresh();
    installLocateCallback(source);
}

// inUse_ starts false, so a caption set on this dropper is drawn at half opacity until a refresh
// finds the source in a slot.
CModulationSourceDropper::CModulationSourceDropper(const CRect& rect, CFrame* frame, CQuorvel* core,
                                                   mod_source_t* source, bool drawContent)
    : CView(rect, frame), core_(core), source_(source), drawContent_(drawContent)
{
    installLocateCallback(source);
}

CModulationSourceDropper::~CModulationSourceDropper()
{
    // The drag goes first, then the callback: a source that outlives the dropper would otherwise
    // call locateDropper() with a dangling argument.
    releaseDrag();
    removeLocateCallback(source_);
    if (bitmap_)
        bitmap_->forget();
}

// drag_ is cleared before the reference is dropped, so isDragging() is already false while the
// container goes away. Calling it with no drag running does nothing.
void CModulationSourceDropper::releaseDrag()
{
    if (CModDragContainer* drag = drag_) {
        drag_ = nullptr;
        drag->forget();
    }
}

// A source has room for one callback and one argument, so the latest installer wins and an earlier
// view loses its place without being told.
void CModulationSourceDropper::installLocateCallback(mod_source_t* source)
{
    if (!source)
        return;
    source->locateCallback = &CModulationSourceDropper::locateDropper;
    source->locateArgument = this;
}

// All droppers share the one static function, so the argument is what tells this dropper's entry
// from another's. Both must match.
void CModulationSourceDropper::removeLocateCallback(mod_source_t* source)
{
    // Another dropper or view may have installed its own since.
    if (source && source->locateCallback == &CModulationSourceDropper::locateDropper && source->locateArgument == this) {
        source->locateCallback = nullptr;
        source->locateArgument = nullptr;
    }
}

void CModulationSourceDropper::locateDropper(mod_source_t*, void* argument)
{
    // installLocateCallback() stored a pointer of exactly this class, also for the subclass, which
    // makes the cast back from void* valid.
    auto* dropper = static_cast<CModulationSourceDropper*>(argument);
    auto* frame = dropper ? dynamic_cast<CFrameHack*>(dropper->getFrame()) : nullptr;
    if (!frame)
        return;
    // The default rectangle has equal left and right edges, hence width 0, and falls back to the
    // dropper's own rectangle.
    const CRect& rect = dropper->highlightRect_.getWidth() > 0 ? dropper->highlightRect_ : dropper->getViewSize();
    frame->addHighlight(rect, dropper);
}

void CModulationSourceDropper::setText(const char* text)
{
    std::snprintf(caption_, sizeof caption_, "%s", text ? text : "");
    setDirty(true);
}

void CModulationSourceDropper::setModSource(mod_source_t* source)
{
    // Setting the same source again skips the removal but still installs, which takes the callback
    // back from a view that had replaced it.
    if (source != source_)
        removeLocateCallback(source_);
    source_ = source;
    installLocateCallback(source);
}

// After a foreign pair is stored here, removeLocateCallback() no longer matches and leaves it in
// the source, even when the dropper dies. Whoever passed the argument has to keep it valid.
void CModulationSourceDropper::setLocateCallback(void (*callback)(mod_source_t* source, void* argument), void* argument)
{
    if (!source_)
        return;
    source_->locateCallback = callback;
    source_->locateArgument = argument;
}

void CModulationSourceDropper::setFont(const CColor& colour, float size, int32_t style)
{
    fontColour_ = colour;
    fontSize_ = size;
    fontStyle_ = style;
    setDirty(true);
}

void CModulationSourceDropper::setShowIcon(bool on, int32_t size)
{
    showIcon_ = on;
    iconSize_ = size;
    setDirty(true);
}

void CModulationSourceDropper::setBitmap(CBitmap* bitmap, int32_t frameHeight)
{
    // The new bitmap is remembered before the old one is forgotten. In the other order, setting
    // the current bitmap again could free it when this was its last reference.
    if (bitmap)
        bitmap->remember();
    if (bitmap_)
        bitmap_->forget();
    bitmap_ = bitmap;
    frameHeight_ = frameHeight;
    setDirty(true);
}

// Without a core, a matrix or a source the dropper counts as unused. The search ends at the first
// slot that holds the source.
void CModulationSourceDropper::refresh()
{
    bool used = false;
    if (CModHandler* matrix = core_ ? core_->getModHandler() : nullptr; matrix && source_) {
        for (int32_t i = 0; i < matrix->getNumSlots() && !used; ++i) {
            const mod_slot_t* slot = matrix->getSlot(i);
            used = slot && slot->source == source_;
        }
    }
    CMidiModSourceController* midi = midiSourcesOf(core_);
    const bool remapped = midi && midi->anyMappedToModWheel();
    // A refresh message can come for changes that don't concern this source, so a repaint is asked
    // for only when one of the two flags differs.
    if (used != inUse_ || remapped != anyControllerRemapped_)
        setDirty(true);
    inUse_ = used;
    anyControllerRemapped_ = remapped;
}

CMessageResult CModulationSourceDropper::notify(CBaseObject* sender, const char* message)
{
    if (isRefreshMessage(message))
        refresh();
    // Not handled: the frame's broadcast reaches every dropper.
    return CView::notify(sender, message);
}

void CModulationSourceDropper::draw(CDrawContext* context)
{
    // Cleared before the early return, or a dropper that draws nothing would stay dirty.
    setDirty(false);
    if (!drawContent_ || !context)
        return;
    const CRect& size = getViewSize();
    if (bitmap_) {
        // The strip holds the normal frame first and the remapped one below it: with a frame
        // height of 20 the second is read from y = 20.
        const bool second = showRemapState_ && anyControllerRemapped_;
        bitmap_->draw(context, size, CPoint(0, second ? frameHeight_ : 0));
    }
    CRect caption(size.left + 1, size.top + 1, size.right - 1, size.bottom - 1);
    caption.offset(textOffset_);
    // Set after the strip is drawn, so the dimming applies to the grip and the caption and not to
    // the background.
    context->setGlobalAlpha(inUse_ ? 1.0f : 0.5f);
    context->setFont(&kFontOswald, fontSize_, fontStyle_);
    context->setFontColor(fontColour_);
    CRect text = caption;
    if (showIcon_) {
        const CRect icon(caption.left, caption.top - 2, caption.left + iconSize_ + 2, caption.bottom + 2);
        const int32_t gripEnd = drawIconGlyph(context, icon, float(iconSize_), kGripCodePoint, true);
        // The name is centred in the room right of the grip, which it would otherwise cross; a
        // name wider than that room runs on past the right edge rather than over the grip.
        text.left = std::max(text.left, double(gripEnd + kGripGap));
        // With a caption from 20 to 60 and a grip ending at 32, the text starts at 36. A name 30
        // wide then moves the right edge to 66, while one 20 wide leaves it at 60.
        text.right = std::max(text.right, text.left + double(context->getStringWidth(caption_)));
    }
    context->drawString(caption_, text, true, kCenterText);
    // The subclass draws its switch right after this, and at full opacity only because the alpha
    // is put back here.
    context->setGlobalAlpha(1.0f);
}

// Arms the drag and no more. A press and release inside the rectangle creates no container and
// sends no message.
CMouseEventResult CModulationSourceDropper::onMouseDown(CPoint&, const CButtonState&)
{
    pressed_ = true;
    return kMouseEventHandled;
}

const char* CModulationSourceDropper::hintAt(const CPoint&) { return source_ ? source_->displayName : nullptr; }

// The first branch feeds a running drag, the second starts one. Starting needs a source, an armed
// press, a held button and a pointer outside the rectangle, so small movements on the handle do
// nothing.
CMouseEventResult CModulationSourceDropper::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CFrame* frame = getFrame();
    if (frame && drag_ && pressed_) {
        frame->onDragMove(drag_, frame->getCurrentMouseLocation());
    } else if (frame && !drag_ && source_ && !insideWithEdges(getViewSize(), where) && (buttons & kAnyButton) &&
               pressed_) {
        drag_ = CModDragContainer::create(source_, frame->getCurrentMouseLocation());
        frame->onDragMove(drag_, frame->getCurrentMouseLocation());
    }
    // Skipped while a button is held, so the hint does not change during a drag.
    if (frame && !(buttons & kAnyButton) && source_)
        frame->setHintText(hintAt(where));
    return kMouseEventHandled;
}

// With the left bit still set, drag_ and pressed_ stay as they are, and the drop happens in a
// later call without that bit.
CMouseEventResult CModulationSourceDropper::onMouseUp(CPoint&, const CButtonState& buttons)
{
    if (!drag_) {
        pressed_ = false;
        return kMouseEventHandled;
    }
    // The frame keeps this dropper as the target of the release still to come.
    if (buttons & kLButton)
        return kMouseMoveEventHandledButDontNeedMoreEvents;
    // The drop and the broadcast run other code that may let go of this view. The extra reference
    // keeps the members below valid until forget().
    remember();
    if (CFrame* frame = getFrame())
        frame->onDrop(drag_, frame->getCurrentMouseLocation());
    // The drag state is cleared before the message goes out, so listeners that look at this
    // dropper find it idle.
    releaseDrag();
    pressed_ = false;
    notifyFrame(this, Notify::ModMatrixModified);
    // Has to come last: the view may be destroyed here, and what follows returns a constant
    // without touching a member.
    forget();
    return kMouseEventHandled;
}

// pressed_ is left alone, because leaving the rectangle with a button held is how a drag begins.
CMouseEventResult CModulationSourceDropper::onMouseExited(CPoint&, const CButtonState&)
{
    if (CFrame* frame = getFrame())
        frame->setHintText("");
    return kMouseEventHandled;
}

// ---- remap switch ----------------------------------------------------------------------------

CModulationSourceDropper_Remap::CModulationSourceDropper_Remap(const char* skinKey, CFrame* frame, CQuorvel* core,
                                                               mod_source_t* source, int32_t remapController)
    : CModulationSourceDropper(skinKey, frame, core, source, true), remapController_(remapController)
{
    const CSkinFile::bitmap_item_t item = getSkinFile()->getBitmapItem(skinKey, ".remap");
    if (CBitmap* strip = stripOf(item)) {
        remapBitmap_ = strip;
        remapFrameHeight_ = item.height_of_one;
    }
    // Set even without a strip, so the switch takes clicks although no picture is drawn for it.
    remapRect_ = item.pos;
    // With the dropper at (100, 40), an item at (5, 2) moves to (105, 42), the coordinates in
    // which mouse positions arrive.
    remapRect_.offset(CPoint(getViewSize().left, getViewSize().top));
    // A window opened while the controller is mapped shows the switch on.
    CMidiModSourceController* midi = midiSourcesOf(core);
    remapOn_ = midi && midi->isMappedToModWheel(remapController_);
}

CModulationSourceDropper_Remap::~CModulationSourceDropper_Remap()
{
    if (remapBitmap_)
        remapBitmap_->forget();
}

CMessageResult CModulationSourceDropper_Remap::notify(CBaseObject* sender, const char* message)
{
    // A preset can change the mapping without a click on the switch, so the state is read again
    // from the controller.
    if (message == Notify::PresetChanged) {
        CMidiModSourceController* midi = midiSourcesOf(getCore());
        const bool on = midi && midi->isMappedToModWheel(remapController_);
        if (on != remapOn_)
            setDirty(true);
        remapOn_ = on;
    }
    return CModulationSourceDropper::notify(sender, message);
}

void CModulationSourceDropper_Remap::draw(CDrawContext* context)
{
    CModulationSourceDropper::draw(context);
    if (remapBitmap_ && context)
        remapBitmap_->draw(context, remapRect_, CPoint(0, remapOn_ ? remapFrameHeight_ : 0));
}

CMouseEventResult CModulationSourceDropper_Remap::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // An exact comparison: a left click with any further bit set goes to the base class and arms a
    // drag, even over the switch.
    if (buttons == kLButton && insideWithEdges(remapRect_, where)) {
        remapOn_ = !remapOn_;
        if (CMidiModSourceController* midi = midiSourcesOf(getCore()))
            midi->setMappedToModWheel(remapController_, remapOn_);
        setDirty(true);
        // Sent after the controller has the new mapping, because the droppers read that mapping
        // when the message arrives.
        notifyFrame(this, Notify::RemapChanged);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return CModulationSourceDropper::onMouseDown(where, buttons);
}

const char* CModulationSourceDropper_Remap::hintAt(const CPoint& where)
{
    if (insideWithEdges(remapRect_, where))
        return kRemapHint;
    return CModulationSourceDropper::hintAt(where);
}

}  // namespace Merra
