/*
 * Moves a split handle along a strip and keeps it in step with one oscillator's parameter. A press
 * near the handle opens a host edit, moves turn the pixel into a normalised value and pass it to
 * the parameter and the engine, and the release closes the edit. In the other direction, parameter
 * updates and messages recompute the pixel. handle_ is the shared state: drawing, hit testing and
 * dragging all work from it.
 */
#include "source/editor/freeform/CFilterSectionController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/freeform/FreeformEngineWrites.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"

namespace Merra {

namespace {

const CColor kSplitStripFill(25, 25, 27, 255);
const CColor kSplitStripFrame(50, 50, 55, 255);
const CColor kSplitStripLine(255, 255, 255, 255);
constexpr int32_t kSplitChangeOrigin = 4;

}  // namespace

CFilterSectionController::CFilterSectionController(const CRect& size, CFrame* frame, CQuorvel* core)
    : CView(size, frame), core_(core)
{
    processor_ = freeformProcessor(core_, 0);
    bindParameter(0);
}

CFilterSectionController::~CFilterSectionController()
{
    // Ends the registration, so the parameter does not call a view that is gone.
    if (parameter_)
        unregisterForParameter(parameter_);
}

void CFilterSectionController::bindParameter(int32_t index)
{
    // The old parameter is released before the new one is looked up, so the view is registered
    // with one at a time. If the lookup gives null, the handle keeps its last position.
    if (parameter_)
        unregisterForParameter(parameter_);
    oscIndex_ = index;
    parameter_ = core_ ? core_->getModuleParameter(3, index, kSplitParameter) : nullptr;
    if (parameter_)
        registerForParameter(parameter_);
    handleFromParameter();
}

void CFilterSectionController::setOscillator(int32_t index)
{
    // A drag still running belongs to the old parameter, so its host edit is closed before the
    // binding changes. Resetting pressState_ keeps the later mouse release from closing an edit on
    // the new one.
    if (dragging_ && parameter_ && pressState_ == 0)
        if (CFrame* frame = getFrame())
            frame->endEdit(parameter_);
    dragging_ = false;
    pressState_ = -1;
    bindParameter(index);
}

void CFilterSectionController::handleFromParameter()
{
    if (parameter_) {
        const double v = std::clamp(parameter_->getNormalized(), 0.0, 1.0);
        // The last reachable pixel is width - 1: a strip 101 wide puts the value 0.5 at pixel 50.
        handle_ = static_cast<int32_t>((viewSize_.getWidth() - 1) * v);
    }
    setDirty(true);
}

void CFilterSectionController::updateFromParameter(Ostra::IPluginParameter* /*parameter*/) { handleFromParameter(); }

CMessageResult CFilterSectionController::notify(CBaseObject* sender, const char* message)
{
    // Compared by text here. The view's own change message is skipped because the drag has already
    // set the handle; a preset change is taken from any sender.
    if (message && ((std::strcmp(message, kFreeformChangedMessage) == 0 && sender != this) ||
                    std::strcmp(message, Notify::PresetChanged) == 0))
        handleFromParameter();
    return CView::notify(sender, message);
}

bool CFilterSectionController::nearHandle(const CPoint& where, const CButtonState& buttons)
{
    // The distance must be below kGrabPixels: 4 pixels away grabs, 5 does not.
    return hitTest(where, buttons) &&
           std::fabs(where.x - static_cast<int32_t>(handle_ + viewSize_.left)) < kGrabPixels;
}

CMouseEventResult CFilterSectionController::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A second button pressed during a drag must not open another host edit.
    if (dragging_)
        return kMouseEventHandled;
    pressState_ = nearHandle(where, buttons) ? 0 : -1;
    if (pressState_ != 0)
        return kMouseEventHandled;
    // The edit has to be open before onMouseMoved below reports the first change. That call also
    // brings the handle to the pointer at once.
    if (CFrame* frame = getFrame(); frame && parameter_)
        frame->beginEdit(parameter_);
    dragging_ = true;
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CFilterSectionController::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Without a drag, moving only updates the hover state, and a redraw is asked for just when it
    // flips.
    if (!dragging_) {
        const int32_t hover = nearHandle(where, buttons) ? 0 : -1;
        if (hover != hover_) {
            hover_ = hover;
            setDirty(true);
        }
        return kMouseEventHandled;
    }
    const double l = viewSize_.left, r = viewSize_.right;
    auto g = static_cast<int32_t>(where.x - l);
    // The small addition keeps rounding error from cutting width - 1 down to one pixel less.
    g = g <= 0 ? 0 : std::min(g, static_cast<int32_t>(r - 1 + 0.02 - l));
    // Moves within the same pixel skip the engine write and the message. In a strip 101 wide,
    // pixel 25 becomes 25 / 100 = 0.25.
    if (g != handle_) {
        handle_ = g;
        const double span = r - 1 - l;
        const double value = span > 0 ? std::clamp(g / span, 0.0, 1.0) : 0.0;
        if (parameter_)
            parameter_->setNormalized(value, kSplitChangeOrigin);
        // Null and zero length because a split change brings no new samples.
        writeFreeformLocked(core_, oscIndex_, nullptr, 0);
        notifyFrame(this, kFreeformChangedMessage);
        setDirty(true);
    }
    if (CFrame* frame = getFrame(); frame && parameter_)
        frame->performEdit(parameter_);
    return kMouseEventHandled;
}

CMouseEventResult CFilterSectionController::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (pressState_ == 0 && parameter_)
        if (CFrame* frame = getFrame())
            frame->endEdit(parameter_);
    // Cleared before the call to onMouseMoved, which then refreshes the hover state instead of
    // moving the handle again.
    pressState_ = -1;
    dragging_ = false;
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

void CFilterSectionController::draw(CDrawContext* context)
{
    const double l = viewSize_.left, t = viewSize_.top, r = viewSize_.right, b = viewSize_.bottom;
    context->setFillColor(kSplitStripFill);
    context->setFrameColor(kSplitStripFrame);
    context->setLineWidth(2);
    context->drawRoundRect(viewSize_, 2, kDrawFilledAndStroked);
    // Half a pixel in, the line runs through the middle of its column.
    const double x = l + handle_ + 0.5;
    context->setLineWidth(0.5);
    context->setFrameColor(kSplitStripLine);
    context->drawLine(x, t, x, b);

    CSkinFile* skin = getSkinFile();
    context->setFont(&standardFont, 10, 0);
    context->setFontColor(skin ? skin->kDisplayColor5 : kSplitStripLine);
    const double xh = l + handle_;
    // A section exactly 10 pixels wide gets no label; from 11 on it does.
    if (xh - l > kLabelMinWidth)
        context->drawString("A", CRect(l, t, xh, b), true, kCenterText);
    if (r - xh > kLabelMinWidth)
        context->drawString("B", CRect(xh, t, r, b), true, kCenterText);
    setDirty(false);
}

}  // namespace Merra
