/*
 * Turns the drawing interface's calls into work for a CAggRenderer that writes into a pixel
 * buffer. A typical call checks that there is a renderer, moves its coordinates from local to
 * device space by adding the offset, settles fill and outline through applyStyle, and hands the
 * shape over. Colours, line width, font and clip are held in the context and passed on to the
 * renderer, so the two have to be changed together. Gradients and bitmaps are set up as the
 * renderer's fill paint, and later shapes show them. Renderer and buffer are either lent or owned,
 * and ownsRenderer decides who frees them.
 */
#include "lib/Merra_CDrawContext_AGG.h"

#include <algorithm>
#include <cmath>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_ContextFont.h"
#include "lib/Merra_CWin32Bitmap.h"

namespace Merra {

namespace {

// The renderer takes arc angles in radians while callers pass degrees: 90 becomes about 1.5708.
constexpr double kDegreesToRadians = 0.017453292519943295;

// Both constructors hand these values to the base class. The draw mode of 0 counts as normal
// drawing, since only kAdditiveDrawMode selects adding.
CDrawStartState startState()
{
    return {.frameColor = kColorWhite,
            .fillColor = kColorBlack,
            .fontColor = kColorWhite,
            .lineWidth = 1.0,
            .lineStyle = 0,
            .drawMode = 0};
}

}  // namespace

CDrawContext_AGG::CDrawContext_AGG(CFrame* frame_, void* systemContext_, void* window_)
    : CStatefulDrawContext(frame_, systemContext_, window_, startState())
{
    clipRect = frame ? frame->getViewSize() : CRect(0, 0, 1, 1);
    // All three are needed to borrow; if one is missing the context makes its own target.
    // ownsRenderer stays false here, which keeps the destructor away from the frame's objects.
    if (frame && frame->getSoftwareRenderer() && frame->getBackBuffer()) {
        // The frame's software paint: its renderer draws into its back buffer; both stay the
        // frame's.
        renderer = frame->getSoftwareRenderer();
        osBitmap = frame->getBackBuffer();
    } else {
        auto* bitmap = new CWin32Bitmap;
        // The inner max keeps a negative width from being converted to unsigned, and the outer one
        // gives at least one pixel: a width of -5 or 0.4 becomes 1.
        const uint32_t width = std::max(1u, uint32_t(std::max(0.0, clipRect.getWidth())));
        const uint32_t height = std::max(1u, uint32_t(std::max(0.0, clipRect.getHeight())));
        // If the block cannot be created the renderer stays null, and the null checks in the
        // drawing methods turn later calls into no-ops.
        if (bitmap->create(width, height)) {
            renderer = new CAggRenderer;
            // Row 0 is the last row in memory, as GDI reads the bottom-up block.
            renderer->attach(static_cast<uint8_t*>(bitmap->getPixels()), width, height, -bitmap->stride);
            osBitmap = bitmap;
            ownsRenderer = true;
        } else {
            delete bitmap;
        }
    }
    // Brings the renderer in line with the start state held by the context, whether it is new or
    // lent by the frame.
    if (renderer) {
        renderer->setLineColor(frameColor);
        renderer->setLineWidth(lineWidth);
        renderer->setFillColor(fillColor);
    }
    setFont(&standardFont, 0.0, 0);
    if (renderer)
        renderer->setBlendMode(CAggRenderer::kBlendAlpha);
}

// Making a target and opening the font's face in it only for the bitmap to replace both made
// every bitmap cost a copy of the font.
CDrawContext_AGG::CDrawContext_AGG(BitmapTarget)
    : CStatefulDrawContext(nullptr, nullptr, nullptr, startState())
{
    clipRect = CRect(0, 0, 1, 1);
    // setFont would return at once because there is no renderer yet, so the font is chosen
    // directly. This gives the context a font and size before setRenderer is called.
    chooseFont(&standardFont, 0.0, 0, -1);
}

CDrawContext_AGG::~CDrawContext_AGG()
{
    // One flag covers both objects, as they are made together. The bitmap's block is released
    // before the bitmap itself is deleted.
    if (ownsRenderer) {
        if (osBitmap)
            osBitmap->release();
        delete osBitmap;
        delete renderer;
    }
}

// Dropping an owned target also clears osBitmap, so setOSBitmap has to come after this call, not
// before it. The new renderer is not given the context's clip, line width or font here; each
// reaches it when its setter is next called.
void CDrawContext_AGG::setRenderer(CAggRenderer* newRenderer)
{
    if (ownsRenderer) {
        if (osBitmap)
            osBitmap->release();
        delete osBitmap;
        delete renderer;
        osBitmap = nullptr;
        ownsRenderer = false;
    }
    renderer = newRenderer;
}

// Local to device coordinates: with an offset of (10, 5), a rectangle from (0, 0) to (20, 20)
// becomes (10, 5) to (30, 25).
CRect CDrawContext_AGG::device(const CRect& rect) const
{
    return CRect(rect.left + offset.x, rect.top + offset.y, rect.right + offset.x, rect.bottom + offset.y);
}

// Must follow each change of clipRect, or the renderer goes on cutting at the old one. clipRect is
// already in device coordinates, so no offset is added.
void CDrawContext_AGG::clipRenderer()
{
    if (renderer)
        renderer->clipRect(clipRect);
}

// Uses the renderer without a check, so callers test it first in the same condition. A style
// outside 0 to 3 returns false and leaves the renderer as it was.
bool CDrawContext_AGG::applyStyle(CDrawStyle style)
{
    if (style < kDrawStroked || style > kDrawAsBefore)
        return false;
    if (style == kDrawAsBefore)
        return true;
    if (style == kDrawStroked) {
        renderer->noFill();
    } else if (renderer->hasFillPaint()) {
        // A paint stays the fill until the fill colour is set again.
        renderer->fillOn();
    } else {
        renderer->setFillColor(fillColor);
    }
    // Filled shapes switch the outline off in the renderer, and it stays off until a line colour
    // is set again. That is why lines go through strokeLines first.
    if (style == kDrawFilled)
        renderer->noLine();
    else
        renderer->setLineColor(frameColor);
    return true;
}

void CDrawContext_AGG::setGlobalAlpha(float alpha)
{
    if (renderer)
        renderer->setMasterAlpha(alpha);
}

// Divides in double precision, where the base class version would pass the value through a float.
void CDrawContext_AGG::setGlobalAlphaByte(uint8_t alpha)
{
    if (renderer)
        renderer->setMasterAlpha(double(alpha) / 255.0);
}

float CDrawContext_AGG::getGlobalAlpha()
{
    return renderer ? float(renderer->getMasterAlpha()) : 0.0f;
}

int32_t CDrawContext_AGG::getGlobalAlphaByte()
{
    // A master alpha of 0.5 gives 127.5, cut to 127. The mask keeps the result within one byte.
    return renderer ? int32_t(int64_t(255.0 * renderer->getMasterAlpha()) & 0xFF) : 0;
}

void CDrawContext_AGG::strokeLines()
{
    // A filled shape before switched the outline off; lines always take the frame colour.
    renderer->setLineColor(frameColor);
}

void CDrawContext_AGG::drawLine(double x1, double y1, double x2, double y2)
{
    if (!renderer)
        return;
    strokeLines();
    renderer->line(x1 + offset.x, y1 + offset.y, x2 + offset.x, y2 + offset.y);
}

void CDrawContext_AGG::moveTo(const CPoint& point)
{
    // The pen is kept in device coordinates, so a change of offset before lineTo moves the line's
    // end but not its start.
    if (renderer)
        pen = CPoint(point.x + offset.x, point.y + offset.y);
}

void CDrawContext_AGG::lineTo(const CPoint& point)
{
    if (!renderer)
        return;
    const CPoint to(point.x + offset.x, point.y + offset.y);
    strokeLines();
    renderer->line(pen.x, pen.y, to.x, to.y);
    // Moves the pen on, so that the next lineTo starts where this line ended.
    pen = to;
}

void CDrawContext_AGG::drawPolyline(const CPoint* points, const int32_t& count)
{
    if (!renderer || !points || count <= 0)
        return;
    strokeLines();
    renderer->resetPath();
    renderer->moveTo(points[0].x + offset.x, points[0].y + offset.y);
    // Starts again at point 0 after the moveTo, so even a single point gives the path a segment,
    // of zero length.
    for (int32_t k = 0; k < count; ++k)
        renderer->lineTo(points[k].x + offset.x, points[k].y + offset.y);
    renderer->drawPath(CAggRenderer::kStrokeOnly);
    renderer->resetPath();
}

void CDrawContext_AGG::drawPolygon(const CPoint* points, const int32_t& count, CDrawStyle style, bool close,
                                   bool transform)
{
    // The renderer test has to stay first, since applyStyle uses it unchecked.
    if (!renderer || !applyStyle(style) || !points || count <= 0)
        return;
    renderer->resetPath();
    for (int32_t k = 0; k < count; ++k) {
        double x = points[k].x + offset.x, y = points[k].y + offset.y;
        // Snapping comes after the offset is added, so a fractional offset cannot move the point
        // off the pixel centre again.
        if (transform)
            CAggRenderer::alignPoint(x, y);
        if (k == 0)
            renderer->moveTo(x, y);
        renderer->lineTo(x, y);
    }
    if (close)
        renderer->closePolygon();
    // kDrawAsBefore also ends up as kFillAndStroke, with the renderer's fill and line left as the
    // previous shape set them.
    renderer->drawPath(style == kDrawFilled    ? CAggRenderer::kFillOnly
                       : style == kDrawStroked ? CAggRenderer::kStrokeOnly
                                               : CAggRenderer::kFillAndStroke);
    renderer->resetPath();
}

void CDrawContext_AGG::drawRect(const CRect& rect, CDrawStyle style)
{
    if (!renderer || !applyStyle(style))
        return;
    const CRect r = device(rect);
    renderer->rectangle(r.left, r.top, r.right, r.bottom);
}

void CDrawContext_AGG::drawRoundRectCorners(const CRect& rect, float radius1, float radius2, float radius3,
                                            float radius4, CDrawStyle style)
{
    if (!renderer || !applyStyle(style))
        return;
    // Unsnapped, as the OpenGL context draws it.
    const CRect r = device(rect);
    renderer->roundedRect(r.left, r.top, r.right, r.bottom, radius1, radius2, radius3, radius4);
}

void CDrawContext_AGG::drawRoundRect(const CRect& rect, float radius, CDrawStyle style)
{
    if (!renderer || !applyStyle(style))
        return;
    const CRect r = device(rect);
    renderer->roundedRect(r.left, r.top, r.right, r.bottom, radius);
}

void CDrawContext_AGG::drawArc(const CRect& rect, float startAngle, float sweepAngle, CDrawStyle style)
{
    if (!renderer || !applyStyle(style))
        return;
    const CRect r = device(rect);
    // The arc belongs to the ellipse that fits the rectangle: left 10 and right 30 give a centre x
    // of 20 and a horizontal radius of 10.
    renderer->arc((r.left + r.right) * 0.5, (r.top + r.bottom) * 0.5, r.getWidth() * 0.5, r.getHeight() * 0.5,
                  startAngle * kDegreesToRadians, sweepAngle * kDegreesToRadians);
}

void CDrawContext_AGG::drawEllipse(const CRect& rect, CDrawStyle style)
{
    if (!renderer || !applyStyle(style))
        return;
    const CRect r = device(rect);
    renderer->ellipse((r.left + r.right) * 0.5, (r.top + r.bottom) * 0.5, r.getWidth() * 0.5, r.getHeight() * 0.5);
}

void CDrawContext_AGG::drawPointXY(double x, double y, const CColor& colour)
{
    // With no offset, the point (5, 8) blends pixel (5, 7). Fractions are cut off by the
    // conversion.
    if (renderer)
        renderer->blendPixel(int32_t(x + offset.x), int32_t(y - 1.0 + offset.y), colour);
}

CColor CDrawContext_AGG::getPointColour(double x, double y)
{
    // Written as a negated test so that NaN coordinates fail it too, before they are converted to
    // integers.
    if (!renderer || !(x >= 0.0 && y >= 0.0 && x < renderer->width() && y < renderer->height()))
        return CColor(0, 0, 0, 0);
    const uint8_t* p = renderer->pixel(int32_t(x), int32_t(y));
    return p ? CColor(p[0], p[1], p[2], p[3]) : CColor(0, 0, 0, 0);
}

void CDrawContext_AGG::fillRectGradientStyle(const CRect& rect, float radiusX, float radiusY, int32_t kind)
{
    if (!renderer)
        return;
    CRect r = device(rect);
    // The blur works on pixels directly, so the clip is applied here by cutting the rectangle.
    // Both are in device coordinates, and nothing is blurred when they do not meet.
    r.bound(clipRect);
    if (r.isEmpty())
        return;
    CAggRenderer::alignPoint(r.left, r.top);
    CAggRenderer::alignPoint(r.right, r.bottom);
    const int32_t x1 = int32_t(r.left), y1 = int32_t(r.top), x2 = int32_t(r.right), y2 = int32_t(r.bottom);
    if (kind == 0) {
        // The stack blur takes whole radii from 0 to 254: 2.5 becomes 3 and 300 becomes 254. The
        // recursive blur below gets the radii unrounded.
        const auto whole = [](float radius) { return uint32_t(std::clamp(std::lround(radius), 0L, 254L)); };
        renderer->stackBlur(x1, y1, x2, y2, whole(radiusX), whole(radiusY));
    } else if (kind == 1) {
        renderer->recursiveBlur(x1, y1, x2, y2, radiusX, radiusY);
    }
}

void CDrawContext_AGG::drawPolygonInRect(const double* pairs, int32_t count, bool close, const CRect& rect,
                                         CDrawStyle style, bool evenOdd)
{
    // count is the number of points, so the array must hold twice as many doubles.
    if (!renderer || !pairs || count <= 0)
        return;
    // The fill and outline follow the style, as for every other shape.
    if (style >= kDrawStroked && style < kDrawAsBefore)
        applyStyle(style);
    // With left 10 and width 20, a pair's x of 0.25 lands at 15.
    const float left = float(rect.left), top = float(rect.top);
    const float width = float(rect.getWidth()), height = float(rect.getHeight());
    renderer->resetPath();
    for (int32_t k = 0; k < count; ++k) {
        // Vertices pass through single precision before the offset is added.
        const float x = float(left + pairs[2 * k] * width), y = float(top + pairs[2 * k + 1] * height);
        if (k == 0)
            renderer->moveTo(x + offset.x, y + offset.y);
        else
            renderer->lineTo(x + offset.x, y + offset.y);
    }
    if (close)
        renderer->closePolygon();
    // The fill rule is renderer state shared with other shapes, so it is put back after drawing;
    // otherwise a later polygon would inherit this one's rule.
    const bool previousRule = renderer->getFillEvenOdd();
    renderer->setFillEvenOdd(evenOdd);
    renderer->drawPath(style == kDrawFilled    ? CAggRenderer::kFillOnly
                       : style == kDrawStroked ? CAggRenderer::kStrokeOnly
                                               : CAggRenderer::kFillAndStroke);
    renderer->setFillEvenOdd(previousRule);
}

void CDrawContext_AGG::setLineStyle(int32_t style)
{
    if (renderer && style != lineStyle)
        lineStyle = style;
}

void CDrawContext_AGG::setLineWidth(double width)
{
    if (!renderer)
        return;
    lineWidth = width;
    renderer->setLineWidth(width);
}

void CDrawContext_AGG::clear(const CColor& colour)
{
    if (renderer)
        renderer->clearAll(colour);
}

void CDrawContext_AGG::clearTransparent()
{
    if (renderer)
        renderer->clearAll(CColor(0, 0, 0, 0));
}

void CDrawContext_AGG::setDrawMode(CDrawMode mode)
{
    if (!renderer)
        return;
    drawMode = mode;
    renderer->setBlendMode(mode == kAdditiveDrawMode ? CAggRenderer::kBlendAdd : CAggRenderer::kBlendAlpha);
}

void CDrawContext_AGG::setClipRect(const CRect& clip)
{
    if (!renderer)
        return;
    // Replaces the clip without intersecting it with the old one; a caller that wants to stay
    // inside the current clip, such as drawString, cuts its rectangle first. Because the result is
    // stored in device space, later offset changes do not move it.
    clipRect = device(clip);
    clipRenderer();
}

CRect CDrawContext_AGG::getClipRectLocal()
{
    return renderer ? CStatefulDrawContext::getClipRectLocal() : CRect();
}

void CDrawContext_AGG::resetClipRect()
{
    if (!renderer)
        return;
    // The view rectangle is used as it is, with no offset added.
    clipRect = frame ? frame->getViewSize() : CRect(0, 0, renderer->width(), renderer->height());
    clipRenderer();
}

void CDrawContext_AGG::setFillColor(const CColor& colour)
{
    if (!renderer)
        return;
    fillColor = colour;
    renderer->setFillColor(colour);
}

void CDrawContext_AGG::setFrameColor(const CColor& colour)
{
    if (!renderer)
        return;
    frameColor = colour;
    renderer->setLineColor(colour);
}

// takeContextFont also writes the resulting size into fontSize. An extra of -1 takes the rendering
// style from the font description, and other values go through fontStyleFromKind. It needs no
// renderer, which lets the bitmap constructor use it.
void CDrawContext_AGG::chooseFont(CFontDesc* newFont, double size, int32_t style, int32_t extra)
{
    font = takeContextFont(newFont, size, style, fontSize);
    fontRendering = extra == -1 ? font->renderingStyle : fontStyleFromKind(extra);
}

void CDrawContext_AGG::setFont(CFontDesc* newFont, const double& size, const int32_t& style, int32_t extra)
{
    if (!renderer)
        return;
    chooseFont(newFont, size, style, extra);
    const int32_t rendering = fontRendering;
    // Stays null when the font has nothing to offer, which is what the test below relies on. The
    // context's own font and size have changed by then in either case.
    const uint8_t* data = nullptr;
    uint32_t byteCount = 0;
    font->getFontData(data, byteCount);
    // Without data for the face the previous renderer font stays.
    if (data)
        renderer->font(font->getName(), data, byteCount, fontSize * CFontDesc::kTextHeightPerSize, rendering);
}

float CDrawContext_AGG::getStringWidth(const char* text)
{
    return renderer && text ? float(renderer->textWidth(text)) : 0.0f;
}

float CDrawContext_AGG::drawString(const char* text, const CRect& rect, bool useFontColour, CTextAlignment alignment)
{
    if (!text || !renderer)
        return 0.0f;
    // Kept in local coordinates because setClipRect adds the offset again when it is restored at
    // the end. The offset must therefore stay the same in between.
    const CRect previous = getClipRectLocal();
    CRect area = rect;
    area.bound(previous);
    setClipRect(area);
    float width = 0.0f;
    // Text that is clipped away entirely is neither drawn nor measured, and the result is 0.
    if (!area.isEmpty()) {
        CAggRenderer::PaintState paint;
        // The paint is saved and restored under the same flag, so a gradient or bitmap fill set by
        // the caller survives text drawn in the font colour.
        if (useFontColour) {
            renderer->savePaint(paint);
            renderer->setFillColor(fontColor);
            renderer->setLineColor(fontColor);
        }
        // The anchor comes from the full rectangle, not the clipped area, so clipping hides part
        // of the text without shifting it: a rectangle from 0 to 100 cut to 0 to 40 still centres
        // its text at 50.
        double x = (rect.left + rect.right) * 0.5;
        CAggRenderer::TextAlignment horizontal = CAggRenderer::kAlignCenter;
        if (alignment == kLeftText) {
            x = rect.left;
            horizontal = CAggRenderer::kAlignLeft;
        } else if (alignment == kRightText) {
            x = rect.right - 1.0;
            horizontal = CAggRenderer::kAlignRight;
        }
        const double y = rect.top + rect.getHeight() * 0.5;
        if (fontBlur > 0.0f) {
            // The blurred path blends one flat colour pixel by pixel. Without the font colour it
            // takes fillColor, even while a gradient or bitmap paint is set.
            drawBlurredString(text, device(area), x + offset.x, y + offset.y, horizontal,
                              useFontColour ? fontColor : fillColor);
            width = float(renderer->textWidth(text));
        } else {
            renderer->textAlignment(horizontal, CAggRenderer::kAlignCenter);
            renderer->textHints(CAggRenderer::kHintingOff);
            width = float(renderer->text(x + offset.x, y + offset.y, text));
        }
        if (useFontColour)
            renderer->restorePaint(paint);
    }
    // Runs for an empty area too, since the clip was already replaced above.
    setClipRect(previous);
    return width;
}

// Draws the text into a separate mask, blurs that, and blends the colour through it onto the
// surface. The box, x and y are in device coordinates, and the caller makes sure that there is a
// renderer.
void CDrawContext_AGG::drawBlurredString(const char* text, const CRect& box, double x, double y,
                                         int32_t horizontal, const CColor& colour)
{
    // The box grows outwards to whole pixels and is then held within the surface: edges at 10.4
    // and 20.2 give columns 10 to 20, a mask 11 wide.
    const int32_t left = std::max(0, int32_t(std::floor(box.left)));
    const int32_t top = std::max(0, int32_t(std::floor(box.top)));
    const int32_t right = std::min(int32_t(renderer->width()), int32_t(std::ceil(box.right)));
    const int32_t bottom = std::min(int32_t(renderer->height()), int32_t(std::ceil(box.bottom)));
    if (right <= left || bottom <= top || !font)
        return;
    const uint8_t* data = nullptr;
    uint32_t byteCount = 0;
    font->getFontData(data, byteCount);
    if (!data)
        return;
    const uint32_t width = uint32_t(right - left), height = uint32_t(bottom - top);
    // Four bytes per pixel, zeroed so that nothing of the previous text remains. This has to
    // happen before attach, because assign may move the memory.
    blurPixels.assign(size_t(width) * height * 4, 0);
    if (!blurRenderer)
        blurRenderer = std::make_unique<CAggRenderer>();
    CAggRenderer& mask = *blurRenderer;
    // The positive stride puts row 0 first in memory, which the index in the loop below depends
    // on.
    mask.attach(blurPixels.data(), width, height, int32_t(width * 4));
    // Uses the same height formula as setFont, so blurred and sharp text have the same size.
    // Nothing is drawn if the face cannot be set.
    if (!mask.font(font->getName(), data, byteCount, fontSize * CFontDesc::kTextHeightPerSize, fontRendering))
        return;
    // Opaque white makes the mask's alpha byte the text's coverage; the real colour comes in only
    // when blending.
    mask.setFillColor(CColor(255, 255, 255, 255));
    mask.textAlignment(CAggRenderer::TextAlignment(horizontal), CAggRenderer::kAlignCenter);
    mask.textHints(CAggRenderer::kHintingOff);
    // Moves the anchor into the mask's own coordinates: x 150 with left 100 is drawn at 50.
    mask.text(x - left, y - top, text);
    // Any blur above 0 gets a radius of at least 1, so 0.3 still softens the text.
    const auto radius = uint32_t(std::clamp(std::lround(fontBlur), 1L, 254L));
    // The corners are inclusive, hence the last column and row rather than the width and height.
    mask.stackBlur(0, 0, int32_t(width) - 1, int32_t(height) - 1, radius, radius);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            const uint8_t coverage = blurPixels[(size_t(row) * width + column) * 4 + 3];
            if (!coverage)
                continue;
            CColor ink = colour;
            // Scales the colour's own alpha by the coverage: 200 at coverage 128 gives 100. The
            // product is formed in 32 bits, as it does not fit in a byte.
            ink.alpha = uint8_t(uint32_t(colour.alpha) * coverage / 255);
            renderer->blendPixel(left + int32_t(column), top + int32_t(row), ink);
        }
    }
}

// Puts no pixels on the surface itself: it makes the bitmap the fill paint, which appears once a
// shape is filled. The bitmap's pixels must stay valid until then.
void CDrawContext_AGG::drawBitmap(const CRect& rect, CBitmap* bitmap, const CPoint& sourceOffset, uint8_t alpha)
{
    if (!renderer || !bitmap)
        return;
    CAggRenderer::Image image;
    IOSBitmap* pixels = bitmap->getOSBitmap();
    if (pixels && pixels->getPixels()) {
        image.pixels = static_cast<const uint8_t*>(pixels->getPixels());
        image.width = int32_t(bitmap->getWidth());
        image.height = int32_t(bitmap->getHeight());
        image.stride = pixels->stride;
    }
    const CRect whole = device(bitmapPaintRect(rect, bitmap->getWidth(), bitmap->getHeight(), sourceOffset));
    // An empty image is still passed on below rather than returning early, so this call does not
    // simply leave the previous paint in place.
    if (whole.isEmpty())
        image = CAggRenderer::Image();
    // The scale is device size over bitmap size: a 100 pixel wide bitmap laid over 200 gives 2.0.
    // The width and height tests avoid dividing by zero for an empty image.
    renderer->fillImage(image, whole.left, whole.top, image.width > 0 ? whole.getWidth() / image.width : 0.0,
                        image.height > 0 ? whole.getHeight() / image.height : 0.0, double(alpha) / 255.0);
}

void CDrawContext_AGG::fillRectLinearGradient(const CRect& rect, const CColor& start, const CColor& end,
                                              double spread)
{
    if (!renderer)
        return;
    // The gradient is fixed in device space at this moment, so changing the offset before filling
    // moves the shape but not its colours.
    const CRect r = device(rect);
    renderer->fillLinearGradient(r.left, r.top, r.right, r.bottom, start, end, spread);
}

void CDrawContext_AGG::fillRectLinearGradientVertical(const CRect& rect, const CColor& start, const CColor& middle,
                                                      const CColor& end)
{
    if (!renderer)
        return;
    const CRect r = device(rect);
    // The overload with three colours and no spread; like the one above, it only sets the paint
    // for shapes filled later.
    renderer->fillLinearGradient(r.left, r.top, r.right, r.bottom, start, middle, end);
}

}  // namespace Merra
