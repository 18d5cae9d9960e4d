/*
 * Paints a knob's value as arcs made of short line segments. Each arc is one point of the dial,
 * the minimum or the top, rotated about the view's centre in even steps and joined by a polyline.
 * Disc, background arc and value arc are painted in that order, so later ones cover earlier ones.
 */
#include "source/editor/widgets/CCoronaDial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "source/editor/widgets/DialGeometry.h"

namespace Merra {

namespace {

constexpr int32_t kBackgroundPoints = 72;
constexpr int32_t kMaxValuePoints = 36;
constexpr int32_t kMinValuePoints = 10;
constexpr int32_t kBipolarPoints = 36;

}  // namespace

// The base gets no bitmap and no frames; it supplies the value and the dragging, while draw paints
// everything.
CCoronaDial::CCoronaDial(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter, float width,
                         const CColor& arcBackground)
    : Merra_AnimKnob(size, frame, nullptr, 0, 0, 0.0, nullptr, CPoint(), parameter),
      arcBackground_(arcBackground),
      ringWidth(width)
{
}

void CCoronaDial::setInnerCircle(float diameter, const CColor& colour)
{
    innerDiameter_ = diameter;
    innerColour_ = colour;
    setDirty(true);
}

void CCoronaDial::draw(CDrawContext* context)
{
    if (!context)
        return;
    if (!getEnabled())
        context->setGlobalAlpha(0.5f);
    const float w = ringWidth;
    const float v = getValue();
    // Leaves room for the stroke, which lies half on each side of the path. At width 10 the inset
    // is 5.5, and the background stroke of 11 just reaches the view's edge.
    const CRect r = insetRect(viewSize_, 0.55 * w);
    const CPoint c = centreOf(viewSize_);
    const CPoint top = pointOnDial(r, 0.5f);

    if (innerDiameter_ > 0.0f) {
        const double d = innerDiameter_ / 2.0;
        context->setFillColor(innerColour_);
        context->drawEllipse(CRect(c.x - d, c.y - d, c.x + d, c.y + d), kDrawFilled);
    }
    if (arcBackground_.alpha != 0) {
        CPoint points[kBackgroundPoints];
        for (int32_t i = 0; i < kBackgroundPoints; ++i)
            points[i] = rotateAbout(top, c, float((float(i) / float(kBackgroundPoints - 1) * 2.0f - 1.0f) * kDialHalfTravel));
        context->setFrameColor(arcBackground_);
        context->setLineWidth(double(w) + 1.0);
        const int32_t count = kBackgroundPoints;
        context->drawPolyline(points, count);
    }
    if (style_ == 0) {
        const CPoint zero = pointOnDial(r, 0.0f);
        // Longer arcs get more points: 0.5 gives 18, while 0.1 gives 3 and is raised to 10. The
        // upper limit is also the array's size, and the lower one keeps n - 1 above zero.
        const int32_t n = std::clamp(int32_t(36.0f * v), kMinValuePoints, kMaxValuePoints);
        CPoint points[kMaxValuePoints];
        for (int32_t i = 0; i < n; ++i)
            points[i] = rotateAbout(zero, c, float(v * kDialTravel * float(i) / float(n - 1)));
        context->setFrameColor(ringColor);
        context->setLineWidth(w);
        context->drawPolyline(points, n);
    } else if (style_ == 1) {
        // Signed distance from the top: 0.25 gives -0.5, half of the half travel towards the
        // minimum. At 0.5 the arc has no length and the tick alone shows the value.
        float s = 2.0f * v - 1.0f;
        if (std::fabs(s - 0.5f) < 0.01f)
            s = 0.51f;
        CPoint points[kBipolarPoints];
        for (int32_t i = 0; i < kBipolarPoints; ++i)
            points[i] = rotateAbout(top, c, float(float(i) / float(kBipolarPoints - 1) * s * kDialHalfTravel));
        context->setFrameColor(ringColor);
        context->setLineWidth(w);
        const int32_t count = kBipolarPoints;
        context->drawPolyline(points, count);
        const CPoint from = pointOnDial(insetRect(r, 0.45 * w), v);
        const CPoint to = pointOnDial(insetRect(r, -0.55 * w), v);
        context->setLineWidth(1.0);
        context->drawLine(from.x, from.y, to.x, to.y);
    }
    context->setGlobalAlpha(1.0f);
    context->setDrawMode(3);
    setDirty(false);
}

bool CCoronaDial::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CCoronaDial") == 0) || Merra_AnimKnob::isTypeOf(className);
}

}  // namespace Merra
