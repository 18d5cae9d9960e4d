#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CStatefulDrawContext.h"
#include "platform/gui/vector/NanoVG.h"

namespace Merra {

// The drawing interface on nanovg: the OpenGL window's one context, through which the whole
// view tree paints. Besides the shared operations it has box and radial gradients, bitmap
// patterns, rotated text, glyph blur and render layers, and it caches the nanovg images of the
// bitmaps it draws. Unusable (every operation does nothing) until attachNVGContext. State
// carries over from one paint to the next. Painting thread only.
class CDrawContext_GL : public CStatefulDrawContext {
public:
    CDrawContext_GL(CFrame* frame, void* systemContext, void* window);
    // Deletes the cached images and says so on standard output.
    ~CDrawContext_GL() override;

    // Binds the nanovg context and sets the defaults; a null context stops the program.
    void attachNVGContext(nvg::NVGcontext* context);
    // A new nanovg frame resets nanovg's state: this puts the context's state (round joins and
    // ends, line width, colours, paint, font, draw mode, global alpha) back, so that every paint
    // continues from it as the software context does.
    void beginFrame();
    void* getNVGContext() const { return nvg_; }
    // The surface's pixel size, which clear fills; the OpenGL window's size when bound on one.
    void setSurfaceSize(int32_t width, int32_t height);
    // The bitmap's image at its current size, made on first use; 0 when unbound.
    static int getBitmapTexture(CDrawContext_GL* context, CBitmap* bitmap);
    // Fills and/or strokes the path being built in nanovg, with the paint when one is set.
    void drawCurrentPath(CDrawStyle style);
    // A destroyed bitmap's images leave every context's cache.
    static void forgetBitmap(uint64_t serial);
    // A destroyed description leaves every context: the nanovg fonts made from its bytes go, and
    // a context it was selected on falls back to the standard font.
    static void forgetFont(const CFontDesc* font);
    size_t getTextureCount();

    void* getSystemContext() override { return nvg_; }
    void setGlobalAlpha(float alpha) override;
    float getGlobalAlpha() override { return globalAlpha; }
    int32_t getGlobalAlphaByte() override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    // A line from the pen, as the software context draws it.
    void moveTo(const CPoint& point) override;
    void lineTo(const CPoint& point) override;
    void drawPolyline(const CPoint* points, const int32_t& count) override;
    void drawPolygon(const CPoint* points, const int32_t& count, CDrawStyle style, bool close,
                     bool transform) override;
    void drawRect(const CRect& rect, CDrawStyle style) override;
    void drawRoundRectCorners(const CRect& rect, float radius1, float radius2, float radius3, float radius4,
                              CDrawStyle style) override;
    void drawRoundRect(const CRect& rect, float radius, CDrawStyle style) override;
    // A circular arc of half the rectangle's width.
    void drawArc(const CRect& rect, float startAngle, float sweepAngle, CDrawStyle style) override;
    void drawEllipse(const CRect& rect, CDrawStyle style) override;
    void drawPointXY(double x, double y, const CColor& colour) override;
    CColor getPointColour(double, double) override { return CColor(0, 0, 0, 0); }
    void fillRectGradientStyle(const CRect&, float, float, int32_t) override {}
    void drawPolygonInRect(const double* pairs, int32_t count, bool close, const CRect& rect, CDrawStyle style,
                           bool evenOdd) override;
    void setLineStyle(int32_t style) override { lineStyle = style; }
    // Kept in single precision, as nanovg strokes it.
    void setLineWidth(double width) override;
    // The whole surface, within the scissor and at the global alpha.
    void clear(const CColor& colour) override;
    void clearTransparent() override;
    void setDrawMode(CDrawMode mode) override;
    void setClipRect(const CRect& clip) override;
    // No scissor; the stored clip becomes the frame (the surface without one).
    void resetClipRect() override;
    void setFillColor(const CColor& colour) override;
    void setFrameColor(const CColor& colour) override;
    // nanovg's size is 1.2 times the font size.
    void setFont(CFontDesc* font, const double& size, const int32_t& style, int32_t extra = -1) override;
    float getStringWidth(const char* text) override;
    // Leaves nanovg's fill and stroke colours at the font colour.
    float drawString(const char* text, const CRect& rect, bool useFontColour, CTextAlignment alignment) override;
    float drawStringRotated(const char* text, const CRect& rect, double angle, CTextAlignment alignment) override;
    void setFontBlur(float blur) override;
    // The spread is not used.
    void fillRectLinearGradient(const CRect& rect, const CColor& start, const CColor& end, double spread) override;
    void fillRectLinearGradientVertical(const CRect&, const CColor&, const CColor&, const CColor&) override {}
    void fillRectGradient2(const CRect& rect, float radius, float feather, const CColor& inner,
                           const CColor& outer) override;
    void drawBitmap(const CRect& rect, CBitmap* bitmap, const CPoint& sourceOffset, uint8_t alpha) override;
    void fillRadialGradient(const CPoint& centre, float radius, const CColor& inner, const CColor& outer) override;
    int32_t setBlendMode(int32_t layer) override;

private:
    using TextureKey = std::pair<uint64_t, uint64_t>;  // bitmap serial, packed size

    void byStyle(CDrawStyle style);
    // A new path through the points, in the drawing offset; at least one point.
    void tracePoints(const CPoint* points, int32_t count);
    int textureOf(CBitmap* bitmap);
    void removeBitmap(uint64_t serial);
    // The selected font's face in nanovg, made from its bytes on first use.
    void applyFont();
    void removeFont(const CFontDesc* font);

    Core::Threads::Lock textureLock;
    float globalAlpha = 1.0f;
    int32_t surfaceWidth = 1;
    int32_t surfaceHeight = 1;
    bool paintSet = false;
    nvg::NVGpaint paint{};
    std::map<TextureKey, int> textures;
    // The nanovg fonts and the descriptions whose bytes they read; under the texture lock too.
    std::vector<std::pair<const CFontDesc*, int>> fontsMade;
    nvg::NVGcontext* nvg_ = nullptr;
};

}  // namespace Merra
