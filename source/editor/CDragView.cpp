/*
 * Draws the label that trails the mouse during a drag and, for modulation and MIDI drags, a line
 * from the drag's origin. setDragInfo supplies the target point and derives text and mode from the
 * payload's type; draw then moves the shown point part of the way towards the target at each
 * paint. Each paint requests the next one, which keeps the easing running without a timer. The
 * input handlers refuse or ignore what they get, so the view can cover the frame without blocking
 * it.
 */
#include "source/editor/CDragView.h"

#include <cmath>
#include <cstring>
#include <string>

#include "CORE/PathUtils.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/InternalDragOffset.h"
#include "source/modmatrix/ModRecords.h"

using Merra::CPoint;
using Merra::CRect;

namespace {

// The label draws on a layer of its own, above the editor's views.
constexpr int32_t kLabelLayer = 1000;
const Merra::CColor kLabelShade(0, 0, 0, 90);
const Merra::CColor kLabelText(255, 255, 255, 255);
const Merra::CColor kLineColour(180, 160, 40, 180);

// The name a musician knows the source by; the record's own identifier when it has none.
std::string modulationSourceLabel(Merra::CDragContainer* payload)
{
    // A payload of another class makes the cast give null, and the label then comes from the item
    // text.
    const auto* drag = dynamic_cast<Merra::CModDragContainer*>(payload);
    const mod_source_t* source = drag ? drag->getSource() : nullptr;
    if (source && source->displayName[0])
        return std::string(source->displayName, strnlen(source->displayName, mod_source_t::kNameCapacity - 1));
    // The record starts with the source's name.
    return payload->getItemText(0).substr(0, mod_source_t::kNameCapacity - 1);
}

}  // namespace

CDragView::CDragView(const CRect& size) : CView(size) {}

void CDragView::setDragInfo(const CPoint& point, Merra::CDragContainer* payload)
{
    // Two negative coordinates mean the label has not been placed yet. The first point is then
    // taken over directly, so the label starts at the mouse instead of gliding in from the corner.
    if (shownPoint_.x < 0 && shownPoint_.y < 0)
        shownPoint_ = point;
    currentPoint_ = point;
    payload_ = payload;
    // A null payload updates the point but leaves the label and line mode as they were.
    if (!payload)
        return;
    switch (payload->getType()) {
    case Merra::kDragFilePath:
    case Merra::kDragInternalText:
        lineMode_ = false;
        label_ = Core::get_file_title_str(payload->getItemText(0).c_str());
        break;
    case Merra::kDragText: {
        lineMode_ = false;
        // Cleared first, so text that does not parse as a host region shows an empty label and not
        // the previous drag's.
        label_.clear();
        std::string fileName;
        if (Merra::parseHostRegionDrag(payload->getItemText(0).c_str(), fileName, nullptr, nullptr))
            label_ = Core::get_file_title_str(fileName.c_str());
        break;
    }
    case Merra::kDragModulationSource:
        lineMode_ = true;
        lineOrigin_ = Merra::getInternalDragOffset(payload);
        label_ = modulationSourceLabel(payload);
        break;
    case Merra::kDragMidiAssignment:
        lineMode_ = true;
        lineOrigin_ = Merra::getInternalDragOffset(payload);
        label_ = payload->getItemText(0);
        break;
    default:
        break;
    }
}

void CDragView::draw(Merra::CDrawContext* context)
{
    if (!context)
        return;
    context->setBlendMode(kLabelLayer);
    // The copy is drawn and the step taken afterwards. With the shown point at 100 and the target
    // at 200, successive paints draw at 100, 130 and 151.
    const CPoint p = shownPoint_;
    shownPoint_.x += (currentPoint_.x - shownPoint_.x) * kEasing;
    shownPoint_.y += (currentPoint_.y - shownPoint_.y) * kEasing;

    context->setFont(&Merra::standardFont, 12.0, 1);
    context->setFontColor(kLabelText);
    // A text 50.7 wide gives a box of 50 + 16 = 66; the inner rectangle loses 5 on each side and
    // is 56 by 20.
    const double width = std::trunc(context->getStringWidth(label_.c_str())) + 16.0;
    const CRect box(p.x + kLabelOffset, p.y + kLabelOffset, p.x + kLabelOffset + width, p.y + kLabelOffset + 30.0);
    const CRect inner(box.left + 5.0, box.top + 5.0, box.right - 5.0, box.bottom - 5.0);
    const CRect shadow(inner.left + 3.0, inner.top + 3.0, inner.right + 3.0, inner.bottom + 3.0);
    // The shade is translucent, so the overlapping fills add up: the label's body comes out darker
    // than the strip of shadow showing 3 pixels to the right and below.
    context->setFillColor(kLabelShade);
    context->drawRect(shadow, Merra::kDrawFilled);
    context->drawRoundRectCorners(inner, 5.0f, 5.0f, 5.0f, 5.0f, Merra::kDrawFilled);
    context->setFillColor(kLabelShade);
    context->drawRect(inner, Merra::kDrawFilled);

    context->setFontColor(kLabelText);
    context->setFont(&Merra::standardFont, 12.0, 1);
    context->drawString(label_.c_str(), inner, true, Merra::kCenterText);
    context->resetClipRect();

    if (lineMode_) {
        context->setFrameColor(kLineColour);
        context->setLineWidth(2.0);
        context->setDrawMode(Merra::kAdditiveDrawMode);
        // The line ends at the real mouse position, not at the eased point, so it stays on the
        // cursor while the label lags behind.
        const CPoint mouse = getFrame() ? getFrame()->getCurrentMouseLocation() : currentPoint_;
        context->drawLine(lineOrigin_.x, lineOrigin_.y, mouse.x, mouse.y);
        // The draw mode, like the layer below, is put back so that later drawing on this context
        // is not affected.
        context->setDrawMode(Merra::kNormalDrawMode);
    }
    context->setBlendMode(0);
    setDirty(true);
}

bool CDragView::hitTest(const CPoint&, const Merra::CButtonState&) { return false; }

Merra::CMouseEventResult CDragView::onMouseDown(CPoint&, const Merra::CButtonState&)
{
    return Merra::kMouseEventNotHandled;
}

Merra::CMouseEventResult CDragView::onMouseUp(CPoint&, const Merra::CButtonState&)
{
    return Merra::kMouseEventNotHandled;
}

Merra::CMouseEventResult CDragView::onMouseMoved(CPoint&, const Merra::CButtonState&)
{
    return Merra::kMouseEventNotHandled;
}

bool CDragView::onWheel(const CPoint&, float, const Merra::CButtonState&) { return false; }

bool CDragView::onDrop(Merra::CDragContainer*, const CPoint&) { return false; }

void CDragView::onDragEnter(Merra::CDragContainer*, const CPoint&) {}

void CDragView::onDragLeave(Merra::CDragContainer*, const CPoint&) {}

void CDragView::onDragMove(Merra::CDragContainer*, const CPoint&) {}
