/*
 * Draws one bent curve per item and turns mouse gestures on it into parameter edits. Painting, hit
 * testing and the choice between bend and range all take their end points and bend from
 * geometryOf, so what can be grabbed is what is seen. draw keeps a list of the values it painted,
 * and isDirty compares that list with fresh readings to decide whether to paint again. A left
 * press opens an edit that stays open across the moves until the button is released, while a
 * middle press opens and closes its own.
 */
#include "source/editor/fx/CCurvesDisplayCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_DrawingHelpers.h"
#include "source/editor/EditorFonts.h"
#include "source/fx/effects/CFXTapeStop.h"

namespace Merra {

namespace {

// Equal to the radius of the dots, so a dot on an inner corner reaches exactly to the view's edge.
constexpr double kCurveInset = 3.0;
constexpr double kRangeGrip = 15.0;  // pixels left of the end that drag the range
constexpr int32_t kArrowCursor = 0;
constexpr int32_t kVerticalResizeCursor = 3;
const char* const kCurveDisplayKey = "fx.insertfx.ministop.display";

// Gives the plain value, not the normalized one. A missing parameter reads as 0, which as a range
// lifts the curve's end to the top of the inner rectangle.
float plainValueOf(Ostra::ParameterProperty* parameter)
{
    return parameter ? float(parameter->fromNormalized(parameter->getNormalized())) : 0.0f;
}

CRect dotAround(const CPoint& centre) { return CRect(centre.x - 3.0, centre.y - 3.0, centre.x + 3.0, centre.y + 3.0); }

}  // namespace

CCurvesDisplayCurve::CCurvesDisplayCurve(const CRect& size, CFXTapeStop* effect, Ostra::ParameterProperty* curve,
                                         Ostra::ParameterProperty* range)
    : CControl(size, nullptr, nullptr, 0, nullptr), effect_(effect)
{
    placeCorners();
    readSkin();
    if (curve && range) {
        auto item = std::make_unique<CurveItem>();
        item->curve = curve;
        item->range = range;
        items_.push_back(std::move(item));
    }
}

// The items are cloned, so each display owns its list while both refer to the same parameters.
// Hover, drag and painted values keep their defaults: the copy has no open edit, and its empty
// drawnValues_ makes isDirty report true until its first draw.
CCurvesDisplayCurve::CCurvesDisplayCurve(const CCurvesDisplayCurve& other)
    : CControl(other),
      frameColour(other.frameColour),
      lineColour(other.lineColour),
      lineWidth(other.lineWidth),
      gridFontColour(other.gridFontColour),
      gridFontSize(other.gridFontSize),
      gridFontFace(other.gridFontFace),
      effect_(other.effect_),
      inner_(other.inner_),
      position_(other.position_)
{
    std::copy(std::begin(other.corners_), std::end(other.corners_), std::begin(corners_));
    for (const auto& item : other.items_)
        items_.push_back(std::make_unique<CurveItem>(*item));
}

// Derives the inner rectangle and corners from the view size at construction. A view of 200 by 106
// at the origin gives an inner rectangle from (3, 3) to (197, 103).
void CCurvesDisplayCurve::placeCorners()
{
    const CRect r = getViewSize();
    inner_ = CRect(r.left + kCurveInset, r.top + kCurveInset, r.right - kCurveInset, r.bottom - kCurveInset);
    corners_[0] = CPoint(inner_.left, inner_.top);
    corners_[1] = CPoint(inner_.right, inner_.top);
    corners_[2] = CPoint(inner_.left, inner_.bottom);
    corners_[3] = CPoint(inner_.right, inner_.bottom);
}

void CCurvesDisplayCurve::readSkin()
{
    CSkinFile* skin = getSkinFile();
    lineWidth = skin->getInt(kCurveDisplayKey, ".line_width");
    frameColour = skin->getColor(kCurveDisplayKey, ".frame_color");
    lineColour = skin->getColor(kCurveDisplayKey, ".line_color");
    const CSkinFile::font_item_t font = skin->getFont(kCurveDisplayKey, ".grid_font");
    gridFontColour = font.color;
    gridFontSize = font.size;
    gridFontFace = font.face;
}

CCurvesDisplayCurve::Geometry CCurvesDisplayCurve::geometryOf(const CurveItem& item) const
{
    Geometry g;
    // A corner index outside 0 to 3 is folded to the nearest valid one, so it cannot read past the
    // array.
    const CPoint a = corners_[std::clamp(item.startCorner, 0, 3)];
    const CPoint b = corners_[std::clamp(item.endCorner, 0, 3)];
    // The left corner becomes the start whichever way round the item names them. Hit testing and
    // the area loop in draw count on x growing from start to end.
    g.start = b.x < a.x ? b : a;
    g.end = b.x < a.x ? a : b;
    // Applied after the ordering, so it is the right end that moves. With an inner height of 100,
    // range 1 leaves the end on its corner and range 0.25 raises it by 75 pixels.
    g.end.y -= (1.0 - double(plainValueOf(item.range))) * (inner_.bottom - inner_.top);
    // A curve value of -1 to 1 becomes a bend of -10 to 10.
    g.bend = 10.0 * double(plainValueOf(item.curve));
    return g;
}

CPoint CCurvesDisplayCurve::curvePoint(const CurveItem& item, float t) const
{
    const Geometry g = geometryOf(item);
    CPoint p;
    interpolateBentPoint(p, g.start, g.end, g.bend, t);
    return p;
}

int32_t CCurvesDisplayCurve::hitTest(const CPoint& where) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        const Geometry g = geometryOf(*items_[i]);
        // The pointer's share of the horizontal span serves as t: with the curve from x 3 to 203,
        // a pointer at 53 gives 0.25. Only that one curve point is then compared with the pointer.
        const float t = float(where.x - g.start.x) / float(g.end.x - g.start.x);
        CPoint p;
        interpolateBentPoint(p, g.start, g.end, g.bend, t);
        // Both axes must be within 3 pixels, and the comparisons are strict: a pointer exactly 3
        // pixels off misses.
        if (p.x - 3.0 < where.x && where.x < p.x + 3.0 && p.y - 3.0 < where.y && where.y < p.y + 3.0)
            return int32_t(i);
    }
    return -1;
}

// Layout: the position first, then curve and range for each item, so item i has its curve at 1 + 2
// * i and its range at 2 + 2 * i. isDirty indexes the list the same way.
std::vector<float> CCurvesDisplayCurve::currentValues() const
{
    std::vector<float> values;
    values.reserve(items_.size() * 2 + 1);
    values.push_back(effect_ ? effect_->getDisplayPosition() : -1.0f);
    for (const auto& item : items_) {
        values.push_back(plainValueOf(item->curve));
        values.push_back(plainValueOf(item->range));
    }
    return values;
}

bool CCurvesDisplayCurve::isDirty() const
{
    if (CControl::isDirty())
        return true;
    // No timer of its own: a running stop or a moved parameter shows at the next refresh, an
    // unchanged picture is not painted again.
    if (drawnValues_.size() != items_.size() * 2 + 1)
        return true;
    // Exact float comparison is enough, because both sides are readings of the same source. The -1
    // fallback has to match the one in currentValues, or a display without an effect would repaint
    // forever.
    if ((effect_ ? effect_->getDisplayPosition() : -1.0f) != drawnValues_[0])
        return true;
    for (size_t i = 0; i < items_.size(); ++i)
        if (plainValueOf(items_[i]->curve) != drawnValues_[1 + 2 * i] ||
            plainValueOf(items_[i]->range) != drawnValues_[2 + 2 * i])
            return true;
    return false;
}

void CCurvesDisplayCurve::draw(CDrawContext* context)
{
    if (!context)
        return;
    const CRect r = getViewSize();
    context->setLineWidth(1.0);
    context->setFrameColor(frameColour);
    // Half-pixel coordinates put the one pixel wide stroke in the middle of a pixel row or column:
    // a view from 0 to 200 is framed from 0.5 to 199.5.
    context->drawRect(CRect(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                            std::floor(r.bottom) - 0.5),
                      kDrawStroked);

    context->setFont(&kFontOswald, double(gridFontSize), gridFontFace);
    context->setFontColor(gridFontColour);
    static const char* const kGridLabels[] = {"25%", "50%", "75%"};
    for (int32_t k = 1; k <= 3; ++k) {
        // Truncated to a whole pixel, then centred on it. With the inner rectangle from 3 to 103,
        // the 25% line lies at 28.5.
        const double y = double(int32_t(inner_.top + double(k) * 0.25 * (inner_.bottom - inner_.top))) + 0.5;
        context->drawLine(inner_.left + 15.0, y, inner_.right, y);
        context->drawString(kGridLabels[k - 1], CRect(inner_.left + 2.0, y - 5.0, inner_.left + 20.0, y + 5.0), true,
                            kLeftText);
    }

    // Taken before the curves are painted, and the dot uses the position from this same list. A
    // position that moves on during painting therefore differs at the next isDirty and brings
    // another draw.
    drawnValues_ = currentValues();
    position_ = drawnValues_[0];

    // The clip is lifted for the dots of each item, so it is kept here and put back at the end of
    // each pass.
    const CRect keptClip = context->getClipRectLocal();
    for (const auto& item : items_) {
        const Geometry g = geometryOf(*item);
        context->setLineWidth(double(lineWidth));
        context->setFrameColor(lineColour);
        context->setFillColor(lineColour);
        // One segment per whole pixel of width. A curve narrower than a pixel gets no area, which
        // also keeps the division by n below away from zero.
        const int32_t n = int32_t(g.end.x - g.start.x);
        if (n > 0) {
            CGraphicsPath area(context, true);
            area.moveTo(float(r.left), float(g.start.y));
            area.lineTo(float(g.start.x), float(g.start.y));
            CPoint p = g.start;
            for (int32_t i = 0; i <= n; ++i) {
                interpolateBentPoint(p, g.start, g.end, g.bend, float(i) / float(n));
                area.lineToPoint(p);
            }
            // p still holds the last curve point, so the outline runs level to the view's right
            // border and then round the bottom. The area thus fills the inset on both sides too.
            area.lineTo(float(r.right), float(p.y));
            area.lineTo(float(r.right), float(r.bottom));
            area.lineTo(float(r.left), float(r.bottom));
            CColor top = lineColour, bottom = lineColour;
            top.alpha = 90;
            bottom.alpha = 9;
            area.fillGradientRect(CPoint(r.left, r.top), CPoint(r.left, r.bottom), top, bottom, 1.0f);
            area.drawPath(kDrawFilled, true, false);
        }
        drawBentCurve(context, g.start, g.end, g.bend);

        context->resetClipRect();
        context->setFillColor(lineColour);
        // No stop runs while the effect reports -1: no dot then.
        if (position_ >= 0.0f) {
            CPoint dot;
            interpolateBentPoint(dot, g.start, g.end, g.bend, position_);
            context->drawEllipse(dotAround(dot), kDrawFilled);
        }
        CPoint handle;
        // With endHandle at 1 the handle sits at the curve's right end, and follows it when the
        // range changes.
        interpolateBentPoint(handle, g.start, g.end, g.bend, float(item->endHandle));
        context->drawEllipse(dotAround(handle), kDrawFilledAndStroked);
        context->setClipRect(keptClip);
    }
    // Clears the base class's flag only; the value comparison in isDirty was already settled by
    // storing drawnValues_.
    CControl::setDirty(false);
}

bool CCurvesDisplayCurve::attached(CView* parent)
{
    if (!CControl::attached(parent))
        return false;
    // Reached only once the base class has accepted the parent; removed undoes each registration.
    for (const auto& item : items_) {
        registerForParameter(item->curve);
        registerForParameter(item->range);
    }
    return true;
}

bool CCurvesDisplayCurve::removed(CView* parent)
{
    // Runs before the base class's removal, while the frame is still at hand. Without a frame the
    // unregistering is skipped.
    if (getFrame())
        for (const auto& item : items_) {
            unregisterForParameter(item->curve);
            unregisterForParameter(item->range);
        }
    return CControl::removed(parent);
}

void CCurvesDisplayCurve::showHint(Ostra::ParameterProperty* parameter, float value)
{
    CFrame* frame = getFrame();
    if (!frame || !parameter)
        return;
    char text[kHintCapacity + 1];
    // The value is a fraction: 0.5 is shown as 50.00%. A long parameter name is cut at the
    // buffer's size, with the terminator kept.
    std::snprintf(text, sizeof text, "%s %.2f%%", parameter->getNameText(), double(value) * 100.0);
    frame->setHintText(text);
}

CMouseEventResult CCurvesDisplayCurve::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    setDirty(true);
    if (!(buttons & (kLButton | kMButton)))
        return kMouseEventHandled;
    const int32_t hit = hitTest(where);
    if (hit < 0)
        return kMouseEventHandled;
    CurveItem& item = *items_[size_t(hit)];
    // The last 15 pixels before the end belong to the range: with the end at x 197, a press right
    // of 182 drags the range and one further left the bend.
    const bool range = where.x > geometryOf(item).end.x - kRangeGrip;
    Ostra::ParameterProperty* target = range ? item.range : item.curve;
    if (!target)
        return kMouseEventHandled;
    CFrame* frame = getFrame();
    // Tested before the drag is set up, so with both buttons down the reset wins and no drag
    // begins.
    if (buttons & kMButton) {
        // A reset is an edit gesture of its own, so that hosts record it.
        if (frame)
            frame->beginEdit(target);
        target->resetToDefault();
        notifyParameterChanged(target);
        if (frame)
            frame->endEdit(target);
        return kMouseEventHandled;
    }
    hoveredItem_ = draggedItem_ = hit;
    draggingRange_ = range ? 1 : 0;
    dragStart_ = where;
    // Each move computes its value from this one and the total distance, so rounding and clamping
    // do not add up over a drag.
    dragStartValue_ = plainValueOf(target);
    dragTarget_ = target;
    if (frame) {
        frame->beginEdit(target);
        frame->setCursor(kVerticalResizeCursor);
    }
    return kMouseEventHandled;
}

CMouseEventResult CCurvesDisplayCurve::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    setDirty(true);
    CFrame* frame = getFrame();
    if (frame) {
        // Cursor and hint go back to neutral first; the drag and hover branches below set them
        // again when they apply.
        frame->setCursor(kArrowCursor);
        frame->setHintText("");
    }
    if ((buttons & kLButton) && draggedItem_ >= 0 && draggedItem_ < getItemCount()) {
        CurveItem& item = *items_[size_t(draggedItem_)];
        // Upward movement is positive, and 100 pixels make a change of 1.0.
        const float d = float((dragStart_.y - where.y) * 0.01);
        Ostra::ParameterProperty* target = draggingRange_ ? item.range : item.curve;
        // The range is subtracted because a smaller range lifts the end. From 0.8, dragging up 30
        // pixels gives 0.5, and the end rises with the pointer by 0.3 of the inner height.
        const float value =
            draggingRange_ ? std::clamp(dragStartValue_ - d, 0.0f, 1.0f) : std::clamp(dragStartValue_ + d, -1.0f, 1.0f);
        if (target) {
            target->setValue(value);
            notifyParameterChanged(target);
        }
        if (frame)
            frame->setCursor(kVerticalResizeCursor);
        showHint(target, value);
        return kMouseEventHandled;
    }
    hoveredItem_ = hitTest(where);
    if (hoveredItem_ >= 0) {
        if (frame)
            frame->setCursor(kVerticalResizeCursor);
        Ostra::ParameterProperty* curve = items_[size_t(hoveredItem_)]->curve;
        showHint(curve, plainValueOf(curve));
    }
    return kMouseEventHandled;
}

CMouseEventResult CCurvesDisplayCurve::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    setDirty(true);
    draggedItem_ = -1;
    if (Ostra::ParameterProperty* target = dragTarget_) {
        // Cleared before the edit is closed, so the member already says that no edit is open while
        // the frame handles the call, and a second release ends nothing twice.
        dragTarget_ = nullptr;
        if (CFrame* frame = getFrame())
            frame->endEdit(target);
    }
    return kMouseEventHandled;
}

CMouseEventResult CCurvesDisplayCurve::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    setDirty(true);
    // A drag goes on outside the view, so its hint and hovered item stay until the button is
    // released.
    if (draggedItem_ < 0) {
        hoveredItem_ = -1;
        if (CFrame* frame = getFrame())
            frame->setHintText("");
    }
    return kMouseEventHandled;
}

bool CCurvesDisplayCurve::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CCurvesDisplayCurve") == 0) || CControl::isTypeOf(className);
}

CCurvesDisplayCurve* createTapeStopCurveDisplay(const CRect& size, CFXTapeStop* effect, Ostra::ParameterProperty* curve,
                                                Ostra::ParameterProperty* range)
{
    return new CCurvesDisplayCurve(size, effect, curve, range);
}

}  // namespace Merra
