/*
 * Evaluates a point list as a polyline, as one Bezier curve or as a blend of both, and renders the
 * result into a table of y over x. Adding or clearing points calls invalidate; the faded curve
 * then rebuilds its control polygon at the next evaluate_cached. The Bezier forms work on a
 * scratch copy, because the de Casteljau steps overwrite their input, so two threads must not
 * evaluate one such object at once. render_table calls the virtual evaluate and so draws whichever
 * curve the object is.
 */
#include "CORE/CBezierCurve.h"

#include <algorithm>
#include <cmath>

namespace Core::Math {

namespace {

CurvePoint lerp(const CurvePoint& a, const CurvePoint& b, double f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

// De Casteljau in place over count control points; the result ends up in q[0].
CurvePoint deCasteljau(CurvePoint* q, int64_t count, float t)
{
    if (count <= 0)
        return {};
    const double td = t;
    // Every pass leaves one point fewer: three points take two lerps, then one. q[j + 1] is still
    // the previous level's point when q[j] is overwritten, so no second array is needed.
    for (int64_t level = 0; level < count - 1; ++level)
        for (int64_t j = 0; j < count - level - 1; ++j)
            q[j] = lerp(q[j], q[j + 1], td);
    return q[0];
}

// Integer part of a cell position; far-out or undefined positions land just outside the table
// instead of overflowing the conversion.
int64_t cellOf(double position)
{
    // The limit fits int64_t with room to spare, so callers can subtract two cells without
    // overflow.
    constexpr double kLimit = 1e15;
    if (std::isnan(position))
        return -1;
    return static_cast<int64_t>(std::clamp(position, -kLimit, kLimit));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scratch

CurvePoint* CurveScratch::fill(const std::vector<CurvePoint>& points)
{
    reserve(static_cast<int64_t>(points.size()));
    std::copy(points.begin(), points.end(), array.get());
    return array.get();
}

void CurveScratch::reserve(int64_t size)
{
    if (capacity >= size)
        return;
    // Old contents are dropped, not moved, since fill overwrites them anyway. With capacity at 0
    // first, an allocation that throws leaves an empty but consistent scratch.
    array.reset();
    capacity = 0;
    array = std::make_unique<CurvePoint[]>(static_cast<size_t>(size + 10));
    capacity = size + 10;
}

// ---------------------------------------------------------------------------------------------
// Polyline

void CBasicCurve::add_point(float x, float y) { insert_point({x, y}); }

void CBasicCurve::insert_point(const CurvePoint& point)
{
    points.push_back(point);
    invalidate();
}

void CBasicCurve::clear()
{
    points.clear();
    invalidate();
}

void CBasicCurve::evaluate(float t, CurvePoint& out) { out = evaluatePolyline(t); }

CurvePoint& CBasicCurve::get_value(CurvePoint& out, float t)
{
    evaluate(t, out);
    return out;
}

CurvePoint CBasicCurve::evaluatePolyline(float t) const
{
    const auto n = static_cast<int64_t>(points.size());
    if (n == 0)
        return {};
    const float m = static_cast<float>(n - 1);
    // With 5 points and t = 0.6, u is 2.4: segment 2, 0.4 of the way to point 3. A single point
    // gives m = 0 and falls through to the last return.
    const float u = t * m;
    // Below the first point there is nothing to read; hold it instead.
    if (u < 0.0f)
        return points.front();
    if (u < m) {
        const auto i = static_cast<int64_t>(u);
        const float f = u - static_cast<float>(i);
        return lerp(points[i], points[i + 1], f);
    }
    return points.back();
}

void CBasicCurve::render_table(float* table, int32_t n, int32_t steps)
{
    if (!table || n <= 0)
        return;
    // A negative cell counts as unset, which is how writeIfUnset lets the first segment win.
    std::fill(table, table + n, -1.0f);
    CurvePoint start;
    get_value(start, 0.0f);
    double x0 = start.x;
    double y0 = start.y;
    if (steps < 1)
        return;

    auto writeIfUnset = [&](int64_t cell, double y) {
        if (cell >= 0 && cell < n && table[cell] < 0.0f)
            table[cell] = static_cast<float>(y);
    };
    const float step = 1.0f / static_cast<float>(steps);
    for (int32_t i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) * step;
        CurvePoint p;
        evaluate(t, p);
        // The segment runs from the previous sample's cell k to d cells further on. It leaves its
        // end cell to the next segment, which starts there.
        const int64_t k = cellOf(x0 * n);
        const int64_t d = cellOf(n * p.x) - k;
        // Also taken when the curve stands still or runs backwards in x: just the starting cell is
        // offered a value.
        if (d < 2) {
            writeIfUnset(k, p.y);
        } else {
            // From cell 10 to cell 14, d is 4 and cells 10 to 13 get the factors 0, 1/3, 2/3 and
            // 1. d is at least 2 here, so the divisor is never 0.
            const float reciprocal = 1.0f / static_cast<float>(d - 1);
            // Past the table's end there is nothing left to fill.
            const int64_t last = std::min<int64_t>(d, static_cast<int64_t>(n) - k);
            // Starting at -k skips the cells left of the table, so even a segment from far outside
            // loops at most n times.
            for (int64_t j = std::max<int64_t>(0, -k); j < last; ++j) {
                const float factor = static_cast<float>(j) * reciprocal;
                writeIfUnset(k + j, y0 + (p.y - y0) * factor);
            }
        }
        x0 = p.x;
        y0 = p.y;
    }
}

// ---------------------------------------------------------------------------------------------
// Bezier

void CBezierCurve::evaluate(float t, CurvePoint& out) { out = evaluateBezier(t); }

CurvePoint CBezierCurve::evaluateBezier(float t)
{
    if (points.empty())
        return {};
    // Copied on every call, dirty or not, because the previous evaluation overwrote the scratch.
    CurvePoint* q = bezierScratch.fill(points);
    bezierDirty = false;
    return deCasteljau(q, static_cast<int64_t>(points.size()), t);
}

// ---------------------------------------------------------------------------------------------
// Faded Bezier

void CBezierCurveLinFade::invalidate()
{
    CBezierCurve::invalidate();
    derivedDirty = true;
}

// The root widens the low end: an amount of 0.01 is stored as about 0.1 and 0.25 as 0.5, the two
// places where evaluate changes its blend.
void CBezierCurveLinFade::set_fade(float amount) { fade = std::sqrt(amount); }

void CBezierCurveLinFade::reserve(size_t pointCount)
{
    // The derived polygon holds ten extra points per segment.
    const size_t derived = pointCount > 0 ? 11 * (pointCount - 1) + 1 : 0;
    points.reserve(pointCount);
    derivedPoints.reserve(derived);
    bezierScratch.reserve(static_cast<int64_t>(pointCount));
    derivedScratch.reserve(static_cast<int64_t>(derived));
}

void CBezierCurveLinFade::rebuild()
{
    derivedPoints.clear();
    if (points.empty()) {
        derivedDirty = false;
        return;
    }
    // The cap keeps the two clusters apart: at e = 0.5 the start cluster ends at 0.4 of the
    // segment and the end cluster begins at 0.6. A larger fade changes just the blend in evaluate.
    const float e = std::min(0.5f, fade);
    // Near the start of a segment the offsets are float products; near its end they are
    // computed in double and rounded, so the two clusters are not exact mirror images.
    const float nearStart[5] = {0.0625f * e, 0.125f * e, 0.25f * e, 0.5f * e, 0.8f * e};
    const float nearEnd[5] = {
        static_cast<float>(1.0 - 0.8 * e), static_cast<float>(1.0 - 0.5 * e),
        static_cast<float>(1.0 - 0.25 * e), static_cast<float>(1.0 - 0.125 * e),
        static_cast<float>(1.0 - 0.0625 * e)};
    derivedPoints.reserve(11 * (points.size() - 1) + 1);
    for (size_t m = 0; m < points.size(); ++m) {
        derivedPoints.push_back(points[m]);
        // The last point closes the polygon and has no segment after it, so 3 points give 11 * 2 +
        // 1 = 23.
        if (m + 1 == points.size())
            break;
        for (float a : nearStart)
            derivedPoints.push_back(lerp(points[m], points[m + 1], a));
        for (float a : nearEnd)
            derivedPoints.push_back(lerp(points[m], points[m + 1], a));
    }
    derivedDirty = false;
}

void CBezierCurveLinFade::evaluate_cached(float t, CurvePoint& out)
{
    if (points.empty()) {
        out = {};
        return;
    }
    if (derivedDirty)
        rebuild();
    CurvePoint* q = derivedScratch.fill(derivedPoints);
    derivedDirty = false;
    out = deCasteljau(q, static_cast<int64_t>(derivedPoints.size()), t);
}

void CBezierCurveLinFade::evaluate(float t, CurvePoint& out)
{
    const float f = fade;
    CurvePoint cached;
    evaluate_cached(t, cached);
    // A fade of 0.05 gives w = 0.5, halfway between polyline and derived curve. At 0.1 w reaches
    // 1, which meets the next branch without a jump.
    if (static_cast<double>(f) <= 0.1) {
        const CurvePoint polyline = evaluatePolyline(t);
        const float w = 10.0f * f;
        out = lerp(polyline, cached, w);
    } else if (f < 0.5f) {
        out = cached;
    } else {
        const CurvePoint bezier = evaluateBezier(t);
        // A fade of 0.75 gives b = 0.5 and w = 0.25. At 0.5 w is 0, so this branch too starts at
        // the derived curve; at 1 it is the plain Bezier.
        const auto b = static_cast<float>((f - 0.5) * 2.0);
        const float w = b * b;
        out = lerp(cached, bezier, w);
    }
}

}  // namespace Core::Math
