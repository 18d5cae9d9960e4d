/*
 * Turns drawing calls into nanovg paths, fills and strokes. Colours, line width, font and paint
 * are stored here as well as handed to nanovg, so beginFrame can put them back after a new frame
 * has reset nanovg. Gradients and bitmaps do not paint by themselves: they store a paint that the
 * next filled shape uses, until setFillColor drops it. Images and fonts made in nanovg are
 * recorded per context under textureLock, and a shared list of live contexts lets forgetBitmap and
 * forgetFont reach those records. attachNVGContext must come first, since drawing calls do nothing
 * while nvg_ is null.
 */
#include "lib/Merra_CDrawContext_GL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_ContextFont.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32_OpenGL.h"
#include "lib/Merra_CGraphicsPath.h"

namespace Merra {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

nvg::NVGcolor toNvg(const CColor& c)
{
    // Channels run from 0 to 255 and nanovg wants 0 to 1, so 128 becomes about 0.502. The divisor
    // is a double, which keeps the division from being done in integers.
    return nvg::nvgRGBAf(float(c.red / 255.0), float(c.green / 255.0), float(c.blue / 255.0), float(c.alpha / 255.0));
}

// Every context alive, so that a bitmap's or a font's end reaches each context that holds it.
struct LiveContexts {
    std::mutex mutex;
    // Plain pointers, not owned: the constructor adds a context and the destructor takes it out,
    // both under the mutex.
    std::vector<CDrawContext_GL*> contexts;
};

LiveContexts& liveContexts()
{
    // Never destroyed: bitmaps torn down at exit may still ask.
    static LiveContexts* instance = new LiveContexts;
    return *instance;
}

}  // namespace

// Stops the program in every build, naming the check as written in the source.
#define QV_REQUIRE_NVG(condition, text)                                                                 \
    do {                                                                                                \
        if (!(condition)) {                                                                             \
            std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", text,                      \
                         "lib/Merra_CDrawContext_GL.cpp", __LINE__);                                    \
            std::abort();                                                                               \
        }                                                                                               \
    } while (0)

CDrawContext_GL::CDrawContext_GL(CFrame* frame_, void* systemContext_, void* window_)
    : CStatefulDrawContext(frame_, systemContext_, window_,
                           {.frameColor = kColorWhite,
                            .fillColor = kColorWhite,
                            .fontColor = kColorWhite,
                            .lineWidth = 0.0,
                            .lineStyle = 1,
                            .drawMode = kNormalDrawMode})
{
    // The lock has to exist before the context is listed, because from then on forgetBitmap or
    // forgetFont may call in and take it.
    Core::Threads::create_lock(textureLock);
    LiveContexts& live = liveContexts();
    std::lock_guard<std::mutex> guard(live.mutex);
    live.contexts.push_back(this);
}

CDrawContext_GL::~CDrawContext_GL()
{
    {
        // Leaving the list comes first. Taking the mutex waits for a forgetBitmap or forgetFont in
        // progress, and later ones no longer find this context, so the cache can be emptied below
        // without textureLock.
        LiveContexts& live = liveContexts();
        std::lock_guard<std::mutex> guard(live.mutex);
        live.contexts.erase(std::remove(live.contexts.begin(), live.contexts.end(), this), live.contexts.end());
    }
    if (nvg_)
        for (const auto& [key, image] : textures)
            nvg::nvgDeleteImage(nvg_, image);
    textures.clear();
    Core::Threads::destroy_lock(textureLock);
    std::printf("CDRawContext_GL released\n");
    std::fflush(stdout);
}

void CDrawContext_GL::attachNVGContext(nvg::NVGcontext* context)
{
    // Bound before the setters below run, because each of them passes its value to nanovg only
    // when nvg_ is set.
    nvg_ = context;
    QV_REQUIRE_NVG(nvg_ != nullptr, "m_nvg != nullptr");
    {
        // Fonts made in an earlier nanovg context are not this one's to delete.
        Core::Threads::ScopedLock guard(&textureLock);
        fontsMade.clear();
    }
    nvg::nvgLineJoin(nvg_, nvg::NVG_ROUND);
    // Round ends too, as the software context draws them: corners drawn as two lines close.
    nvg::nvgLineCap(nvg_, nvg::NVG_ROUND);
    clipRect = frame ? frame->getViewSize() : CRect(0, 0, 1, 1);
    frameColor = fillColor = fontColor = CColor(0, 0, 0, 0);
    offset = CPoint(0, 0);
    // On another kind of platform frame, or with no frame, the cast gives null and the surface
    // keeps its size, 1 by 1 at first, until setSurfaceSize is called.
    if (auto* window = dynamic_cast<CFrameWin32_OpenGL*>(frame ? frame->getPlatformFrame() : nullptr)) {
        CRect size;
        window->getSize(size);
        // The conversion cuts off the fraction, so the 0.02 saves a pixel from rounding error: a
        // width of 799.99 becomes 800.01 and then 800, not 799.
        surfaceWidth = int32_t(size.right + 0.02 - size.left);
        surfaceHeight = int32_t(0.02 + size.bottom - size.top);
    }
    paintSet = false;
    paint = nvg::NVGpaint{};
    // From here the defaults go through the setters, so the stored state and nanovg's agree.
    // Whatever was set before binding is replaced.
    setFrameColor(kColorWhite);
    lineStyle = 0;
    setLineWidth(1.0);
    setFillColor(kColorBlack);
    // Only stored: nanovg gets the font colour when text is drawn.
    fontColor = kColorWhite;
    setFont(&standardFont, 100.0, 0);
    setDrawMode(0);
    setGlobalAlpha(1.0f);
}

void CDrawContext_GL::beginFrame()
{
    if (!nvg_)
        return;
    nvg::nvgLineJoin(nvg_, nvg::NVG_ROUND);
    nvg::nvgLineCap(nvg_, nvg::NVG_ROUND);
    nvg::nvgStrokeWidth(nvg_, float(lineWidth));
    nvg::nvgStrokeColor(nvg_, toNvg(frameColor));
    // The colour goes before the paint because nvgFillColor replaces nanovg's whole fill, so in
    // the other order a stored gradient or bitmap pattern would be lost.
    nvg::nvgFillColor(nvg_, toNvg(fillColor));
    if (paintSet)
        nvg::nvgFillPaint(nvg_, paint);
    // The font is null after removeFont has taken away the standard font itself, and applyFont
    // reads it without a check.
    if (font)
        applyFont();
    nvg::nvgAdditive(nvg_, drawMode == kAdditiveDrawMode ? 1 : 0);
    nvg::nvgGlobalAlpha(nvg_, globalAlpha);
}

void CDrawContext_GL::setSurfaceSize(int32_t width, int32_t height)
{
    surfaceWidth = width;
    surfaceHeight = height;
}

// By style: the paint, when set, is the fill; 0 strokes, 1 fills, 2 and 3 fill and stroke.
void CDrawContext_GL::byStyle(CDrawStyle style)
{
    // Handed over again for each shape, since drawString and clear give nanovg a fill colour of
    // their own while the stored paint stays in force.
    if (paintSet)
        nvg::nvgFillPaint(nvg_, paint);
    switch (style) {
    case kDrawStroked:
        nvg::nvgStroke(nvg_);
        break;
    case kDrawFilled:
        nvg::nvgFill(nvg_);
        break;
    case kDrawFilledAndStroked:
    case kDrawAsBefore:
        nvg::nvgFill(nvg_);
        nvg::nvgStroke(nvg_);
        break;
    default:
        break;
    }
}

void CDrawContext_GL::drawCurrentPath(CDrawStyle style)
{
    if (nvg_)
        byStyle(style);
}

void CDrawContext_GL::setGlobalAlpha(float alpha)
{
    globalAlpha = alpha;
    if (nvg_)
        nvg::nvgGlobalAlpha(nvg_, alpha);
}

int32_t CDrawContext_GL::getGlobalAlphaByte()
{
    // The fraction is cut off, not rounded: 0.5 gives 127.5 and returns 127.
    return int32_t(int64_t(255.0f * globalAlpha) & 0xFF);
}

void CDrawContext_GL::drawLine(double x1, double y1, double x2, double y2)
{
    if (!nvg_)
        return;
    nvg::nvgBeginPath(nvg_);
    nvg::nvgStrokeWidth(nvg_, float(lineWidth));
    // Set again for each line because drawString leaves nanovg's stroke at the font colour.
    nvg::nvgStrokeColor(nvg_, toNvg(frameColor));
    nvg::nvgMoveTo(nvg_, float(x1 + offset.x), float(y1 + offset.y));
    nvg::nvgLineTo(nvg_, float(x2 + offset.x), float(y2 + offset.y));
    nvg::nvgStroke(nvg_);
}

void CDrawContext_GL::moveTo(const CPoint& point)
{
    // The pen is kept with the offset already added, so a change of offset before lineTo does not
    // shift where the line starts. It is stored even without a nanovg context.
    pen = CPoint(point.x + offset.x, point.y + offset.y);
}

void CDrawContext_GL::lineTo(const CPoint& point)
{
    if (!nvg_)
        return;
    // The old pen is copied before it moves to the new end, so that the next lineTo carries on
    // from there. Each segment is a path of its own, joined to the last only by its round ends.
    const CPoint from = pen;
    pen = CPoint(point.x + offset.x, point.y + offset.y);
    nvg::nvgBeginPath(nvg_);
    nvg::nvgStrokeWidth(nvg_, float(lineWidth));
    nvg::nvgStrokeColor(nvg_, toNvg(frameColor));
    nvg::nvgMoveTo(nvg_, float(from.x), float(from.y));
    nvg::nvgLineTo(nvg_, float(pen.x), float(pen.y));
    nvg::nvgStroke(nvg_);
}

void CDrawContext_GL::tracePoints(const CPoint* points, int32_t count)
{
    nvg::nvgBeginPath(nvg_);
    nvg::nvgMoveTo(nvg_, float(points[0].x + offset.x), float(points[0].y + offset.y));
    // Starts at point 0 again, so the path opens with a segment of no length. The callers have
    // checked that there is at least one point.
    for (int32_t k = 0; k < count; ++k)
        nvg::nvgLineTo(nvg_, float(points[k].x + offset.x), float(points[k].y + offset.y));
}

void CDrawContext_GL::drawPolyline(const CPoint* points, const int32_t& count)
{
    if (!nvg_ || !points || count <= 0)
        return;
    tracePoints(points, count);
    nvg::nvgStroke(nvg_);
}

void CDrawContext_GL::drawPolygon(const CPoint* points, const int32_t& count, CDrawStyle style, bool close,
                                  bool /*transform*/)
{
    if (!nvg_ || !points || count <= 0)
        return;
    tracePoints(points, count);
    if (close)
        nvg::nvgClosePath(nvg_);
    byStyle(style);
}

void CDrawContext_GL::drawRect(const CRect& rect, CDrawStyle style)
{
    if (!nvg_)
        return;
    nvg::nvgBeginPath(nvg_);
    // The smaller edge and the absolute size let a rectangle with swapped edges draw the same:
    // left 50 and right 10 give x 10 and width 40.
    nvg::nvgRect(nvg_, float(std::min(rect.left, rect.right) + offset.x),
                 float(std::min(rect.top, rect.bottom) + offset.y), float(std::abs(rect.getWidth())),
                 float(std::abs(rect.getHeight())));
    byStyle(style);
}

void CDrawContext_GL::drawRoundRectCorners(const CRect& rect, float radius1, float radius2, float radius3,
                                           float radius4, CDrawStyle style)
{
    if (!nvg_)
        return;
    nvg::nvgBeginPath(nvg_);
    // nanovg takes the radii in the order top left, top right, bottom right, bottom left.
    nvg::nvgRoundedRectVarying(nvg_, float(std::min(rect.left, rect.right) + offset.x),
                               float(std::min(rect.top, rect.bottom) + offset.y), float(std::abs(rect.getWidth())),
                               float(std::abs(rect.getHeight())), radius1, radius2, radius3, radius4);
    byStyle(style);
}

void CDrawContext_GL::drawRoundRect(const CRect& rect, float radius, CDrawStyle style)
{
    if (!nvg_)
        return;
    nvg::nvgBeginPath(nvg_);
    nvg::nvgRoundedRect(nvg_, float(std::min(rect.left, rect.right) + offset.x),
                        float(std::min(rect.top, rect.bottom) + offset.y), float(std::abs(rect.getWidth())),
                        float(std::abs(rect.getHeight())), radius);
    byStyle(style);
}

void CDrawContext_GL::drawArc(const CRect& rect, float startAngle, float sweepAngle, CDrawStyle style)
{
    if (!nvg_)
        return;
    nvg::nvgBeginPath(nvg_);
    // Angles come in degrees and nanovg wants radians, with an end angle in place of a sweep:
    // start 90 and sweep 45 run from about 1.571 to 2.356. Only the width sets the radius; the
    // height just places the centre.
    nvg::nvgArc(nvg_, float((rect.left + rect.right) * 0.5 + offset.x), float((rect.top + rect.bottom) * 0.5 + offset.y),
                float(rect.getWidth() * 0.5), float(startAngle * kDegreesToRadians),
                float((startAngle + sweepAngle) * kDegreesToRadians), nvg::NVG_CW);
    byStyle(style);
}

void CDrawContext_GL::drawEllipse(const CRect& rect, CDrawStyle style)
{
    if (!nvg_)
        return;
    nvg::nvgBeginPath(nvg_);
    nvg::nvgEllipse(nvg_, float((rect.left + rect.right) * 0.5 + offset.x),
                    float((rect.top + rect.bottom) * 0.5 + offset.y), float(rect.getWidth() * 0.5),
                    float(rect.getHeight() * 0.5));
    byStyle(style);
}

void CDrawContext_GL::drawPointXY(double x, double y, const CColor& colour)
{
    if (!nvg_)
        return;
    // Goes through the setter so that a stored paint is dropped, as byStyle would otherwise fill
    // the point with it. The point's colour stays the fill colour afterwards.
    setFillColor(colour);
    // A square one unit wide, centred on the point: x 10 covers 9.5 to 10.5.
    drawRect(CRect(x - 0.5, y - 0.5, x + 0.5, y + 0.5), kDrawFilled);
}

void CDrawContext_GL::drawPolygonInRect(const double* pairs, int32_t count, bool close, const CRect& rect,
                                        CDrawStyle style, bool evenOdd)
{
    if (!nvg_ || !pairs || count <= 0)
        return;
    const float left = float(rect.left), top = float(rect.top);
    const float width = float(rect.getWidth()), height = float(rect.getHeight());
    CGraphicsPath path(this, true);
    for (int32_t k = 0; k < count; ++k) {
        // The pairs are fractions of the rectangle, x then y, so the array must hold twice count
        // values. In a rectangle at left 10, top 20, 200 wide and 50 high, the pair 0.5, 1.0 lands
        // on 110, 70.
        const float x = left + float(pairs[2 * k]) * width, y = top + float(pairs[2 * k + 1]) * height;
        if (k == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    path.drawPath(style, close, evenOdd);
    // Empties nanovg's current path, so that a later drawCurrentPath does not paint this polygon
    // again.
    nvg::nvgBeginPath(nvg_);
}

void CDrawContext_GL::setLineWidth(double width)
{
    lineWidth = float(width);
    if (nvg_)
        nvg::nvgStrokeWidth(nvg_, float(lineWidth));
}

void CDrawContext_GL::clear(const CColor& colour)
{
    if (!nvg_)
        return;
    // Saving and restoring keeps the clear colour out of nanovg's fill state, so the next shape
    // still has the colour or paint set before. The stored fillColor is not touched either.
    nvg::nvgSave(nvg_);
    nvg::nvgBeginPath(nvg_);
    nvg::nvgRect(nvg_, 0.0f, 0.0f, float(surfaceWidth), float(surfaceHeight));
    nvg::nvgFillColor(nvg_, toNvg(colour));
    nvg::nvgFill(nvg_);
    nvg::nvgClosePath(nvg_);
    nvg::nvgRestore(nvg_);
}

void CDrawContext_GL::clearTransparent()
{
    // Paints black at alpha 255, which is opaque.
    clear(CColor(0, 0, 0, 255));
}

void CDrawContext_GL::setDrawMode(CDrawMode mode)
{
    drawMode = mode;
    // Only the additive mode makes a difference here; other modes turn additive drawing off.
    if (nvg_)
        nvg::nvgAdditive(nvg_, mode == kAdditiveDrawMode ? 1 : 0);
}

void CDrawContext_GL::setClipRect(const CRect& clip)
{
    // Kept with the offset added, in the same coordinates the scissor gets, so a later change of
    // offset does not move the clip.
    clipRect = CRect(clip.left + offset.x, clip.top + offset.y, clip.right + offset.x, clip.bottom + offset.y);
    if (nvg_)
        nvg::nvgScissor(nvg_, float(clipRect.left), float(clipRect.top), float(clipRect.getWidth()),
                        float(clipRect.getHeight()));
}

void CDrawContext_GL::resetClipRect()
{
    clipRect = frame ? frame->getViewSize() : CRect(0, 0, surfaceWidth, surfaceHeight);
    if (nvg_)
        nvg::nvgResetScissor(nvg_);
}

void CDrawContext_GL::setFillColor(const CColor& colour)
{
    fillColor = colour;
    // The last call wins between a plain colour and a paint: a gradient set earlier is dropped
    // here, and one set later takes over from this colour.
    paintSet = false;
    if (nvg_)
        nvg::nvgFillColor(nvg_, toNvg(colour));
}

void CDrawContext_GL::setFrameColor(const CColor& colour)
{
    frameColor = colour;
    if (nvg_)
        nvg::nvgStrokeColor(nvg_, toNvg(colour));
}

void CDrawContext_GL::setFont(CFontDesc* newFont, const double& size, const int32_t& style, int32_t /*extra*/)
{
    font = takeContextFont(newFont, size, style, fontSize);
    if (nvg_)
        applyFont();
}

void CDrawContext_GL::applyFont()
{
    const char* name = font->getName();
    if (!name)
        return;
    // nanovg finds faces by name, so a description whose name is already known reuses that face,
    // and only the one whose bytes made the face gets an entry in fontsMade.
    if (nvg::nvgFindFont(nvg_, name) == -1) {
        const uint8_t* data = nullptr;
        uint32_t byteCount = 0;
        font->getFontData(data, byteCount);
        // The description owns the bytes and nanovg must not free them: forgetFont removes the
        // face before they go.
        const int made = data ? nvg::nvgCreateFontMem(nvg_, name, const_cast<uint8_t*>(data), int(byteCount), 0) : -1;
        // Loading fails with -1, as does a description without bytes. Nothing is recorded then.
        if (made >= 0) {
            Core::Threads::ScopedLock guard(&textureLock);
            fontsMade.emplace_back(font, made);
        }
    }
    nvg::nvgFontFace(nvg_, name);
    nvg::nvgFontSize(nvg_, float(fontSize * CFontDesc::kTextHeightPerSize));
}

void CDrawContext_GL::removeFont(const CFontDesc* gone)
{
    Core::Threads::ScopedLock guard(&textureLock);
    // Only the pointer changes here. nanovg takes up the standard font when beginFrame next calls
    // applyFont. When the standard font itself goes, there is nothing to fall back to and the
    // pointer becomes null.
    if (font == gone)
        font = gone == &standardFont ? nullptr : &standardFont;
    for (auto it = fontsMade.begin(); it != fontsMade.end();) {
        if (it->first != gone) {
            ++it;
            continue;
        }
        if (nvg_)
            nvg::nvgDeleteFont(nvg_, it->second);
        it = fontsMade.erase(it);
    }
}

void CDrawContext_GL::forgetFont(const CFontDesc* gone)
{
    LiveContexts& live = liveContexts();
    // The list's mutex is held while removeFont takes each context's textureLock. Code that needs
    // both must keep this order, or two threads could wait for each other.
    std::lock_guard<std::mutex> guard(live.mutex);
    for (CDrawContext_GL* context : live.contexts)
        context->removeFont(gone);
}

float CDrawContext_GL::getStringWidth(const char* text)
{
    if (!nvg_ || !text)
        return 0.0f;
    // With no bounds asked for, nanovg returns just the horizontal advance, at the font, size and
    // blur now set.
    return nvg::nvgTextBounds(nvg_, 0.0f, 0.0f, text, nullptr, nullptr);
}

float CDrawContext_GL::drawString(const char* text, const CRect& rect, bool /*useFontColour*/, CTextAlignment alignment)
{
    if (!text || !nvg_)
        return 0.0f;
    // Remembered because the scissor is narrowed to the text's area while drawing, and put back at
    // the end even when that area is empty and nothing is drawn.
    const CRect previous = getClipRectLocal();
    CRect area = rect;
    area.bound(previous);
    setClipRect(area);
    float result = 0.0f;
    if (!area.isEmpty()) {
        // The anchor comes from the full rectangle, not from the clipped area, so partly hidden
        // text does not shift. A rectangle from 0 to 100 centres its text on 50 even when the clip
        // starts at 40.
        double x = (rect.left + rect.right) * 0.5;
        int align = nvg::NVG_ALIGN_MIDDLE;
        if (alignment == kLeftText) {
            x = rect.left;
            align |= nvg::NVG_ALIGN_LEFT;
        } else if (alignment == kCenterText) {
            align |= nvg::NVG_ALIGN_CENTER;
        } else if (alignment == kRightText) {
            x = rect.right;
            align |= nvg::NVG_ALIGN_RIGHT;
        }
        const double y = rect.top + rect.getHeight() * 0.5;
        nvg::nvgStrokeColor(nvg_, toNvg(fontColor));
        nvg::nvgFillColor(nvg_, toNvg(fontColor));
        nvg::nvgTextAlign(nvg_, align);
        const float anchor = float(x + offset.x);
        const float end = nvg::nvgText(nvg_, anchor, float(y + offset.y), text, nullptr);
        const float advance = nvg::nvgTextBounds(nvg_, 0.0f, 0.0f, text, nullptr, nullptr);
        result = advance + (end - anchor);
    }
    setClipRect(previous);
    return result;
}

float CDrawContext_GL::drawStringRotated(const char* text, const CRect& rect, double angle, CTextAlignment alignment)
{
    if (!text || !nvg_)
        return 0.0f;
    double x = (rect.left + rect.right) * 0.5;
    int align = nvg::NVG_ALIGN_MIDDLE;
    if (alignment == kLeftText) {
        x = rect.left;
        align |= nvg::NVG_ALIGN_LEFT;
    } else if (alignment == kRightText) {
        x = rect.right;
        align |= nvg::NVG_ALIGN_RIGHT;
    } else {
        align |= nvg::NVG_ALIGN_CENTER;
    }
    const double y = (rect.top + rect.bottom) * 0.5;
    // Scissor, rotation, colours and alignment set below last only until the restore. The scissor
    // is lifted, so rotated text may reach outside the clip.
    nvg::nvgSave(nvg_);
    nvg::nvgResetScissor(nvg_);
    // Moving before rotating makes the text turn about its own anchor; the other way round, the
    // anchor would swing about the origin.
    nvg::nvgTranslate(nvg_, float(x + offset.x), float(y + offset.y));
    // The angle goes to nanovg as it is, hence in radians, unlike drawArc's degrees.
    nvg::nvgRotate(nvg_, float(angle));
    nvg::nvgStrokeColor(nvg_, toNvg(fontColor));
    nvg::nvgFillColor(nvg_, toNvg(fontColor));
    nvg::nvgTextAlign(nvg_, align);
    const float end = nvg::nvgText(nvg_, 0.0f, 6.0f, text, nullptr);
    nvg::nvgRestore(nvg_);
    return end;
}

void CDrawContext_GL::setFontBlur(float blur)
{
    if (nvg_)
        nvg::nvgFontBlur(nvg_, blur);
}

void CDrawContext_GL::fillRectLinearGradient(const CRect& rect, const CColor& start, const CColor& end, double)
{
    if (!nvg_)
        return;
    // Nothing is painted yet. The colours run from the top left corner to the bottom right, so
    // along the diagonal, and the offset counts as it is now, not as it is when the shape is
    // filled.
    paint = nvg::nvgLinearGradient(nvg_, float(rect.left + offset.x), float(rect.top + offset.y),
                                   float(rect.right + offset.x), float(rect.bottom + offset.y), toNvg(start), toNvg(end));
    paintSet = true;
}

void CDrawContext_GL::fillRectGradient2(const CRect& rect, float radius, float feather, const CColor& inner,
                                        const CColor& outer)
{
    if (!nvg_)
        return;
    paint = nvg::nvgBoxGradient(nvg_, float(rect.left + offset.x), float(rect.top + offset.y), float(rect.getWidth()),
                                float(rect.getHeight()), radius, feather, toNvg(inner), toNvg(outer));
    paintSet = true;
}

void CDrawContext_GL::fillRadialGradient(const CPoint& centre, float radius, const CColor& inner, const CColor& outer)
{
    if (!nvg_)
        return;
    // The inner radius is 0, so the blend starts at the centre itself and reaches the outer colour
    // at radius.
    paint = nvg::nvgRadialGradient(nvg_, float(centre.x + offset.x), float(centre.y + offset.y), 0.0f, radius,
                                   toNvg(inner), toNvg(outer));
    paintSet = true;
}

void CDrawContext_GL::drawBitmap(const CRect& rect, CBitmap* bitmap, const CPoint& sourceOffset, uint8_t alpha)
{
    paintSet = true;
    if (!nvg_ || !bitmap)
        return;
    const int image = textureOf(bitmap);
    // The cache goes by serial and size, so it cannot tell that pixels were edited in place. The
    // flag has them uploaded into the existing image, and clearing it avoids an upload at every
    // draw.
    if (bitmap->pixelsChanged) {
        nvg::nvgUpdateImage(nvg_, image, static_cast<const unsigned char*>(bitmap->getPixelBuffer()));
        bitmap->pixelsChanged = false;
    }
    const CRect whole = bitmapPaintRect(rect, bitmap->getWidth(), bitmap->getHeight(), sourceOffset);
    // An offset past the bitmap leaves a pattern that shows nothing.
    const float opacity = whole.isEmpty() ? 0.0f : float(alpha) / 255.0f;
    // Stores the bitmap as a pattern placed at the offset; it shows where the next filled shape
    // covers it. An alpha of 128 gives an opacity of about 0.502.
    paint = nvg::nvgImagePattern(nvg_, float(whole.left + offset.x), float(whole.top + offset.y), float(whole.getWidth()),
                                 float(whole.getHeight()), 0.0f, image, opacity);
}

int32_t CDrawContext_GL::setBlendMode(int32_t layer)
{
    // The argument selects a nanovg render layer and has nothing to do with drawMode. Unbound, the
    // result is 0.
    return nvg_ ? nvg::nvgRenderLayer(nvg_, layer) : 0;
}

// Texture cache -------------------------------------------------------------------------------

int CDrawContext_GL::getBitmapTexture(CDrawContext_GL* context, CBitmap* bitmap)
{
    return context && bitmap ? context->textureOf(bitmap) : 0;
}

int CDrawContext_GL::textureOf(CBitmap* bitmap)
{
    if (!nvg_)
        return 0;
    Core::Threads::ScopedLock guard(&textureLock);
    // Width fills the upper 32 bits and height the lower: 256 by 128 gives 256 * 2^32 + 128.
    // Height goes through uint32_t so that it cannot spill into the width's half.
    const uint64_t size = (uint64_t(uint32_t(bitmap->getWidth())) << 32) | uint32_t(bitmap->getHeight());
    const TextureKey key(bitmap->getSerial(), size);
    auto found = textures.find(key);
    if (found != textures.end())
        return found->second;
    // Reached for a new bitmap or a new size. After a resize the image of the old size stays
    // cached until removeBitmap is called for that serial.
    const int image = nvg::nvgCreateImageRGBA(
        nvg_, int(bitmap->getWidth()), int(bitmap->getHeight()),
        bitmap->getTextureFlags() | nvg::NVG_IMAGE_GENERATE_MIPMAPS | nvg::NVG_IMAGE_PREMULTIPLIED,
        static_cast<const unsigned char*>(bitmap->getPixelBuffer()));
    textures.emplace(key, image);
    return image;
}

void CDrawContext_GL::removeBitmap(uint64_t serial)
{
    Core::Threads::ScopedLock guard(&textureLock);
    // The map sorts by serial and then by size, so a bitmap's images lie side by side. Starting at
    // size 0 finds the first of them, and the loop ends at the next serial.
    for (auto it = textures.lower_bound(TextureKey(serial, 0)); it != textures.end() && it->first.first == serial;) {
        if (nvg_)
            nvg::nvgDeleteImage(nvg_, it->second);
        it = textures.erase(it);
    }
}

void CDrawContext_GL::forgetBitmap(uint64_t serial)
{
    LiveContexts& live = liveContexts();
    // Same lock order as forgetFont: first the list, then each context's textureLock inside
    // removeBitmap.
    std::lock_guard<std::mutex> guard(live.mutex);
    for (CDrawContext_GL* context : live.contexts)
        context->removeBitmap(serial);
}

size_t CDrawContext_GL::getTextureCount()
{
    Core::Threads::ScopedLock guard(&textureLock);
    return textures.size();
}

}  // namespace Merra
