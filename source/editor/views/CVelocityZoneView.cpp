/*
 * Shows and edits four velocity values as a trapezoid: pointer events pick a handle, turn the
 * pointer's x into a velocity and rewrite values, which draw then reads. Placing, hitting and
 * dragging start from the inner rectangle, so setViewSize must have run before them. A press
 * stores the handle, the pointer position and the buttons that later moves build on; the release
 * drops the handle. The held velocities arrive separately through notify and affect only the red
 * lines.
 */
#include "source/editor/views/CVelocityZoneView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "source/engine/IMidiNotificationSender.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

// Handles are 4 wide and 10 high, a press finds them 2 wider on each side and 1 taller.
constexpr double kHalfHandle = 2.0;
constexpr double kHandleHeight = 10.0;

int32_t velocityFromX(double x, const CRect& inner, const CRect& view)
{
    // The cast below cuts the fraction off, so the 0.02 lets a result just short of a whole step
    // count as that step: 63.99 becomes 64.01 and gives 64.
    const double v = (x - inner.left) / (view.right - view.left) * 127.0 + 0.02;
    if (v < 0.0)
        return 0;
    const int32_t value = int32_t(v);
    return value > 126 ? 127 : value;
}

}  // namespace

CVelocityZoneView::CVelocityZoneView(const CRect& size, CControlListener* listener, int32_t generatorIndex_)
    : CControl(size, nullptr, listener, 0), generatorIndex(generatorIndex_)
{
    // The base has the rectangle already, but inner is computed only in this class's setViewSize,
    // which a virtual call made during the base's construction could not reach.
    setViewSize(size, false);
}

bool CVelocityZoneView::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CVelocityZoneView") == 0) || CControl::isTypeOf(className);
}

void CVelocityZoneView::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    // The inset of 2 equals half a handle's width, so the handles at 0 and 127 end at the view's
    // edges instead of past them.
    inner = CRect(rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2);
}

double CVelocityZoneView::valueX(int32_t value) const
{
    // Values spread evenly over the inner width: when that is 254, value 64 lies 128 to the right
    // of inner.left.
    return inner.left + double(float(value) / 127.0f * float(inner.right - inner.left));
}

CRect CVelocityZoneView::handleRect(int32_t handle) const
{
    const double x = valueX(values[handle]);
    const bool atBottom = handle == kLow || handle == kHigh;
    return atBottom ? CRect(x - kHalfHandle, inner.bottom - kHandleHeight, x + kHalfHandle, inner.bottom)
                    : CRect(x - kHalfHandle, inner.top, x + kHalfHandle, inner.top + kHandleHeight);
}

int32_t CVelocityZoneView::hitTest(const CPoint& where, bool press) const
{
    // The first match in enum order wins, so where low and high, or the two fades, overlap, the
    // left-hand one is taken.
    for (int32_t handle = kLow; handle <= kFadeHigh; ++handle) {
        CRect r = handleRect(handle);
        if (press) {
            r.left -= 2, r.right += 2;
            r.top -= 1, r.bottom += 1;
        }
        if (where.x >= r.left && where.x <= r.right && where.y >= r.top && where.y <= r.bottom)
            return handle;
    }
    return kNoHandle;
}

void CVelocityZoneView::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::zones_layout_t& zones = skin->zonesLayout;
    const CRect& v = getViewSize();
    const CRect& i = inner;
    // The corners run bottom left, bottom right, top right, top left. Taken in enum order the
    // outline would cross itself.
    const CPoint zone[4] = {CPoint(valueX(values[kLow]), i.bottom), CPoint(valueX(values[kHigh]), i.bottom),
                            CPoint(valueX(values[kFadeHigh]), i.top), CPoint(valueX(values[kFadeLow]), i.top)};
    context->setFrameColor(CColor(255, 255, 255, 0));
    context->fillRectLinearGradient(i, zones.velocity_gradient_color1, zones.velocity_gradient_color2, 1.0);
    context->drawPolygon(zone, 4, kDrawFilledAndStroked, true, false);

    const CSkinFile::font_item_t font = zones.display_font;
    for (int32_t handle = kLow; handle <= kFadeHigh; ++handle) {
        const CRect r = handleRect(handle);
        context->setLineWidth(0.5);
        context->setFillColor(skin->kDisplayColor5);
        context->setFrameColor(CColor(0, 0, 0, 255));
        context->drawRect(r, kDrawFilledAndStroked);
        context->setLineWidth(0.1);
        context->setFrameColor(skin->kDisplayTextColor);
        // Cut to a whole pixel and moved to its middle, so 57.8 becomes 57.5.
        const double markerX = double(int32_t((r.left + r.right) / 2)) + 0.5;
        context->drawLine(markerX, v.top + 1, markerX, v.bottom - 1);
        // The value above a bottom handle, below a top one; a right-hand label keeps clear of
        // its left-hand partner.
        const bool atBottom = handle == kLow || handle == kHigh;
        CRect label(r.left - 6, r.top, r.right + 6, r.bottom);
        label.offset(CPoint(0, atBottom ? -10 : 10));
        CRect bounds = i;
        if (handle == kHigh)
            bounds.left = valueX(values[kLow]) + 7;
        if (handle == kFadeHigh)
            bounds.left = valueX(values[kFadeLow]) + 7;
        label.moveInside(bounds);
        char text[16];
        std::snprintf(text, sizeof(text), "%d", values[handle]);
        context->setFont(&kFontOswald, font.size, font.face);
        context->setFontColor(font.color);
        context->drawString(text, label, true, kCenterText);
    }
    context->setFont(&kFontOswald, font.size + 1, font.face);
    context->drawString("Velocity", CRect(i.left, i.top, i.right, i.top + 10), true, kCenterText);

    if (hoverHandle != kNoHandle) {
        CColor hover = skin->kDisplayTextColor;
        hover.alpha = 180;
        context->setFillColor(hover);
        context->drawRect(handleRect(hoverHandle), kDrawFilled);
    }
    context->setLineWidth(0.5);
    context->setFrameColor(CColor(255, 0, 0, 255));
    for (const int32_t velocity : heldVelocity)
        if (velocity > 0) {
            const double x = double(int32_t(valueX(velocity)));
            context->drawLine(x, v.top + 1, x + 0.5, v.bottom - 1);
        }
    setDirty(false);
}

CMouseEventResult CVelocityZoneView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    dragHandle = hoverHandle = hitTest(where, true);
    if (dragHandle != kNoHandle) {
        anchor = where;
        lastButtons = buttons;
    }
    return kMouseEventHandled;
}

CMouseEventResult CVelocityZoneView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Without a button the pointer only hovers, and the highlight follows the handle's drawn size.
    // During a drag the highlight stays on the handle that was pressed.
    if (!(buttons & kAnyButton)) {
        hoverHandle = hitTest(where, false);
        setDirty(true);
        return CControl::onMouseMoved(where, buttons);
    }
    const bool rightAlone = (buttons & kAnyButton) == kRButton;
    if (!(buttons & kLButton) && !rightAlone)
        return kMouseEventHandled;
    double x = where.x;
    if ((buttons & kShift) || rightAlone) {
        // A change of buttons or modifiers in mid-drag restarts the slow measure at the present
        // pointer position. Without it, pressing Shift far from the press point would pull the
        // handle back towards that point.
        if (buttons != lastButtons)
            anchor = where;
        // 30 pixels away from the anchor count as 3.
        x = anchor.x + (where.x - anchor.x) * 0.1;
    }
    lastButtons = buttons;
    const int32_t v = velocityFromX(x, inner, getViewSize());
    // Each case keeps low <= fade low <= fade high <= high, given that order before the step.
    int32_t& low = values[kLow];
    int32_t& fadeLow = values[kFadeLow];
    int32_t& high = values[kHigh];
    int32_t& fadeHigh = values[kFadeHigh];
    switch (dragHandle) {
    case kLow: {
        // Dragging low carries its fade along at a fixed distance, and the fade is what gets
        // limited. With low 0, fade low 40 and fade high 87, a pointer at 60 asks for fade 100,
        // gets 87, and low becomes 47.
        const int32_t offset = fadeLow - low;
        int32_t newFadeLow = v + offset;
        newFadeLow = newFadeLow < 1 ? 0 : std::min(newFadeLow, fadeHigh);
        low = newFadeLow - offset;
        fadeLow = newFadeLow;
        break;
    }
    case kFadeLow:
        // std::clamp needs a lower bound no greater than the upper one; the max ensures that even
        // for values set from outside in another order.
        fadeLow = std::clamp(v, low, std::max(low, fadeHigh));
        break;
    case kHigh: {
        // The mirror of the low case, with an offset of zero or less: from high 127, fade high 87
        // and fade low 40, a pointer at 60 asks for fade 20, gets 40, and high becomes 80.
        const int32_t offset = fadeHigh - high;
        int32_t newFadeHigh = v + offset;
        newFadeHigh = std::min(std::max(newFadeHigh, fadeLow), 127);
        high = newFadeHigh - offset;
        fadeHigh = newFadeHigh;
        break;
    }
    case kFadeHigh:
        fadeHigh = std::clamp(v, fadeLow, std::max(fadeLow, high));
        break;
    default:
        // A drag that began beside the handles changes no value, so the listener is not told.
        setDirty(true);
        return kMouseEventHandled;
    }
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CVelocityZoneView::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // No handle stays taken after the release (a 0 would be the low handle).
    dragHandle = kNoHandle;
    return kMouseEventHandled;
}

CMouseEventResult CVelocityZoneView::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // Leaving the view with a button held keeps the highlight, since the drag may go on outside.
    if (!(buttons & kAnyButton))
        hoverHandle = kNoHandle;
    setDirty(true);
    return CControl::onMouseExited(where, buttons);
}

CMessageResult CVelocityZoneView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::MidiStateChanged) {
        // The velocities are taken even while the view is hidden, so they are current when it is
        // next drawn; only the redraw depends on visibility. A sender without the interface leaves
        // them as they were.
        if (auto* keys = dynamic_cast<IMidiNotificationSender*>(sender))
            keys->getActiveKeys(generatorIndex, heldVelocity);
        if (isVisibleInHierarchy())
            setDirty(true);
    }
    return CControl::notify(sender, message);
}

}  // namespace Merra
