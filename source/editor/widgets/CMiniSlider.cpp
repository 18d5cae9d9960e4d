/*
 * Keeps the slider's value as a fraction 0..1 in the control base class and translates it at the
 * edges: to step numbers for callers, and to and from the bound parameter. A press starts a drag
 * in which each move sets the value, writes the parameter and reports the edit; the release closes
 * the gesture, while reset and wheel open and close one of their own. Drawing compares the stored
 * fraction with the modulated value to decide on the second bar. Drops go to the responder base,
 * whose zone bindZone() sets up.
 */
#include "source/editor/widgets/CMiniSlider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/skin/SkinElements.h"

namespace Merra {

namespace {

constexpr int32_t kSliderColourElement = 14;  // "SmallSlider_color"

// Without a picture the handle has no size, so travel() comes out as the full length of the view.
CRect handleSizeOf(CBitmap* handle)
{
    return handle ? CRect(0, 0, handle->getWidth(), handle->getHeight()) : CRect(0, 0, 0, 0);
}

}  // namespace

const CColor CMiniSlider::kModulationBarColour(90, 190, 255, 255);

CMiniSlider::CMiniSlider(const CRect& rect, CFrame* frame, CBitmap* handle, int32_t orientation,
                         Ostra::IPluginParameter* parameter)
    : CControl(rect, frame, nullptr, 0, nullptr),
      IModControl(dynamic_cast<CQuorvelParam*>(parameter)),
      handleRect_(handleSizeOf(handle)),
      orientation_(orientation),
      barColour_(getSkinElementColor(kSliderColourElement))
{
    setWheelInc(kWheelIncrement);
    // The base setter is named outright because the override would look the drop target up from
    // the parameter; here the zone takes the target IModControl was built with.
    CControl::setParameter(parameter);
    bindZone(parameter, IModControl::target);
    resetModulatedValue();
}

CMiniSlider::CMiniSlider(const char* skinKey, CFrame* frame, CBitmap* handle, int32_t orientation,
                         Ostra::IPluginParameter* parameter)
    : CMiniSlider(getSkinFile()->getRect(skinKey, ".pos"), frame, handle, orientation, parameter)
{
    // Replaces the slider element's colour, which the constructor delegated to has already set.
    barColour_ = getSkinFile()->getColor(skinKey, ".color");
}

void CMiniSlider::bindZone(Ostra::IPluginParameter* parameter, mod_target_t* zoneTarget)
{
    auto* hostParameter = dynamic_cast<CQuorvelParam*>(parameter);
    // Null or another kind of parameter ends here and leaves the handler and the zone as they
    // were.
    if (!hostParameter)
        return;
    CQuorvel* owner = hostParameter->getCore();
    setModHandler(owner ? owner->getModHandler() : nullptr);
    IModDragNDropResponderMulti::setModTarget(zoneTarget, getViewSize());
}

void CMiniSlider::setParameter(Ostra::IPluginParameter* parameter)
{
    CControl::setParameter(parameter);
    // The zone routes to what the slider edits, even before the display is bound again.
    bindZone(parameter, findModTargetOfParameter(dynamic_cast<CQuorvelParam*>(parameter)));
}

bool CMiniSlider::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CMiniSlider") == 0 || CControl::isTypeOf(className));
}

// ---- value -----------------------------------------------------------------------------------

void CMiniSlider::setValue(float value)
{
    // Step numbers are stored as fractions: with 5 steps, 3 becomes 3 / 4 = 0.75. A single step
    // has no range to divide by and is stored as 0.
    CControl::setValue(stepCount_ > 0 ? (stepCount_ > 1 ? value / float(stepCount_ - 1) : 0.0f) : value);
    placeHandle();
    setDirty(true);
}

float CMiniSlider::getValue() const
{
    const float stored = CControl::getValue();
    return stepCount_ > 0 ? stored * float(stepCount_ - 1) : stored;
}

void CMiniSlider::valueChanged()
{
    Ostra::IPluginParameter* parameter = getParameter();
    if (stepCount_ <= 0 || !parameter) {
        CControl::valueChanged();
        return;
    }
    // getValue() would give a step number, so the fraction is taken from the base class. Under the
    // square law 0.5 is written as 0.25.
    const double stored = CControl::getValue();
    parameter->setNormalized(getSquareLaw() ? stored * stored : stored, kEditorOrigin);
    notifyParameterChanged(parameter);
}

void CMiniSlider::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (stepCount_ <= 0 || !parameter || parameter != getParameter()) {
        CControl::updateFromParameter(parameter);
        return;
    }
    const double normalized = parameter->getNormalized();
    // setValue() expects a step number here: with 5 steps and the square law, 0.25 has the root
    // 0.5, times 4 is step 2, which is stored as 0.5 again.
    setValue(float((getSquareLaw() ? std::sqrt(normalized) : normalized) * double(stepCount_ - 1)));
}

// Moves the handle along its travel in whole pixels, counted from the left or top edge. In a view
// 100 wide with a handle of 10, a value of 0.25 gives 90 * 0.25 = 22.5, so an offset of 22; when
// the bar grows from the right, u is 0.75 and the offset 67.
void CMiniSlider::placeHandle()
{
    float u = CControl::getValue();
    if (orientation_ == kFromRight || orientation_ == kFromBottom)
        u = 1.0f - u;
    const CRect& r = getViewSize();
    if (isHorizontal()) {
        const double width = handleRect_.getWidth();
        handleRect_.moveTo(CPoint(r.left + double(int32_t(double(int32_t(r.right - r.left)) - width) * u), r.top));
    } else if (orientation_ == kFromTop || orientation_ == kFromBottom) {
        const double height = handleRect_.getHeight();
        handleRect_.moveTo(CPoint(r.left, r.top + double(int32_t(double(int32_t(r.bottom - r.top)) - height) * u)));
    }
}

// ---- drawing ---------------------------------------------------------------------------------

void CMiniSlider::draw(CDrawContext* context)
{
    if (!context)
        return;
    const CRect& r = getViewSize();
    const float v = CControl::getValue();
    const float m = getModulatedValue();
    const float span = float(isHorizontal() ? r.right - 1 - r.left : r.bottom - 1 - r.top);
    // One pixel is held back from the span and added again, so a value of 0 still shows a line: in
    // a view 100 wide, 0 gives a length of 1, 0.5 gives 50.5 and 1 gives 100.
    const float valueLength = span * v + 1.0f;
    const float modLength = span * m + 1.0f;
    auto barOf = [&](float length) {
        switch (orientation_) {
        case kFromLeft: return CRect(r.left, r.top, r.left + length, r.bottom);
        case kFromRight: return CRect(r.right - length, r.top, r.right, r.bottom);
        case kFromTop: return CRect(r.left, r.top, r.right, r.top + length);
        case kFromBottom: return CRect(r.left, r.bottom - length, r.right, r.bottom);
        default: return r;
        }
    };
    context->setFillColor(barColour_);
    context->drawRoundRect(barOf(valueLength), 1.0f, kDrawFilled);
    // Without a target nothing keeps the modulated value current.
    if (IModControl::target && m != v) {
        // A modulated value below 0 can make the length negative and turn the rectangle inside
        // out; the swaps put its edges back in order. With a span of 99, -0.1 gives -8.9.
        CRect bar = barOf(modLength);
        if (bar.left > bar.right)
            std::swap(bar.left, bar.right);
        if (bar.top > bar.bottom)
            std::swap(bar.top, bar.bottom);
        // Additive drawing brightens the value bar where the two overlap instead of hiding it;
        // normal mode is put back before the highlight is drawn.
        context->setDrawMode(kAdditiveDrawMode);
        context->setFillColor(kModulationBarColour);
        context->drawRoundRect(bar, 2.0f, kDrawFilled);
        context->setDrawMode(kNormalDrawMode);
    }
    drawHighlightOverView(context);
    setDirty(false);
}

void CMiniSlider::drawHighlightOverView(CDrawContext* context)
{
    if (hasHighlightedZone())
        drawModDropHighlightRect(context, getViewSize());
}

// ---- mouse -----------------------------------------------------------------------------------

int32_t CMiniSlider::travel() const
{
    // Zero or less when the handle fills the view, so the mouse handlers test the result before
    // they divide by it.
    const CRect& r = getViewSize();
    return isHorizontal() ? int32_t(r.getWidth() - handleRect_.getWidth())
                          : int32_t(r.getHeight() - handleRect_.getHeight());
}

// A complete gesture of its own, so no release has to close it. The slider follows last, by
// reading the default back from the parameter.
void CMiniSlider::resetToDefault()
{
    Ostra::IPluginParameter* parameter = getParameter();
    beginEdit();
    if (parameter)
        parameter->setNormalized(parameter->getDefaultNormalized(), kEditorOrigin);
    performEdit();
    endEdit();
    if (parameter)
        updateFromParameter(parameter);
}

// The start point, the click value and dragging_ must be set before the move call, which does
// nothing to the value outside a drag. With the pointer still at the start its delta is 0, so the
// click position itself is applied.
void CMiniSlider::beginDrag(CPoint& where, const CButtonState& buttons, float clickValue)
{
    beginEdit();
    editStarted_ = true;
    clickValue_ = std::clamp(clickValue, 0.0f, 1.0f);
    mouseDownPoint_ = where;
    dragging_ = true;
    onMouseMoved(where, buttons);
}

CMouseEventResult CMiniSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kMButton) {
        resetToDefault();
        return kMouseEventHandled;
    }
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventHandled;
    const CRect& r = getViewSize();
    const int32_t length = travel();
    const double handle = isHorizontal() ? handleRect_.getWidth() : handleRect_.getHeight();
    // Half the handle is taken off so that it centres on the pointer. In a view 100 wide with a
    // handle of 10, a press 32 pixels in gives 27 of 90, or 0.3. Presses near the ends can fall
    // outside 0..1 and are clamped in beginDrag().
    const int32_t position = int32_t((isHorizontal() ? where.x - r.left : where.y - r.top) - handle / 2);
    beginDrag(where, buttons, length > 0 ? float(position) / float(length) : 0.0f);
    return kMouseEventHandled;
}

CMouseEventResult CMiniSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (dragging_) {
        const bool alongX = orientation_ == kFromLeft || orientation_ == kFromRight;
        // Measured from the press point and not from the last move, so truncation to steps does
        // not add up over a drag.
        float delta = float(alongX ? where.x - mouseDownPoint_.x : where.y - mouseDownPoint_.y);
        if ((buttons & kRButton) || buttons == (kLButton | kShift))
            delta *= kFineFactor;
        const int32_t length = travel();
        float value = std::clamp(clickValue_ + (length > 0 ? delta / float(length) : 0.0f), 0.0f, 1.0f);
        // Up to here the value is a position from the left or top edge; for the two opposite
        // orientations 0.3 becomes 0.7.
        if (orientation_ == kFromRight || orientation_ == kFromBottom)
            value = 1.0f - value;
        // Truncated, not rounded: with 5 steps, 0.74 * 4 = 2.96 gives step 2, and the last step
        // needs the very end of the range.
        if (stepCount_ > 0)
            value = std::trunc(value * float(stepCount_ - 1));
        setValue(value);
        valueChanged();
        updateHint(nullptr);
        performEdit();
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
    }
    CControl::onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CMiniSlider::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Only a drag opened a gesture: a reset closed its own, other presses opened none.
    if (editStarted_)
        endEdit();
    editStarted_ = false;
    dragging_ = false;
    return kMouseEventHandled;
}

bool CMiniSlider::onWheel(const CPoint& where, float distance, const CButtonState& buttons)
{
    if (!getMouseEnabled() || !hitTest(where, buttons) || !getEnabled())
        return false;
    float value;
    // The stored fraction may miss a whole step by a rounding error, hence the round() below. Just
    // the sign of the distance counts, and with 5 steps a notch up from 4 stays at 4.
    if (stepCount_ > 0) {
        // A notch is one step in the wheel's direction.
        const float step = std::round(getValue()) + (distance > 0.0f ? 1.0f : distance < 0.0f ? -1.0f : 0.0f);
        value = std::clamp(step, 0.0f, float(stepCount_ - 1));
    } else {
        float increment = getWheelInc();
        if (buttons & kShift)
            increment *= 0.1f;
        value = std::clamp(CControl::getValue() + distance * increment, getMin(), getMax());
    }
    beginEdit();
    setValue(value);
    valueChanged();
    performEditParam(getParameter());
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    endEdit();
    updateHint(nullptr);
    setDirty(true);
    return true;
}

// ---- messages and modulation drops -----------------------------------------------------------

CMessageResult CMiniSlider::notify(CBaseObject* sender, const char* message)
{
    // handleNotify() may change the modulated value; comparing before and after limits this redraw
    // to messages that move the second bar.
    const float before = getModulatedValue();
    handleNotify(message);
    if (getModulatedValue() != before)
        setDirty(true);
    return CControl::notify(sender, message);
}

bool CMiniSlider::onDrop(CDragContainer* drag, const CPoint& where)
{
    return IModDragNDropResponderMulti::onDrop(drag, where);
}

void CMiniSlider::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    IModDragNDropResponderMulti::onDragEnter(drag, where);
}

void CMiniSlider::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    const bool was = hasHighlightedZone();
    IModDragNDropResponderMulti::onDragLeave(drag, where);
    if (was)
        setDirty(true);
}

void CMiniSlider::onDragMove(CDragContainer* drag, const CPoint& where)
{
    // One zone covers the whole slider, so a redraw is needed when the highlight goes on or off,
    // not for a change of rectangle.
    const bool was = hasHighlightedZone();
    IModDragNDropResponderMulti::onDragMove(drag, where);
    if (was != hasHighlightedZone())
        setDirty(true);
}

void CMiniSlider::assign(mod_source_t* source, mod_target_t* routeTarget)
{
    // The responder goes first, so that whoever reacts to the message finds the route already
    // tried.
    IModDragNDropResponderMulti::assign(source, routeTarget);
    notifyModMatrixModified(this);
}

}  // namespace Merra
