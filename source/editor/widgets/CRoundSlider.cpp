/*
 * Draws a slider as a quarter circle and turns presses near that arc into drags. The sign of the
 * radius picks the side, positive for the left quarter, and both sides fill upwards from the lower
 * end. The constructor works out the centre and the start points once; draw then rotates those
 * points about the centre to build each arc. Hit testing accepts a ring around the same circle, so
 * the space inside it stays free.
 */
#include "source/editor/widgets/CRoundSlider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"

namespace Merra {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kQuarter = kPi / 2.0f;
constexpr float kDegreesPerRadian = 180.0f / kPi;
// How far inside the circle the ring reaches, in pixels.
constexpr float kRingInside = 5.0f;
const CColor kDropArcInner(255, 255, 255, 120);

// The lower end of the quarter arc on a circle of the given radius.
CPoint lowerEnd(const CPoint& c, float radius, bool left)
{
    return left ? CPoint(c.x - radius * 0.7071068, c.y + radius * 0.7071067)
                : CPoint(c.x + radius * 0.7071067, c.y + radius * 0.7071068);
}

int32_t arcPointsFor(int32_t points)
{
    return std::clamp(points, CRoundSlider::kMinArcPoints, CRoundSlider::kArcPoints);
}

}  // namespace

CRoundSlider::CRoundSlider(const char* skinKey, CFrame* frame, int32_t orientation, Ostra::IPluginParameter* parameter)
    : CMiniSlider(getSkinFile()->getRect(skinKey, ".pos"), frame, nullptr, orientation, parameter)
{
    CSkinFile* skin = getSkinFile();
    radius_ = float(skin->getInt(skinKey, ".radius"));
    const CPoint middle = skin->getPoint(skinKey, ".center");
    // The skin's point is the middle of the arc, not the circle's centre: x 100 with radius 40
    // puts the centre at 140, and with -40 at 60.
    centre_ = CPoint(middle.x + radius_, middle.y);
    lineWidth_ = float(skin->getInt(skinKey, ".line_width"));
    backgroundLineWidth_ = skin->hasKey(skinKey, ".line_width_bg") ? skin->getFloat(skinKey, ".line_width_bg") : lineWidth_;
    // Lengthens the background arc when it is wider than the bar. Widths of 10 and 4 give 0.04, so
    // the left arc starts 4.5 degrees early and sweeps 99 degrees, passing both ends equally.
    widthExcess_ = (backgroundLineWidth_ - lineWidth_) / 150.0f;
    modulationLineWidth_ = 0.25f * lineWidth_;
    backgroundColour_ = skin->getColor(skinKey, ".bg_color");
    barColour_ = skin->getColor(skinKey, ".fill_color");

    const float r = std::abs(radius_);
    const bool left = radius_ > 0.0f;
    circleBox_ = CRect(centre_.x - r, centre_.y - r, centre_.x + r, centre_.y + r);
    valueStart_ = lowerEnd(centre_, r, left);
    const float d = widthExcess_;
    const float t = left ? 5.0f * kPi / 4.0f * (1.0f + 0.5f * d)
                         : 5.0f * kPi / 4.0f * (1.0f + 0.375f * d) - 3.0f * kPi / 2.0f * (1.0f + 0.75f * d);
    backgroundStart_ = CPoint(centre_.x + r * std::cos(t), centre_.y - r * std::sin(t));
    // Puts the modulation line on the inner quarter of the bar: with radius 40 and width 8 the bar
    // covers 36 to 44, and this line, 2 wide around 37, covers 36 to 38.
    modulationStart_ = lowerEnd(centre_, r - 0.375f * lineWidth_, left);
}

void CRoundSlider::drawArc(CDrawContext* context, const CPoint& start, float sweep, int32_t points) const
{
    // At least two points, so that n - 1 below is never zero. The start point also sets the
    // radius, which lets one method draw all the arcs.
    std::vector<CPoint> line(size_t(std::max(points, int32_t(2))));
    const int32_t n = int32_t(line.size());
    const double dx = start.x - centre_.x;
    const double dy = start.y - centre_.y;
    const double direction = radius_ > 0.0f ? 1.0 : -1.0;
    for (int32_t k = 0; k < n; ++k) {
        const double a = direction * double(k) / double(n - 1) * double(sweep);
        line[size_t(k)] = CPoint(centre_.x + dx * std::cos(a) - dy * std::sin(a),
                                 centre_.y + dx * std::sin(a) + dy * std::cos(a));
    }
    context->drawPolyline(line.data(), n);
}

void CRoundSlider::draw(CDrawContext* context)
{
    if (!context)
        return;
    CSkinFile* skin = getSkinFile();
    // The qualified call bypasses any override, so v is the control's own value and m the
    // modulated one.
    const float v = CControl::getValue();
    const float m = getModulatedValue();
    const bool lit = hasHighlightedZone();
    if (lit) {
        context->setLineWidth(lineWidth_ + 4.0f + skin->highlightLineWidth);
        context->setFrameColor(skin->highlightColor);
        context->setDrawMode(kNormalDrawMode);
        drawArc(context, valueStart_, kQuarter, kArcPoints);
    }
    // The wider background reaches past both ends, so its ends cover the value arc's.
    context->setLineWidth(backgroundLineWidth_ + 1.5f);
    context->setFrameColor(backgroundColour_);
    drawArc(context, backgroundStart_, (1.0f + 2.5f * widthExcess_) * kQuarter, kArcPoints);

    context->setLineWidth(lineWidth_);
    context->setFrameColor(barColour_);
    // Longer arcs get more points: a value of 0.5 asks for 8 * 0.5 = 4 and a value of 1 for 16,
    // before the limits apply.
    drawArc(context, valueStart_, v * kQuarter, arcPointsFor(int32_t(float(int32_t(16.0f * v)) * v)));

    if (IModControl::target && m != v) {
        context->setDrawMode(kAdditiveDrawMode);
        context->setLineWidth(modulationLineWidth_);
        context->setFrameColor(skin->kDialModulationColor);
        drawArc(context, modulationStart_, m * kQuarter, arcPointsFor(int32_t(m * float(int32_t(std::abs(16.0f * m))))));
        // Additive drawing must end here, or whatever is drawn next would be added to the picture
        // too.
        context->setDrawMode(kNormalDrawMode);
    }
    if (lit) {
        context->setLineWidth(lineWidth_);
        context->setFrameColor(kDropArcInner);
        context->setDrawMode(kNormalDrawMode);
        drawArc(context, valueStart_, kQuarter, kArcPoints);
    }
    setDirty(false);
}

CMouseEventResult CRoundSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kMButton) {
        resetToDefault();
        return kMouseEventHandled;
    }
    if (!(buttons & (kLButton | kRButton)))
        return kMouseEventHandled;
    // atan of the pointer's angle over the horizontal through the centre: the lower end of the
    // arc is at -45 degrees, its middle 0, its upper end +45 (mirrored for the right quarter).
    const float a = std::atan(float(centre_.y - where.y) / float(where.x - centre_.x)) * kDegreesPerRadian;
    // Gives 0 at the lower end and 1 at the upper. For a left quarter centred at (140, 100), a
    // press at (110, 130) has a = 45 and p = 0; at (110, 70) a = -45 and p = 1.
    float p = radius_ > 0.0f ? (45.0f - a) / 90.0f : (45.0f + a) / 90.0f;
    // A press exactly on the centre divides 0 by 0; NaN is caught first because clamp would return
    // it unchanged.
    p = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
    beginDrag(where, buttons, orientation_ == kFromBottom ? 1.0f - p : p);
    return kMouseEventHandled;
}

bool CRoundSlider::hitTest(const CPoint& where, const CButtonState& /*buttons*/)
{
    const float dx = float(where.x) - float(int32_t(centre_.x));
    const float dy = float(where.y) - float(int32_t(centre_.y));
    const float d = std::sqrt(dx * dx + dy * dy);
    const float r = std::abs(radius_);
    const CRect& box = getViewSize();
    const bool inRect = where.x >= box.left && where.x <= box.right && where.y >= box.top && where.y <= box.bottom;
    // With radius 40 the ring takes distances above 35 and up to 48, and the point must also lie
    // in the view.
    return r - kRingInside < d && d <= std::abs(3.0f + r) + 5.0f && inRect;
}

void CRoundSlider::onDragEnter(CDragContainer* drag, const CPoint& where) { CMiniSlider::onDragEnter(drag, where); }

}  // namespace Merra
