/*
 * Computes curve shapes, hit tests, ramps and tables, and draws small figures through a
 * CDrawContext. The three curve functions map t to a height; the interpolate functions use them
 * for a single point and the curve drawing for a whole path, so a point computed for a given t
 * lies on the same mathematical curve that is stroked. Drawing functions set colours, and in one
 * case the line width, on the context and do not restore them.
 */
#include "lib/Merra_DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "CORE/TickCount.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CGraphicsPath.h"

namespace Merra {

float bendCurve(float t, const double& bend)
{
    // Both branches keep the denominator at 1 or more for t in 0..1, so neither divides by zero.
    // At t = 0.5, b = -1 gives 1 / 1.5 = 0.667 and b = 1 gives 1 - 1 / 1.5 = 0.333.
    const float b = float(bend);
    if (b < 0.0f)
        return (1.0f - b) * t / (1.0f - b * t);
    return 1.0f - (1.0f + b) * (1.0f - t) / (b * (1.0f - t) + 1.0f);
}

float powerCurve(float t, const double& shape)
{
    const float b = float(shape);
    if (b >= 0.0f)
        return std::pow(t, b + 1.0f);
    // Mirroring both t and the result keeps the ends at 0 and 1: at t = 0.5, b = 1 gives 0.25 and
    // b = -1 gives 0.75.
    return 1.0f - std::pow(1.0f - t, 1.0f - b);
}

float cubicCurve(float t, const double& shape)
{
    const float b = float(shape);
    const float u = 1.0f - t;
    const float s = b >= 0.0f ? t * t * t : 1.0f - u * u * u;
    // |b| = 1 reaches the full cubic; b = 0.5 at t = 0.5 goes halfway from 0.5 to 0.125, giving
    // 0.3125.
    return t + (s - t) * std::fabs(b);
}

namespace {

template <typename Curve>
void interpolatePoint(CPoint& out, const CPoint& p0, const CPoint& p1, const double& b, float t, Curve curve)
{
    out.x = p0.x + (p1.x - p0.x) * double(t);
    out.y = p0.y + (p1.y - p0.y) * double(curve(t, b));
}

template <typename Curve>
void drawCurve(CDrawContext* context, const CPoint& p0, const CPoint& p1, const double& b, bool close, Curve curve)
{
    // The width is truncated to whole steps, but t still ends at exactly 1, so the path reaches
    // p1. From x = 10 to 14.8, n is 4 and the five samples lie 1.2 apart. A width below 1 draws
    // nothing.
    const int32_t n = int32_t(p1.x - p0.x);
    if (n <= 0 || !context)
        return;
    CGraphicsPath path(context, true);
    path.moveToPoint(p0);
    for (int32_t i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        path.lineTo(float(p0.x + double(t) * (p1.x - p0.x)), float(p0.y + double(curve(t, b)) * (p1.y - p0.y)));
    }
    path.setLineWidth(float(context->getLineWidth()));
    path.setColor(context->getFrameColor());
    path.drawPath(0, close, true);
}

}  // namespace

void interpolateBentPoint(CPoint& out, const CPoint& p0, const CPoint& p1, const double& bend, float t)
{
    interpolatePoint(out, p0, p1, bend, t, bendCurve);
}

void interpolatePowerPoint(CPoint& out, const CPoint& p0, const CPoint& p1, const double& shape, float t)
{
    interpolatePoint(out, p0, p1, shape, t, powerCurve);
}

void interpolateCubicPoint(CPoint& out, const CPoint& p0, const CPoint& p1, const double& shape, float t)
{
    interpolatePoint(out, p0, p1, shape, t, cubicCurve);
}

void knobValueToPoint(CPoint& out, const CRect& rect, float value)
{
    // The angle is in radians, counted anticlockwise from the right: value 0 gives about 3.93,
    // value 0.5 about 1.57 (the top) and value 1 about -0.79. The sine is subtracted below because
    // y grows downwards.
    const double angle = (double(value) - 0.8333333) / -0.212206587;
    const double r = rect.getWidth() * 0.5;
    out.x = rect.left + r + r * std::cos(angle);
    out.y = rect.top + r - r * std::sin(angle);
}

void drawBentCurve(CDrawContext* context, const CPoint& p0, const CPoint& p1, const double& bend)
{
    drawCurve(context, p0, p1, bend, false, bendCurve);
}

void drawPowerCurve(CDrawContext* context, const CPoint& p0, const CPoint& p1, const double& shape)
{
    drawCurve(context, p0, p1, shape, true, powerCurve);
}

void drawPowerSymbol(const CRect& rect, CDrawContext* context, const CColor& colour)
{
    if (!context)
        return;
    context->setFrameColor(colour);
    context->drawArc(CRect(rect.left + 1.0, rect.top + 1.0, rect.right - 1.0, rect.bottom - 1.0), 300.0f, 300.0f,
                     kDrawStroked);
    const double cx = (rect.left + rect.right) * 0.5;
    context->drawLine(cx, (rect.top + rect.bottom) * 0.5, cx, rect.top);
}

void drawFramedRect(CDrawContext* context, const CRect& rect, const CColor& colour)
{
    if (!context)
        return;
    context->setFrameColor(colour);
    context->setFillColor(colour);
    const float halfHeight = float(rect.getHeight()) / 2.0f;
    // Flooring and adding or subtracting 0.5 puts the edges on half-pixel positions. For a
    // rectangle 0, 0, 20, 10 the filled part runs from (0.5, 5.5) to (19.5, 9.5), while the
    // ellipse spans the full height so that its upper half meets it near the middle.
    context->drawRect(CRect(std::floor(rect.left) + 0.5, std::floor(rect.top + double(halfHeight)) + 0.5,
                            std::floor(rect.right) - 0.5, std::floor(rect.bottom) - 0.5),
                      kDrawFilledAndStroked);
    // Set after the rectangle, whose outline therefore uses the caller's line width; only the arc
    // and later drawing get 1.5.
    context->setLineWidth(1.5);
    context->drawArc(CRect(std::floor(rect.left + 1.0) + 0.5, std::floor(rect.top) + 0.5,
                           std::floor(rect.right - 1.0) - 0.5, std::floor(rect.bottom) - 0.5),
                     180.0f, 180.0f, kDrawStroked);
}

float getAnimationStep(uint32_t& lastTick, float factor)
{
    const uint32_t now = getTickCount();
    // Unsigned subtraction survives a wrap of the tick counter: now = 5 with lastTick = 0xFFFFFFFB
    // gives 10. With a factor of 1, 15 ms elapsed makes a step of 0.25.
    const int32_t elapsed = int32_t(now - lastTick);
    lastTick = now;
    const float step = float(elapsed) / (60.0f * factor);
    // A zero or negative factor gives no finite step; take it as done.
    if (!(step >= 0.0f))
        return step < 0.0f ? 0.0f : 1.0f;
    return std::min(step, 1.0f);
}

int32_t findRectIndex(const CPoint& point, int32_t count, ...)
{
    if (count <= 0)
        return -1;
    va_list rects;
    va_start(rects, count);
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        // The caller must pass exactly count CRect pointers, since the list carries no types or
        // length. A null entry matches nothing but still uses up its index, and on a shared edge
        // the earlier rectangle wins.
        const CRect* r = va_arg(rects, const CRect*);
        if (r && point.x >= r->left && point.x <= r->right && point.y >= r->top && point.y <= r->bottom) {
            found = i;
            break;
        }
    }
    va_end(rects);
    return found;
}

CPoint clampPointToRect(CPoint& point, const CRect& rect)
{
    // The caller's point is changed too. The upper bound is applied last, so an inverted rectangle
    // yields its right or bottom.
    point.x = std::min(rect.right, std::max(rect.left, point.x));
    point.y = std::min(rect.bottom, std::max(rect.top, point.y));
    return point;
}

void fillRamp(float* values, float first, float last, int32_t count)
{
    if (count <= 0 || !values)
        return;
    // Dividing by count, not count - 1, lets ramps be chained without repeating a value: 0 to 1
    // over 4 entries gives 0, 0.25, 0.5, 0.75.
    for (int32_t i = 0; i < count; ++i)
        values[i] = first + float(i) * (last - first) / float(count);
}

void buildLevelTable(std::vector<float>& table, int32_t size, int32_t spread, const float* levels, int32_t count)
{
    if (size <= 0) {
        table.clear();
        return;
    }
    table.resize(size_t(size), 0.0f);
    const int32_t n = size;
    int32_t pos = 0;
    float prev = 0.0f;
    // A level sets both the height of its plateau and its centre, at size * level. Size 10, spread
    // 1 and the level 0.5 give a ramp over entries 0..3, 0.5 in entries 4 and 5, then a ramp from
    // entry 6 up to 1 in entry 9. Null levels leave one straight ramp from 0 to 1.
    for (int32_t k = 0; levels && k < count; ++k) {
        const float v = levels[k];
        const int32_t c = int32_t(float(n) * v);
        const int32_t lo = std::clamp(c - spread, 0, n - 1);
        const int32_t hi = std::clamp(c + spread, 0, n - 1);
        // When a plateau starts at or before the end of the previous one there is no gap to ramp
        // over, and the later level overwrites the overlap.
        if (lo > pos)
            for (int32_t j = 0; j < lo - pos; ++j)
                table[size_t(pos + j)] = prev + (v - prev) * float(j) / float(lo - pos);
        for (int32_t i = lo; i < hi; ++i)
            table[size_t(i)] = v;
        pos = hi;
        prev = v;
    }
    if (prev < 1.0f && pos < n - 1)
        for (int32_t j = 0; j < n - 1 - pos; ++j)
            table[size_t(pos + j)] = prev + (1.0f - prev) * float(j) / float(n - 1 - pos);
    table[size_t(n - 1)] = 1.0f;
}

// The font points at the shared standardFont object, not a copy, so a change made through this
// pointer reaches other users of that font.
text_style_t::text_style_t() : colour(255, 255, 255, 255), font(&standardFont) {}

void text_style_t::draw(CDrawContext* context) const
{
    if (!context)
        return;
    context->setFontColor(colour);
    const double fontSize = size;
    const int32_t face = style;
    context->setFont(font, fontSize, face, -1);
}

}  // namespace Merra
