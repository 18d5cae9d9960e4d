/*
 * Draws the selected range of a sample with its two handles and turns mouse input into writes to
 * the start and end parameters. Positions are fractions of the sample rectangle's width: drawing
 * multiplies by the width, dragging divides by it. Drawing also places the label rectangles that
 * hit testing reads, so a label can be grabbed where it was last drawn. A press picks the handle,
 * moves write its parameter, and the release lets go; the parameter's new value comes back through
 * updateFromParameter.
 */
#include "source/editor/granular/CGranularRangeView.h"

#include <algorithm>
#include <cmath>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/files/CMultiSample.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

constexpr int32_t kEditorOrigin = 4;
constexpr double kHandleReach = 10.0;
constexpr double kLabelFontSize = 11.0;

CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

bool insideEdges(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

// An index outside 0 to 7 gives 0 before the preset's array is read. Callers must treat 0 as no
// grid and not divide by it.
int32_t CGranularRangeView::getGridSize() const
{
    if (!core || !oscillator)
        return 0;
    const int32_t index = oscillator->getIndex();
    if (index < 0 || index >= 8)
        return 0;
    return core->getPresetHolder()->granularGridSize[index];
}

bool CGranularRangeView::isLoopOn() const { return oscillator && oscillator->granularLoop != 0; }

// With the loop on the gap is one grid cell: 1/16 = 0.0625 for a grid of 16. With it off it is a
// fixed number of frames over the zone's length: 2205 / 44100 = 0.05. A missing oscillator, sample
// or zone, an empty zone or a grid of 0 gives no gap.
double CGranularRangeView::getMinimumGap() const
{
    if (!oscillator)
        return 0.0;
    if (isLoopOn()) {
        const int32_t n = getGridSize();
        return n > 0 ? 1.0 / double(n) : 0.0;
    }
    CMultiSample* sample = oscillator->stackSlots[0];
    const sample_zone_t* zone = sample ? sample->getZone(60, 1.0f, 0.0f) : nullptr;
    if (!zone || zone->numFrames == 0)
        return 0.0;
    return kUnloopedGapFrames / double(zone->numFrames);
}

void CGranularRangeView::draw(CDrawContext* context)
{
    if (!context)
        return;
    CRect s;
    getSampleRect(s);
    const double fullW = s.getWidth();
    CSkinFile* skin = getSkinFile();
    const CColor labelColour = skin ? skin->kDisplayColor5 : CColor(255, 255, 255, 255);
    context->setFont(&standardFont, kLabelFontSize, 0);
    context->setFontColor(labelColour);
    // Whole pixels, so the fill and both lines share their edges. With left 10, width 300 and
    // start 0.25 the position is 85; the half pixel added below puts the line at 85.5, just inside
    // the fill, and the end line is shifted the other way for the same reason.
    const double xs = std::trunc(s.left + fullW * start);
    const double xe = std::trunc(s.left + fullW * end);

    context->setFillColor(rangeFillColor);
    context->drawRect(CRect(xs, s.top, xe, s.bottom), kDrawFilled);

    context->setFrameColor(CColor(255, 255, 255, 255));
    // Changes the context's line width and fill colour, so it has to run before each handle is
    // drawn, or the second would take the first one's hover look.
    const auto handleStyle = [&](int32_t handle) {
        const bool hovered = hoverHandle == handle;
        context->setLineWidth(hovered ? 2.0 : 0.5);
        context->setFillColor(withAlpha(labelColour, hovered ? 50 : 20));
    };

    handleStyle(kStartHandle);
    context->drawLine(xs + 0.5, s.top, xs + 0.5, s.bottom);
    startLabelRect.moveTo(CPoint(xs - startLabelRect.getWidth(), s.top));
    // Keeps the label within the sample when the handle is close to an edge; the moved rectangle
    // is also the one that is hit tested.
    startLabelRect.moveInside(s);
    context->drawRect(startLabelRect, kDrawFilled);
    context->drawString("Start", startLabelRect, true, kCenterText);

    handleStyle(kEndHandle);
    context->drawLine(xe - 0.5, s.top, xe - 0.5, s.bottom);
    endLabelRect.moveTo(CPoint(xe, s.bottom));
    endLabelRect.moveInside(s);
    if (hoverHandle == kEndHandle)
        context->drawRect(endLabelRect, kDrawFilled);
    context->drawString("End", endLabelRect, true, kCenterText);
}

// Compares only the horizontal distance, so a line can be grabbed at any height. The fraction is
// cut off first: 9.9 pixels counts as 9 and hits, 10.0 does not.
bool CGranularRangeView::nearLine(double px, double line, const CRect& label, const CPoint& where) const
{
    const double distance = std::trunc(px - std::trunc(line));
    return (distance > -kHandleReach && distance < kHandleReach) || insideEdges(label, where);
}

int32_t CGranularRangeView::hitTestHandle(const CPoint& where) const
{
    CRect s;
    getSampleRect(s);
    const double fullW = s.getWidth();
    const bool nearStart = nearLine(where.x, s.left + fullW * start, startLabelRect, where);
    const bool nearEnd = nearLine(where.x, s.left + fullW * end, endLabelRect, where);
    CPoint centre;
    s.getCenter(centre);
    // The side matters only when both handles are in reach; otherwise the one in reach is taken on
    // either side.
    if (where.x < centre.x)
        return nearStart ? kStartHandle : nearEnd ? kEndHandle : kNoHandle;
    return nearEnd ? kEndHandle : nearStart ? kStartHandle : kNoHandle;
}

void CGranularRangeView::redrawTooltipView()
{
    if (tooltipView)
        tooltipView->setDirty(true);
}

CMouseEventResult CGranularRangeView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Returns before the hit test, so a right click leaves the current drag handle as it is.
    if (buttons & kRButton)
        return kMouseEventNotHandled;
    dragHandle = hitTestHandle(where);
    redrawTooltipView();
    return dragHandle != kNoHandle ? kMouseEventHandled : kMouseEventNotHandled;
}

// With no button down this updates the hover and the tooltip; with a button down it moves the
// handle chosen by the press. Only that last case reports the event as handled.
CMouseEventResult CGranularRangeView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CMouseEventResult result = kMouseEventNotHandled;
    if ((buttons & (kLButton | kRButton | kMButton)) == 0) {
        hoverHandle = hitTestHandle(where);
        if (tooltipView) {
            Ostra::IPluginParameter* shown = hoverHandle == kStartHandle ? startParameter
                                             : hoverHandle == kEndHandle ? endParameter
                                                                         : nullptr;
            if (tooltipView->getParameter() != shown)
                tooltipView->setParameter(shown);
            // Sent on each such move, even when the parameter shown is unchanged.
            tooltipView->notifyFrame(tooltipView, shown ? Notify::ForceShowToolTip : Notify::ForceHideToolTip);
        }
    } else if (dragHandle == kNoHandle) {
        // The press missed both handles, so passing over one with the button held does not
        // highlight it.
        hoverHandle = kNoHandle;
    } else {
        hoverHandle = dragHandle;
        CRect s;
        getSampleRect(s);
        const double fullW = s.getWidth();
        // A pointer beyond the sample counts as its nearest edge, and a rectangle without width
        // gives 0 instead of dividing by zero.
        const double v = fullW > 0 ? std::clamp(where.x - s.left, 0.0, fullW) / fullW : 0.0;
        const double gap = getMinimumGap();
        const bool loop = isLoopOn();
        double value;
        Ostra::IPluginParameter* parameter;
        if (dragHandle == kStartHandle) {
            // The start stops one gap before the end: with end 0.5 and gap 0.05, a pointer at 0.48
            // gives 0.45.
            value = v <= 0.0 ? 0.0 : std::min(v, end - gap);
            parameter = startParameter;
        } else {
            // The mirror case: with start 0.5 and gap 0.05, a pointer at 0.52 gives 0.55.
            value = v <= start + gap ? start + gap : std::min(v, 1.0);
            parameter = endParameter;
        }
        // A grid of 0 (a preset that stored none) has no lines to snap to.
        const int32_t n = getGridSize();
        // Rounds to the nearest line: on a grid of 8, 0.30 becomes trunc(2.9) / 8 = 0.25 and 0.32
        // becomes trunc(3.06) / 8 = 0.375. Shift leaves the value free.
        if (loop && !(buttons & kShift) && n > 0)
            value = std::trunc(value * n + 0.5) / n;
        // The clamp is needed because the gap can push a value out of range: start 0.98 plus gap
        // 0.05 is 1.03 and is written as 1.
        if (parameter)
            parameter->setNormalized(std::clamp(value, 0.0, 1.0), kEditorOrigin);
        result = kMouseEventHandled;
    }
    redrawTooltipView();
    return result;
}

CMouseEventResult CGranularRangeView::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    dragHandle = kNoHandle;
    redrawTooltipView();
    return kMouseEventHandled;
}

CMouseEventResult CGranularRangeView::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Clears only the hover; a drag in progress keeps its handle until the button is released.
    hoverHandle = kNoHandle;
    return kMouseEventHandled;
}

// Tells the two parameters apart by pointer and ignores others, so startParameter and endParameter
// must be set before updates can reach the values.
void CGranularRangeView::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    if (parameter == startParameter)
        start = parameter->getNormalized();
    else if (parameter == endParameter)
        end = parameter->getNormalized();
}

}  // namespace Merra
