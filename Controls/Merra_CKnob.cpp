/*
 * Maps input to a control value and draws the handle at the angle of that value. compute() reduces
 * the arc to the line value = a_ * angle + b_; valueToPoint solves it for the angle when drawing,
 * and valueFromPoint turns a pointer position back into a value. A press opens an edit gesture,
 * records the drag state and makes the first move itself; later moves set the value and notify,
 * and the release closes the gesture. Wheel and key steps have no release, so reportStep wraps
 * each change in its own gesture. The handle bitmap is reference counted, so remember and forget
 * must stay paired.
 */
#include "Controls/Merra_CKnob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/CKeyCode.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr double kTwoPiDouble = 6.283185307179586;

// Half the width plus 2.5, cut to a whole number: a width of 10 gives 7. valueToPoint shortens the
// radius by this, which keeps a picture centred on the handle point inside the circle.
int32_t insetOf(const CBitmap* handle)
{
    return int32_t(float(handle->getWidth()) * 0.5f + 2.5f);
}

bool samePoint(const CPoint& a, const CPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace

CKnob::CKnob(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag, CBitmap* background,
             CBitmap* handle, const CPoint& backgroundOffset)
    : CControl(size, frame, listener, tag, background), backgroundOffset_(backgroundOffset), handleBitmap_(handle)
{
    if (handleBitmap_) {
        handleBitmap_->remember();
        inset_ = insetOf(handleBitmap_);
    }
    // The width alone sets the radius, and the angle conversions use it for x and y alike, so the
    // geometry presumes a square view.
    radius_ = float(size.getWidth() * 0.5);
    // Twice, as the angle setters would: the second pass leaves the default arc.
    rangeAngle_ = 1.0f;
    compute();
    rangeAngle_ = -4.712389f;
    compute();
    setWantsFocus(true);
}

// The copy takes its own reference to the handle bitmap because its destructor drops one. The
// arc's coefficients are copied ready-made, and the two drag points start fresh since onMouseDown
// sets them before use.
CKnob::CKnob(const CKnob& other)
    : CControl(other),
      backgroundOffset_(other.backgroundOffset_),
      handleColour_(other.handleColour_),
      shadowColour_(other.shadowColour_),
      handleBitmap_(other.handleBitmap_),
      inset_(other.inset_),
      startAngle_(other.startAngle_),
      rangeAngle_(other.rangeAngle_),
      halfAngle_(other.halfAngle_),
      a_(other.a_),
      b_(other.b_),
      radius_(other.radius_),
      zoomFactor_(other.zoomFactor_),
      startValue_(other.startValue_),
      entryValue_(other.entryValue_),
      dragRange_(other.dragRange_),
      coefficient_(other.coefficient_),
      lastButtons_(other.lastButtons_),
      linear_(other.linear_)
{
    if (handleBitmap_)
        handleBitmap_->remember();
}

CKnob::~CKnob()
{
    if (handleBitmap_)
        handleBitmap_->forget();
}

void CKnob::compute()
{
    a_ = (getMax() - getMin()) / rangeAngle_;
    b_ = getMin() - a_ * startAngle_;
    halfAngle_ = (kTwoPi - std::fabs(rangeAngle_)) * 0.5f;
    setDirty(true);
}

void CKnob::setStartAngle(float angle)
{
    startAngle_ = angle;
    compute();
}

void CKnob::setRangeAngle(float angle)
{
    rangeAngle_ = angle;
    compute();
}

void CKnob::setShadowColor(const CColor& colour)
{
    shadowColour_ = colour;
    setDirty(true);
}

void CKnob::setHandleColor(const CColor& colour)
{
    handleColour_ = colour;
    setDirty(true);
}

void CKnob::setHandleBitmap(CBitmap* bitmap)
{
    // The new reference first: the old bitmap may be the same one, held by nobody else.
    if (bitmap) {
        bitmap->remember();
        inset_ = insetOf(bitmap);
    }
    // A null bitmap switches back to the drawn line but leaves inset_ at the last picture's
    // figure.
    if (handleBitmap_)
        handleBitmap_->forget();
    handleBitmap_ = bitmap;
}

void CKnob::valueToPoint(CPoint& point) const
{
    // The ends are sorted first because std::clamp needs low <= high, and a control may run from a
    // larger to a smaller value.
    const double low = std::min(getMin(), getMax()), high = std::max(getMin(), getMax());
    const double value = std::clamp(double(getValue()), low, high);
    const auto alpha = float((value - double(b_)) / double(a_));
    const double reach = double(radius_) - double(inset_);
    // Screen y grows downwards, hence the minus for the sine. With radius 20, inset 3 and the
    // angle straight up, the point is (20.5, 3.5).
    point.x = (double(radius_) + 0.5) + std::cos(double(alpha)) * reach;
    point.y = (double(radius_) + 0.5) - std::sin(double(alpha)) * reach;
}

float CKnob::valueFromPoint(const CPoint& point) const
{
    // atan2 gives -pi..pi, shifted here to 0..2 pi. A point exactly on the centre counts as angle
    // 0.
    auto alpha = float(std::atan2(double(radius_) - point.y, point.x - double(radius_)));
    if (alpha < 0.0f)
        alpha += kTwoPi;
    float alpha2 = alpha - startAngle_;
    const auto wrapped = [](float angle) {
        if (angle < 0.0f)
            return angle + kTwoPi;
        if (double(angle) > kTwoPiDouble)
            return angle - kTwoPi;
        return angle;
    };
    // On a clockwise arc alpha2 is measured from the maximum end. In degrees with the default arc,
    // pointing at 90 gives 90 - 225 + 270 = 135, and so the middle value. Pointing at 260 gives
    // 305, past the arc's 270, so the minimum; 280 gives 325, past the gap's middle at 315, so the
    // maximum. Pointing at 350 gives 395, brought back to 35 before the line is applied.
    if (rangeAngle_ < 0.0f) {
        alpha2 -= rangeAngle_;
        const float alpha3 = wrapped(alpha2);
        if (alpha3 > halfAngle_ - rangeAngle_)
            return getMax();
        if (alpha3 > -rangeAngle_)
            return getMin();
        if (alpha2 > halfAngle_ - rangeAngle_)
            alpha2 -= kTwoPi;
        else if (alpha2 < -halfAngle_)
            alpha2 += kTwoPi;
        return a_ * alpha2 + getMax();
    }
    // A counter-clockwise arc is measured from the minimum end instead, so the two ends swap roles
    // in the gap.
    const float alpha3 = wrapped(alpha2);
    if (alpha3 > rangeAngle_ + halfAngle_)
        return getMin();
    if (alpha3 > rangeAngle_)
        return getMax();
    if (alpha2 > rangeAngle_ + halfAngle_)
        alpha2 -= kTwoPi;
    else if (alpha2 < -halfAngle_)
        alpha2 += kTwoPi;
    return a_ * alpha2 + getMin();
}

void CKnob::draw(CDrawContext* context)
{
    if (CBitmap* background = getBackground()) {
        if (getTransparency())
            background->drawTransparent(context, viewSize_, backgroundOffset_);
        else
            background->draw(context, viewSize_, backgroundOffset_);
    }
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context)
{
    CPoint p;
    valueToPoint(p);
    if (handleBitmap_) {
        const double w = handleBitmap_->getWidth(), h = handleBitmap_->getHeight();
        const double left = viewSize_.left - 0.5 * w + p.x, top = viewSize_.top - 0.5 * h + p.y;
        handleBitmap_->drawTransparent(context, CRect(left, top, left + w, top + h), CPoint(0, 0));
        return;
    }
    CPoint start(viewSize_.left - 1.0 + p.x, viewSize_.top + p.y);
    CPoint centre(viewSize_.left - 1.0 + viewSize_.getWidth() * 0.5, viewSize_.top + viewSize_.getHeight() * 0.5);
    // drawLine rather than moveTo and lineTo: on the OpenGL context those only build a path that
    // nothing strokes.
    context->setFrameColor(shadowColour_);
    context->drawLine(start.x, start.y, centre.x, centre.y);
    // The second line lies one unit right and up of the first, which leaves the shadow colour
    // showing along its lower left.
    start.x += 1.0, start.y -= 1.0;
    centre.x += 1.0, centre.y -= 1.0;
    context->setFrameColor(handleColour_);
    context->drawLine(start.x, start.y, centre.x, centre.y);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    beginEdit();
    // A reset to the default is complete at once, so the gesture is closed here and the result
    // asks for no further events; otherwise onMouseUp closes it.
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    firstPoint_ = where;
    // A position unlikely to be clicked, so that the onMouseMoved call below does not take the
    // press for a repeated point and the knob turns to it at once.
    lastPoint_ = CPoint(-1, -1);
    startValue_ = getOldValue();
    linear_ = false;
    entryValue_ = getValue();
    dragRange_ = kLinearRange;
    coefficient_ = (getMax() - getMin()) / dragRange_;
    lastButtons_ = buttons;
    if ((buttons & (kAlt | kLButton)) == (kAlt | kLButton)) {
        if (buttons & kShift) {
            dragRange_ = kLinearRange * zoomFactor_;
            coefficient_ = (getMax() - getMin()) / dragRange_;
        }
        // In a linear drag the press itself must not change the value: with equal points the
        // onMouseMoved call below returns early.
        lastPoint_ = where;
        linear_ = true;
    } else {
        // Converted in a temporary, because onMouseMoved subtracts the view's origin from the
        // point itself.
        startValue_ = valueFromPoint(CPoint(where.x - viewSize_.left, where.y - viewSize_.top));
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    if (samePoint(where, lastPoint_))
        return kMouseEventHandled;
    lastPoint_ = where;
    if (linear_) {
        // Up and right both add: 10 up and 5 right is 15, or 0.075 on a 0..1 range at 200 pixels.
        // The distance counts from the press, so steps do not add up rounding errors.
        const auto d = float((firstPoint_.y - where.y) + (where.x - firstPoint_.x));
        if (buttons != lastButtons_) {
            dragRange_ = (buttons & kShift) ? kLinearRange * zoomFactor_ : kLinearRange;
            // For example, entry 0.2 at distance 100 and 0.005 per pixel gives 0.7. Pressing shift
            // makes it 0.0005, the entry becomes 0.2 + 100 * 0.0045 = 0.65, and 0.65 + 0.05 is
            // still 0.7.
            const float c2 = (getMax() - getMin()) / dragRange_;
            // Moves the entry so that the value stays where it is at this distance.
            entryValue_ += d * (coefficient_ - c2);
            coefficient_ = c2;
            lastButtons_ = buttons;
        }
        setValue(entryValue_ + d * coefficient_);
        bounceValue();
    } else {
        where.x -= viewSize_.left;
        where.y -= viewSize_.top;
        const float v = valueFromPoint(where);
        // On 0..1, going from 0.9 to 0.1 is a drop of more than 0.5, so the maximum is set.
        // startValue_ stays at 0.9 while pinned, so the knob comes free only once the pointer's
        // value is back at 0.4 or above.
        const float middle = (getMax() - getMin()) * 0.5f;
        // A jump across the dead zone pins the knob at the end it came from.
        if (startValue_ - v > middle) {
            setValue(getMax());
        } else if (v - startValue_ > middle) {
            setValue(getMin());
        } else {
            setValue(v);
            startValue_ = v;
        }
    }
    if (getValue() != getOldValue()) {
        valueChanged();
        performEdit();
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
    }
    if (isDirty())
        setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    endEdit();
    return kMouseEventHandled;
}

void CKnob::reportStep()
{
    // Without a change, or with nobody to tell, no empty gesture is opened.
    if (!isDirty() || (!getListener() && !getParameter()))
        return;
    beginEdit();
    valueChanged();
    performEdit();
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    endEdit();
}

bool CKnob::onWheel(const CPoint& /*where*/, float distance, const CButtonState& buttons)
{
    if (!getMouseEnabled())
        return false;
    float step = distance * getWheelInc();
    if (buttons & kShift)
        step *= 0.1f;
    setValue(getValue() + step);
    bounceValue();
    reportStep();
    setDirty(true);
    return true;
}

int32_t CKnob::onKeyDown(CKeyCode& key)
{
    CFrame* frame = getFrame();
    if (!frame || frame->getFocusView() != this)
        return -1;
    float direction = 0.0f;
    switch (key.virtualKey) {
    case kKeyLeft:
    case kKeyDown:
        direction = -1.0f;
        break;
    case kKeyUp:
    case kKeyRight:
        direction = 1.0f;
        break;
    default:
        return -1;
    }
    float step = direction * getWheelInc();
    if (key.modifiers & CKeyCode::kModShift)
        step *= 0.1f;
    setValue(getValue() + step);
    bounceValue();
    // Read before reportStep, since the listener it calls may alter the dirty state.
    const bool changed = isDirty();
    reportStep();
    // Unlike the wheel the key path would leave the change unpainted.
    if (changed)
        setDirty(true);
    return 1;
}

bool CKnob::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CKnob") == 0 || CControl::isTypeOf(className));
}

}  // namespace Merra
