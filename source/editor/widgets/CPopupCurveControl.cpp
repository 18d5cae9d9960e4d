/*
 * Opens a pop-up with a bend curve while its button is held and turns the drag into a bend. Reads
 * and writes go through bend_, which points at the module's float, at ownBend_ while a parameter
 * is bound, or at placeholder_, so it is never null. A press places the pop-up, starts the drag
 * from the current bend and opens a host edit or an undo step; moves write the bend, and the
 * release closes what the press opened. The button and the view use the parent's coordinates,
 * while the curve's rectangle is relative to the pop-up.
 */
#include "source/editor/widgets/CPopupCurveControl.h"

#include <cmath>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/DialGeometry.h"
#include "source/engine/CQuorvel.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

constexpr int32_t kEditorOrigin = 4;
constexpr int32_t kPopupLayer = 12;

// Takes the reference that the destructor gives back with forget(); null passes through, so an
// absent image stays null.
CBitmap* rememberedBitmap(CBitmap* bitmap)
{
    if (bitmap)
        bitmap->remember();
    return bitmap;
}

}  // namespace

CUndoHandler* getUndoHandler(CFrame* frame)
{
    // dynamic_cast also gives null for a null editor, so any missing link ends in a null result.
    auto* editor = frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr;
    CQuorvel* core = editor ? editor->getCore() : nullptr;
    return core ? core->getUndoHandler() : nullptr;
}

CPopupCurveControl::CPopupCurveControl(const char* skinKey, CFrame* frame)
    : CView(getSkinFile()->getRect(skinKey, ".pos"), frame)
{
    CSkinFile* skin = getSkinFile();
    // The button's place is kept apart because the view itself is set to the pop-up's area at the
    // end of the constructor.
    buttonRect_ = homeRect_ = getViewSize();
    if (skin->hasKey("popup.curve.bitmap_path"))
        popupBitmap_ = rememberedBitmap(skin->getBitmap("popup.curve.bitmap_path"));
    popupRect_ = skin->getRect("popup.curve.pos");
    curveRect_ = skin->getRect("popup.curve.display.pos");
    lineColour_ = skin->hasKey("popup.curve.display.line_color") ? skin->getColor("popup.curve.display.line_color")
                                                                   : CColor(255, 255, 255, 255);
    lineWidth_ = skin->getInt("popup.curve.display.line_width");
    const CSkinFile::bitmap_item_t item = skin->getBitmapItem(skinKey);
    if (item.bitmap_path.size() > 1) {
        buttonBitmap_ = rememberedBitmap(getCachedBitmap(item.bitmap_path.c_str()));
        heightOfOne_ = item.height_of_one;
    }
    mouseRect_ = CRect(buttonRect_.left + item.mouse_inset.x, buttonRect_.top + item.mouse_inset.y,
                       buttonRect_.right - item.mouse_inset.x, buttonRect_.bottom - item.mouse_inset.y);
    setMouseableArea(mouseRect_);
    style_ = skin->getInt(skinKey, ".style");
    dragger_.init(CValueDragger::kVertical);
    // On the dragger's scale 0.5 is the unbent curve: 1 - 2 * 0.5 gives a bend of 0.
    dragger_.setSnap(true, 0.5f, 0.02f);
    setViewSize(placePopup(), false);
}

CPopupCurveControl::~CPopupCurveControl()
{
    if (popupBitmap_)
        popupBitmap_->forget();
    if (buttonBitmap_)
        buttonBitmap_->forget();
}

void CPopupCurveControl::setTitle(const char* title)
{
    // strncpy writes no terminator when the title fills all 63 bytes, so the last byte is set
    // separately.
    std::strncpy(title_, title ? title : "", sizeof(title_) - 1);
    title_[sizeof(title_) - 1] = 0;
}

// The pointer is stored even while a parameter is bound, so that unbinding can return to it.
void CPopupCurveControl::setCurveValue(float* value)
{
    moduleBend_ = value;
    if (!parameter_)
        bend_ = value ? value : &placeholder_;
}

void CPopupCurveControl::setParameter(Ostra::IPluginParameter* parameter)
{
    parameter_ = parameter;
    if (parameter) {
        // Maps 0..1 to -1..1: a normalized 0.75 becomes a bend of 0.5. This is a copy, read again
        // at each press.
        ownBend_ = float(2.0 * parameter->getNormalized() - 1.0);
        bend_ = &ownBend_;
    } else {
        bend_ = moduleBend_ ? moduleBend_ : &placeholder_;
    }
}

CRect CPopupCurveControl::placePopup() const
{
    const CRect& b = homeRect_;
    const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // Halves are cut to whole pixels: a button from 100 to 120 and a pop-up 81 wide give 110 - 40
    // and 110 + 40, so 70 to 150.
    const double half = std::trunc(popupRect_.getWidth() / 2);
    const double bottom = std::trunc(cy + b.getHeight() / 2);
    CRect popup(cx - half, bottom - std::trunc(popupRect_.getHeight()), cx + half, bottom);
    // A page clips what reaches past it: a pop-up that fits on its page stays on it.
    if (const CView* parent = getParentView()) {
        const CRect page(0, 0, parent->getViewSize().getWidth(), parent->getViewSize().getHeight());
        if (popup.getWidth() <= page.getWidth() && popup.getHeight() <= page.getHeight())
            popup.moveInside(page);
    }
    if (CFrame* frame = getFrame()) {
        CPoint origin(0, 0);
        if (CView* parent = getParentView())
            parent->localToFrame(origin);
        // The frame's limits are in frame coordinates, so the pop-up is shifted by the parent's
        // origin, moved inside and shifted back. With the parent at x 300, a left edge of 70 is
        // tested as 370.
        popup.offset(origin);
        const CRect& size = frame->getViewSize();
        popup.moveInside(CRect(0, 0, size.getWidth(), size.getHeight()));
        popup.offset(CPoint(-origin.x, -origin.y));
    }
    return popup;
}

// Tests the button and not the view, which also covers the closed pop-up's area and would take
// clicks meant for controls there. The right and bottom edges are outside, so a button from 100 to
// 120 ends before 120.
bool CPopupCurveControl::hitTest(const CPoint& where, const CButtonState& /*buttons*/)
{
    return where.x >= buttonRect_.left && where.x < buttonRect_.right && where.y >= buttonRect_.top &&
           where.y < buttonRect_.bottom;
}

void CPopupCurveControl::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    if (buttonBitmap_) {
        buttonBitmap_->draw(context, buttonRect_, CPoint(0, open_ ? heightOfOne_ : 0));
    } else {
        context->setLineWidth(1);
        context->setFrameColor(skin->labelFontColor);
        drawCornerBrackets(context, buttonRect_, 4, 4);
        context->setFont(&kFontOswald, skin->labelFontSize, 1);
        context->setFontColor(skin->labelFontColor);
        if (style_ == 1) {
            CRect r = buttonRect_;
            r.offset(CPoint(-5, 0));
            context->drawStringRotated(label_, r, -1.5707964, kCenterText);
        } else {
            context->drawString(label_, buttonRect_, true, kCenterText);
        }
    }
    if (!open_)
        return;
    // The pop-up reaches past the button, so the clip is lifted and a separate layer used; both
    // are put back below for the views drawn next.
    const CRect savedClip = context->getClipRectLocal();
    context->resetClipRect();
    const int32_t savedLayer = setDrawLayer(context, kPopupLayer);
    const CRect& view = getViewSize();
    if (popupBitmap_)
        popupBitmap_->draw(context, view, CPoint(0, 0));
    CRect curve = curveRect_;
    curve.offset(CPoint(view.left, view.top));
    context->setClipRect(curve);
    context->setFrameColor(lineColour_);
    context->setLineWidth(lineWidth_);
    const CPoint from = inverted ? CPoint(curve.left, curve.top) : CPoint(curve.left, curve.bottom);
    const CPoint to = inverted ? CPoint(curve.right, curve.bottom) : CPoint(curve.right, curve.top);
    drawBentCurve(context, from, to, 5.0 * double(*bend_));
    context->setClipRect(savedClip);
    setDrawLayer(context, savedLayer);
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
}

CMouseEventResult CPopupCurveControl::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Placed again at each press, since the parent or its position may have changed since
    // construction.
    setViewSize(placePopup(), true);
    if (auto* container = dynamic_cast<CViewContainer*>(getParentView()))
        container->bringToFront(this);
    // The host may have moved the parameter since the last press; the copy must be fresh before
    // the drag starts from it.
    if (parameter_)
        ownBend_ = float(2.0 * parameter_->getNormalized() - 1.0);
    dragger_.setInverted(inverted);
    // The dragger runs opposite to the bend: a bend of 0.5 starts it at 0.25, and onMouseMoved
    // turns 0.25 back into 0.5.
    dragger_.beginDrag((1.0f - *bend_) / 2.0f, where, buttons);
    if (parameter_) {
        if (CFrame* frame = getFrame())
            frame->beginEdit(parameter_);
    } else if (CUndoHandler* undo = getUndoHandler(getFrame())) {
        // Must come before the first move, while the float still holds the old bend.
        undo->beginVelocityCurveChange(bend_);
    }
    open_ = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CPopupCurveControl::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (open_ && (buttons & (kLButton | kMButton | kRButton))) {
        dragger_.drag(where, buttons);
        *bend_ = 1.0f - 2.0f * dragger_.getValue();
        setDirty(true);
        if (parameter_) {
            // bend_ points at ownBend_ here, so the drag has already updated it; the parameter
            // takes the new value before the host is told.
            parameter_->setNormalized((1.0 + ownBend_) / 2.0, kEditorOrigin);
            if (CFrame* frame = getFrame())
                frame->performEdit(parameter_);
        }
        return kMouseEventHandled;
    }
    if (CFrame* frame = getFrame())
        frame->setHintText(title_);
    return kMouseEventNotHandled;
}

CMouseEventResult CPopupCurveControl::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Chooses by the same test as onMouseDown, so the binding must not change while the button is
    // held.
    if (parameter_) {
        if (CFrame* frame = getFrame())
            frame->endEdit(parameter_);
    } else if (CUndoHandler* undo = getUndoHandler(getFrame())) {
        undo->endVelocityCurveChange(bend_);
    }
    open_ = false;
    setDirty(true);
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
    return kMouseEventHandled;
}

}  // namespace Merra
