/*
 * Shows one generator's key range as a bar with draggable handles above a strip of piano keys.
 * hitTest turns a pointer position into a handle, which gives the hover colour while mouseDown is
 * false. During a drag, onMouseMoved turns the position into a key, moves the limits that belong
 * to dragMode and then calls the listener. Each drag clamps against the neighbouring limits, which
 * holds the order keyLow, fadeLow, fadeHigh, keyHigh. Drawing and hit testing both start from
 * these limits and from barRect, which setViewSize renews.
 */
#include "source/editor/views/CMidiKeyRangeView.h"

#include <algorithm>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

// The bar lies above the keyboard strip (25) and its gap (12).
constexpr double kBarLift = 37.0;
// Width of a handle as drawn. hitTest uses the whole width of the key instead, so the area that
// reacts does not depend on this number.
constexpr double kHandleWidth = 5.0;

// The upper or lower half of a rectangle's height.
CRect upperHalf(CRect r)
{
    // With top 18 and bottom 33 the cut falls at 25.5, which is also where lowerHalf starts, so
    // the two halves meet without a gap.
    r.bottom = r.top + (r.bottom - r.top) / 2;
    return r;
}
CRect lowerHalf(CRect r)
{
    r.top = r.top + (r.bottom - r.top) / 2;
    return r;
}

}  // namespace

CMidiKeyRangeView::CMidiKeyRangeView(const CRect& size, CControlListener* listener, int32_t generatorIndex_,
                                     bool hasFades_, const KeyColours& keyColours)
    : CControl(size, nullptr, listener, 0), generatorIndex(generatorIndex_), hasFades(hasFades_)
{
    // An inherited member cannot stand in the initialiser list, so it is assigned here.
    colours = keyColours;
    // The base constructor already has the size, but a virtual call made from there would not
    // reach this class's override. Without this explicit call barRect would stay unset.
    setViewSize(size, false);
}

CMidiKeyRangeView::CMidiKeyRangeView(const CMidiKeyRangeView& other) = default;

bool CMidiKeyRangeView::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMidiKeyRangeView") == 0) || CControl::isTypeOf(className);
}

// barRect uses the view's own coordinates, so it has to follow each move and resize. A view 70
// high leaves a bar area 33 high; a view lower than 37 would give it a negative height.
void CMidiKeyRangeView::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    barRect = rect;
    barRect.bottom -= kBarLift;
}

// Each handle reacts over the full width of its key, fades in the upper half of barRect and key
// limits in the lower. With top 0 and bottom 33 the centre is 16.5, so fades take 0 to 15.5 and
// key limits 17.5 to 33; the band between them hits nothing.
int32_t CMidiKeyRangeView::hitTest(const CPoint& where) const
{
    const CRect& b = barRect;
    const double cY = b.top + (b.bottom - b.top) / 2;
    const double left = getViewSize().left;
    CRect low(keyLeft(keyLow, left), cY + 1, keyRight(keyLow, left), b.bottom);
    CRect high(keyLeft(keyHigh, left), cY + 1, keyRight(keyHigh, left), b.bottom);
    CRect lowFade(keyLeft(fadeLow, left), b.top, keyRight(fadeLow, left), cY - 1);
    CRect highFade(keyLeft(fadeHigh, left), b.top, keyRight(fadeHigh, left), cY - 1);
    // With both limits on one key the areas would coincide and the low one would take every hit.
    // In the example above, low now gets 17.5 to 25.25 and high 25.25 to 33.
    if (keyLow == keyHigh) {
        low = upperHalf(low);
        high = lowerHalf(high);
    }
    // Fades are split one key earlier than the key limits: 60 and 61 count as well as 60 and 60,
    // because neighbouring areas can meet when their edges are included.
    if (std::abs(fadeLow - fadeHigh) < 2) {
        lowFade = upperHalf(lowFade);
        highFade = lowerHalf(highFade);
    }
    // A point on a rectangle's right or bottom edge still hits it.
    const auto inside = [&where](const CRect& r) {
        return where.x >= r.left && where.x <= r.right && where.y >= r.top && where.y <= r.bottom;
    };
    // On an edge shared by two halves the low handle wins, because it is asked first.
    if (inside(low))
        return kKeyLow;
    if (inside(high))
        return kKeyHigh;
    // The fade fields hold values even in a view without fades, so the flag is needed to keep
    // handles that are not drawn from being grabbed.
    if (hasFades && inside(lowFade))
        return kFadeLow;
    if (hasFades && inside(highFade))
        return kFadeHigh;
    return kNone;
}

void CMidiKeyRangeView::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::zones_layout_t& zones = skin->zonesLayout;
    const CRect& v = getViewSize();
    const double kbH = keyboardHeight;
    drawGrid(context, v);
    // The strip's height comes from keyboardHeight, while the bar ends at the fixed kBarLift. A
    // strip taller than 37 would overlap the bar.
    const bool lit = drawKeys(context, CRect(v.left, v.bottom - kbH, v.right, v.bottom));

    const CRect& b = barRect;
    // The cast makes the bar's height a whole number: for top 0 and bottom 33, 31 / 2 becomes 15
    // and the bar runs from 18 to 33. The fades use the same sum for h and run from 0 to 15, which
    // leaves 3 units free between them.
    const double mid = b.bottom - int32_t((b.bottom - 2 - b.top) / 2);
    const CRect bar(keyLeft(keyLow, v.left), mid, keyRight(keyHigh, v.left), b.bottom);
    context->setLineWidth(0.5);
    context->setFrameColor(skin->kDisplayColor2);
    context->fillRectLinearGradient(bar, zones.range_gradient_color1, zones.range_gradient_color2, 1.0);
    context->drawRoundRect(bar, 2.0f, kDrawFilled);

    // Key handles: with equal keys the low one takes the upper half of the bar, the high one
    // the lower half, as their hit areas do.
    const bool sameKey = keyLow == keyHigh;
    const CColor red(255, 0, 0, 255), green(0, 255, 0, 255);
    // Hovering wins over the tint. The tint serves two handles on the same key, red for the low
    // one and green for the high one, so that they can be told apart.
    const auto handleColour = [&](bool hovered, const CColor& tint, bool tinted) {
        if (hovered)
            return skin->kDisplayTextColor;
        return tinted ? tintTowards(skin->kDisplayColor3, tint) : skin->kDisplayColor3;
    };
    CRect lowHandle(bar.left, mid, bar.left + kHandleWidth, b.bottom);
    CRect highHandle(bar.right - kHandleWidth, mid, bar.right, b.bottom);
    if (sameKey) {
        lowHandle = upperHalf(lowHandle);
        highHandle = lowerHalf(highHandle);
    }
    context->setFrameColor(CColor(0, 0, 0, 255));
    context->setFillColor(handleColour(hoverMode == kKeyLow, red, sameKey));
    context->drawRect(lowHandle, kDrawFilledAndStroked);
    context->setFillColor(handleColour(hoverMode == kKeyHigh, green, sameKey));
    context->drawRect(highHandle, kDrawFilledAndStroked);

    if (hasFades) {
        const double t = b.top;
        const double h = int32_t((b.bottom - 2 - t) / 2);
        const bool sameFade = fadeLow == fadeHigh;
        const double xLow = keyLeft(keyLow, v.left), xFadeLow = keyRight(fadeLow, v.left);
        const double xFadeHigh = keyLeft(fadeHigh, v.left), xHigh = keyRight(keyHigh, v.left);
        context->setLineWidth(0.5);
        context->setFrameColor(skin->kDisplayColor3);
        // The fade-in is a triangle on its side: the tip lies at the low key near half height, and
        // the upright edge stands where the fade handle begins. rampOut mirrors it from the other
        // handle to the high key.
        const CPoint rampIn[3] = {CPoint(xLow, t + h / 2 + 1), CPoint(xFadeLow - kHandleWidth, t + h - 0.5),
                                  CPoint(xFadeLow - kHandleWidth, t)};
        context->fillRectLinearGradient(CRect(xLow, t, xFadeLow, t), zones.volume_fade_gradient_color1,
                                        zones.volume_fade_gradient_color2, 1.0);
        context->drawPolygon(rampIn, 3, kDrawFilled, true, false);
        CRect fadeLowHandle(xFadeLow - kHandleWidth, t, xFadeLow, t + h);
        if (sameFade)
            fadeLowHandle = upperHalf(fadeLowHandle);
        context->setFillColor(handleColour(hoverMode == kFadeLow, red, sameFade));
        context->setFrameColor(CColor(0, 0, 0, 255));
        context->drawRect(fadeLowHandle, kDrawFilledAndStroked);

        context->setFrameColor(skin->kDisplayColor3);
        const CPoint rampOut[3] = {CPoint(xFadeHigh + kHandleWidth, t), CPoint(xFadeHigh + kHandleWidth, t + h - 0.5),
                                   CPoint(xHigh, t + h / 2 + 1)};
        context->fillRectLinearGradient(CRect(xFadeHigh, t, xHigh, t), zones.volume_fade_gradient_color2,
                                        zones.volume_fade_gradient_color1, 1.0);
        context->drawPolygon(rampOut, 3, kDrawFilled, true, false);
        CRect fadeHighHandle(xFadeHigh, t, xFadeHigh + kHandleWidth, t + h);
        if (sameFade)
            fadeHighHandle = lowerHalf(fadeHighHandle);
        context->setFillColor(handleColour(hoverMode == kFadeHigh, green, sameFade));
        context->setFrameColor(CColor(0, 0, 0, 255));
        context->drawRect(fadeHighHandle, kDrawFilledAndStroked);

        context->setLineWidth(1.0);
        context->setFrameColor(skin->kDisplayTextColor);
        context->drawLine(xLow, v.top, xLow, v.bottom);
        context->drawLine(xHigh, v.top, xHigh, v.bottom);
    }

    // The note name shows only during a drag and once currentNote holds a key. It starts at that
    // key's right edge, and moveInside pulls it back if it would leave the view.
    if (dragMode != kNone && currentNote >= 0) {
        const double x = keyRight(currentNote, v.left);
        CRect label(x, v.top, x + 20, v.top + 9);
        label.moveInside(v);
        const CSkinFile::font_item_t font = zones.display_font;
        context->setFont(&kFontOswald, font.size, font.face);
        context->setFontColor(font.color);
        context->drawString(noteName(currentNote).c_str(), label, true, kCenterText);
    }
    // The result of drawKeys decides whether the view stays dirty, so it keeps being redrawn for
    // as long as that result is true.
    setDirty(lit);
}

CMouseEventResult CMidiKeyRangeView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return pressKeyDrag(*this, where, buttons);
}

CMouseEventResult CMidiKeyRangeView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!mouseDown) {
        hoverMode = hitTest(where);
        if (hoverMode != kNone)
            setDirty(true);
        return CControl::onMouseMoved(where, buttons);
    }
    const CRect& v = getViewSize();
    // A pointer dragged past either side counts as being at that side, so the limit stops at the
    // outermost key it can reach.
    const double x = std::clamp(where.x, v.left, v.right - 2);
    const int32_t b = keyAt(int32_t(x - v.left));
    switch (dragMode) {
    case kKeyLow:
        if (hasFades) {
            // The fade point moves along with the key, so the ramp keeps its width. With keyLow
            // 40, fadeLow 50 and fadeHigh 60, pointing at 45 gives 45 and 55. Pointing at 55 asks
            // for a fade at 65, which is cut to 60, and keyLow stops at 50.
            const int32_t newFadeLow = std::clamp(b + (fadeLow - keyLow), 0, fadeHigh);
            keyLow += newFadeLow - fadeLow;
            fadeLow = newFadeLow;
        } else {
            // Without fades both low limits stay equal, so code that reads either one gets the
            // same key.
            keyLow = fadeLow = std::clamp(b, 0, keyHigh);
        }
        currentNote = keyLow;
        break;
    case kFadeLow:
        // std::clamp requires a lower bound that does not exceed the upper one; std::max ensures
        // this even when the stored limits are out of order.
        fadeLow = std::clamp(b, keyLow, std::max(keyLow, fadeHigh));
        currentNote = fadeLow;
        break;
    case kKeyHigh:
        if (hasFades) {
            // Same method from the other side: with fadeLow 50, fadeHigh 80 and keyHigh 90,
            // pointing at 55 asks for 45, is raised to 50, and keyHigh becomes 60. The high limits
            // start at 128, and a drag brings the fade to 127 at most unless fadeLow is higher.
            const int32_t newFadeHigh = std::clamp(b + (fadeHigh - keyHigh), fadeLow, std::max(fadeLow, 127));
            keyHigh += newFadeHigh - fadeHigh;
            fadeHigh = newFadeHigh;
        } else {
            keyHigh = fadeHigh = std::clamp(b, keyLow, std::max(keyLow, 127));
        }
        currentNote = keyHigh;
        break;
    case kFadeHigh:
        fadeHigh = std::clamp(b, fadeLow, std::max(fadeLow, keyHigh));
        currentNote = fadeHigh;
        break;
    default:
        return kMouseEventHandled;
    }
    // The listener receives just the view and has to read the limits from it, so they must be
    // final before this call.
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CMidiKeyRangeView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return releaseKeyDrag(*this, where, buttons);
}

CMouseEventResult CMidiKeyRangeView::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // Only the hover ends here. mouseDown and dragMode stay as they are, so leaving the view does
    // not cancel a drag.
    hoverMode = kNone;
    setDirty(true);
    return CControl::onMouseExited(where, buttons);
}

CMessageResult CMidiKeyRangeView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::MidiStateChanged) {
        const bool visible = isVisibleInHierarchy();
        // The lights are updated for a hidden view too, with its visibility passed along; only the
        // repaint is held back.
        updateKeyLights(sender, generatorIndex, visible);
        if (visible)
            setDirty(true);
    } else if (message == Notify::BeginSetPreset) {
        clearKeyLights();
    }
    return CControl::notify(sender, message);
}

}  // namespace Merra
