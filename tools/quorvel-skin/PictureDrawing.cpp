/*
 * Turns simple geometry into calls on the drawing context. Arcs become polylines through points
 * from onCircle, and the fill, text and panel helpers set the colours, font or line width they
 * need before drawing. Those settings stay on the context afterwards.
 */
#include "PictureDrawing.h"

#include <algorithm>
#include <cmath>

#include "lib/Merra_CDrawContext.h"

namespace skintool {

using Merra::CColor;
using Merra::CDrawContext;
using Merra::CPoint;
using Merra::CRect;

CColor mix(const CColor& a, const CColor& b, double share)
{
    // The difference is taken as int, so it may be negative: 200 towards 100 by 0.25 gives 175. A
    // share outside 0..1 could leave the byte range.
    auto channel = [share](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * share)); };
    return CColor(channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), channel(a.alpha, b.alpha));
}

CPoint onCircle(double cx, double cy, double radius, double degrees)
{
    const double a = degrees * kPi / 180.0;
    // y grows downwards, so subtracting the cosine puts 0 degrees at the top and 90 at the right.
    return CPoint(cx + radius * std::sin(a), cy - radius * std::cos(a));
}

void strokeArc(CDrawContext& ctx, double cx, double cy, double radius, double from, double sweep)
{
    // Each chord spans at most 4 degrees, with two as the minimum: a sweep of 270 takes 68 steps
    // and 69 points. A negative sweep runs counter-clockwise.
    const int steps = std::max(2, int(std::ceil(std::abs(sweep) / 4.0)));
    std::vector<CPoint> points;
    for (int k = 0; k <= steps; ++k)
        points.push_back(onCircle(cx, cy, radius, from + sweep * k / steps));
    const int32_t count = int32_t(points.size());
    ctx.drawPolyline(points.data(), count);
}

void fillPolygon(CDrawContext& ctx, std::vector<CPoint> points, const CColor& colour)
{
    ctx.setFillColor(colour);
    const int32_t count = int32_t(points.size());
    ctx.drawPolygon(points.data(), count, Merra::kDrawFilled, true, false);
}

void drawText(CDrawContext& ctx, const std::string& text, const CRect& rect, double size, const CColor& colour,
              Merra::CFontDesc* font)
{
    ctx.setFont(font, size, kBold);
    ctx.setFontColor(colour);
    ctx.drawString(text.c_str(), rect, true, Merra::kCenterText);
}

void roundPanel(CDrawContext& ctx, const CRect& rect, double radius, const CColor& fill, const CColor& frame)
{
    ctx.setFillColor(fill);
    ctx.drawRoundRect(rect, float(radius), Merra::kDrawFilled);
    ctx.setLineWidth(1.0);
    ctx.setFrameColor(frame);
    ctx.drawRoundRect(CRect(rect.left + 0.5, rect.top + 0.5, rect.right - 0.5, rect.bottom - 0.5), float(radius),
                      Merra::kDrawStroked);
}

}  // namespace skintool
