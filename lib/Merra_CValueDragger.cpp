/*
 * Maps a pointer gesture to a value. beginDrag stores the start point, a base value and a scale;
 * drag then works the value out afresh from the whole distance to the start point, so small moves
 * add up no rounding error. Each result passes through the snap zone, the clamp to 0..1 and the
 * step rounding, in that order. beginDrag has to come before the drags it serves, since it sets
 * the base and scale they use.
 */
#include "lib/Merra_CValueDragger.h"

#include <algorithm>
#include <cmath>

namespace Merra {

namespace {

constexpr int32_t kDragButtons = 0xA;  // left or right
constexpr int32_t kFineButtons = 0x18;  // right or shift
constexpr int32_t kShift = 0x10;

}  // namespace

// Puts every field back to its default, so range, steps, snap and inversion have to be set after
// this call.
void CValueDragger::init(int32_t directionBits)
{
    *this = CValueDragger();
    directions = directionBits;
}

void CValueDragger::setSteps(bool enabled, int32_t count)
{
    stepsEnabled = enabled ? 1 : 0;
    steps = count < 3 ? 2 : count;
}

void CValueDragger::setSnap(bool enabled, float centre, float width)
{
    snapEnabled = enabled;
    snapCentre = centre;
    snapWidth = width;
}

void CValueDragger::beginDrag(float v, const CPoint& point, int32_t buttonState)
{
    buttons = buttonState;
    startPoint = point;
    lastPoint = CPoint(-1.0, -1.0);
    value = v;
    startValueField = v;
    // Undo the shift that drag's snap applies, so that an unmoved drag keeps the value.
    if (snapEnabled && !(buttonState & kShift) && std::fabs(v - snapCentre) >= 0.00001f)
        v = v < snapCentre ? v - snapWidth : v + snapWidth;
    // With centre 0.5 and width 0.02, a start value of 0.7 gives the base 0.72, and drag takes the
    // 0.02 off again.
    baseValue = v;
    lastButtons = buttonState;
    const float r = rangePixels == 0.0f ? 200.0f : rangePixels;
    unitsPerPixel = 1.0f / r;
    if (!(buttonState & kDragButtons)) {
        currentRange = r;
        return;
    }
    if (buttonState & kFineButtons) {
        currentRange = r * fineFactor;
        unitsPerPixel = 1.0f / (r * fineFactor);
    } else {
        currentRange = r;
    }
    lastPoint = point;
}

void CValueDragger::drag(const CPoint& point, int32_t buttonState)
{
    if (!(buttonState & kDragButtons) || (point.x == lastPoint.x && point.y == lastPoint.y))
        return;
    lastPoint = point;
    float d = 0.0f;
    if (directions & kVertical)
        d += float(startPoint.y - point.y);
    if (directions & kHorizontal)
        d += float(point.x - startPoint.x);
    const float sign = inverted ? -1.0f : 1.0f;
    float v;
    if (buttonState == lastButtons) {
        v = baseValue + sign * d * unitsPerPixel;
    } else {
        // The sensitivity changes; the value continues from where it is.
        const float range = (buttonState & kFineButtons) ? rangePixels * fineFactor : rangePixels;
        currentRange = range;
        const float u = 1.0f / range;
        // Moves the base so that the value does not jump. With base 0.2, d 100 and range 200 the
        // value is 0.7; at fine factor 10 the base becomes 0.2 + (0.005 - 0.0005) * 100 = 0.65,
        // and 0.65 + 0.05 is 0.7 again.
        baseValue += sign * (unitsPerPixel - u) * d;
        unitsPerPixel = u;
        lastButtons = buttonState;
        v = baseValue + sign * d * u;
    }
    if (snapEnabled && !(buttonState & kShift)) {
        if (v >= snapCentre - snapWidth && v <= snapCentre + snapWidth)
            v = snapCentre;
        else if (v < snapCentre - snapWidth)
            v += snapWidth;
        else
            v -= snapWidth;
    }
    v = std::clamp(v, 0.0f, 1.0f);
    if (stepsEnabled) {
        const float k = float(steps - 1);
        // Rounds to the nearest step: with 5 steps k is 4, so 0.6 becomes floor(2.9) / 4 = 0.5.
        v = std::floor(v * k + 0.5f) / k;
    }
    value = v;
}

}  // namespace Merra
