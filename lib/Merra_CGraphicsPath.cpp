/*
 * Feeds one outline to the software renderer, to nanovg or to both, then strokes or fills it.
 * Vertices arrive in local coordinates and get the offset saved at construction just before they
 * are passed on. The last point is kept without that offset, and curveTo() starts from it.
 * Closing, gradients and drawing go to nanovg alone when it is there. The path itself is held by
 * those back ends, so beginPath() must precede the vertices of a new outline.
 */
#include "lib/Merra_CGraphicsPath.h"

#include <cmath>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_DrawingHelpers.h"
#include "platform/gui/vector/NanoVG.h"

namespace Merra {

namespace {

// Bytes become fractions of one: 51 gives 0.2 and 255 gives 1.
nvg::NVGcolor toNvg(const CColor& c)
{
    return nvg::nvgRGBAf(float(c.red / 255.0), float(c.green / 255.0), float(c.blue / 255.0), float(c.alpha / 255.0));
}

}  // namespace

// A null context leaves both back ends unset, and vertices then just move the last point. The
// offset is a copy, so a later change in the context does not reach this path.
CGraphicsPath::CGraphicsPath(CDrawContext* context_, bool begin)
    : context(context_),
      offsetX(context_ ? context_->offset.x : 0.0),
      offsetY(context_ ? context_->offset.y : 0.0),
      renderer(context_ ? static_cast<CAggRenderer*>(context_->getPathStorage()) : nullptr)
{
    // The OpenGL context is the one whose nanovg context a frame's window lends.
    if (auto* gl = dynamic_cast<CDrawContext_GL*>(context_))
        nvg = static_cast<nvg::NVGcontext*>(gl->getNVGContext());
    if (nvg)
        nvg::nvgLineJoin(nvg, nvg::NVG_ROUND);
    if (begin)
        beginPath();
}

// The last point is not reset: a curveTo() without a moveTo() before it starts where the previous
// outline ended.
void CGraphicsPath::beginPath()
{
    if (renderer)
        renderer->resetPath();
    if (nvg)
        nvg::nvgBeginPath(nvg);
}

void CGraphicsPath::setLineWidth(float width)
{
    if (renderer)
        renderer->setLineWidth(width);
    if (nvg)
        nvg::nvgStrokeWidth(nvg, width);
}

void CGraphicsPath::setColor(const CColor& colour)
{
    if (renderer)
        renderer->setLineColor(colour);
    if (nvg)
        nvg::nvgStrokeColor(nvg, toNvg(colour));
}

void CGraphicsPath::fillGradientRect(const CPoint& start, const CPoint& end, const CColor& startColour,
                                     const CColor& endColour, float profile)
{
    // The rectangle goes to the context in local coordinates and without the profile; the renderer
    // below needs the offset added here.
    if (nvg) {
        context->fillRectLinearGradient(CRect(start.x, start.y, end.x, end.y), startColour, endColour, 1.0);
        return;
    }
    if (renderer)
        renderer->fillLinearGradient(start.x + offsetX, start.y + offsetY, end.x + offsetX, end.y + offsetY,
                                     startColour, endColour, profile);
}

void CGraphicsPath::moveToPoint(const CPoint& point)
{
    moveTo(float(point.x), float(point.y));
}

void CGraphicsPath::moveTo(float x, float y)
{
    // The offset is added in double precision, and the sum is narrowed to float just for nanovg.
    const double px = double(x) + offsetX, py = double(y) + offsetY;
    if (renderer)
        renderer->moveTo(px, py);
    if (nvg)
        nvg::nvgMoveTo(nvg, float(px), float(py));
    lastX = x;
    lastY = y;
}

void CGraphicsPath::lineToPoint(const CPoint& point)
{
    lineTo(float(point.x), float(point.y));
}

void CGraphicsPath::lineTo(float x, float y)
{
    const double px = double(x) + offsetX, py = double(y) + offsetY;
    if (renderer)
        renderer->lineTo(px, py);
    if (nvg)
        nvg::nvgLineTo(nvg, float(px), float(py));
    lastX = x;
    lastY = y;
}

void CGraphicsPath::curveTo(const CPoint& end, float bend, int32_t step)
{
    // Copied before any lineTo() below overwrites the last point.
    const CPoint start(lastX, lastY);
    // Samples run from left to right even when end lies left of the start. From x 100 to an end at
    // 0 they go from 0 to 100, and the last point is then the old start.
    const bool startFirst = start.x <= end.x;
    const CPoint p0 = startFirst ? start : end;
    const CPoint p1 = startFirst ? end : start;
    const int32_t n = step < 2 ? 1 : step;
    const int32_t d = int32_t(p1.x - p0.x);
    CRect clip = context ? context->getClipRectLocal() : CRect();
    clip = CRect(clip.left - 10.0, clip.top - 10.0, clip.right + 10.0, clip.bottom + 10.0);
    // Curves no wider than one step become a straight line. This also catches a width of 0, which
    // would divide by zero below.
    if (n >= d) {
        lineToPoint(end);
        return;
    }
    // With d = 10 and n = 4 the samples fall at k = 0, 4 and 8, so t is 0, 0.4 and 0.8. Samples
    // skipped by the clip test are bridged by a straight line between their neighbours.
    for (int32_t k = 0; k <= d; k += n) {
        const double t = double(k) / double(d);
        const double x = p0.x + t * (p1.x - p0.x);
        const double y = p0.y + double(bendCurve(float(t), bend)) * (p1.y - p0.y);
        if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom)
            lineTo(float(x), float(y));
    }
    // When the steps do not land on the right point, it is added here: 10 % 4 leaves 2, while a
    // width of 8 already ended on it.
    if (d % n != 0)
        lineToPoint(p1);
}

void CGraphicsPath::closePath()
{
    if (nvg)
        nvg::nvgClosePath(nvg);
    else if (renderer)
        renderer->closePolygon();
}

void CGraphicsPath::drawPath(int32_t style, bool close, bool evenOdd)
{
    if (nvg) {
        if (close)
            nvg::nvgClosePath(nvg);
        // The fill rule and the alpha set on this path play no part on this branch.
        if (auto* gl = dynamic_cast<CDrawContext_GL*>(context))
            gl->drawCurrentPath(style);
        return;
    }
    if (!renderer)
        return;
    if (close)
        renderer->closePolygon();
    // The renderer belongs to the context and outlives this path, so its fill rule and master
    // alpha are put back after the draw.
    const bool previousRule = renderer->getFillEvenOdd();
    renderer->setFillEvenOdd(evenOdd);
    const double previousAlpha = renderer->getMasterAlpha();
    renderer->setMasterAlpha(alpha / 255.0);
    renderer->drawPath(style == 1 ? CAggRenderer::kFillOnly
                       : style == 0 ? CAggRenderer::kStrokeOnly
                                    : CAggRenderer::kFillAndStroke);
    renderer->setMasterAlpha(previousAlpha);
    renderer->setFillEvenOdd(previousRule);
}

}  // namespace Merra
