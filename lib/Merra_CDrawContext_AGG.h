#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/Merra_CStatefulDrawContext.h"

namespace Merra {

class CAggRenderer;
class IOSBitmap;

// The software draw context: the drawing interface rasterised by a CAggRenderer into a pixel
// buffer. Serves bitmaps (bound to their pixels through setRenderer) and off-screen painting.
// Unlike the OpenGL context it applies the global alpha when a colour or gradient is set, so a
// change of global alpha reaches only colours set after it. Without a renderer every operation
// does nothing.
class CDrawContext_AGG : public CStatefulDrawContext {
public:
    // The clip starts as the frame's view rectangle, (0, 0, 1, 1) without a frame. A frame with
    // a software renderer and back buffer lends them; otherwise the context renders into a
    // bitmap of its own of the clip's size, drawn bottom-up as GDI reads it.
    CDrawContext_AGG(CFrame* frame, void* systemContext, void* window);
    // A bitmap's context: no frame, and no target of its own, since the bitmap hands in its
    // renderer and pixels (setRenderer, setOSBitmap) at once. It takes the standard font as
    // the other contexts do; the renderer gets a face when a font is set on it.
    struct BitmapTarget {};
    explicit CDrawContext_AGG(BitmapTarget);
    ~CDrawContext_AGG() override;

    // Drops what the context owns and draws through the renderer, which it does not own.
    void setRenderer(CAggRenderer* renderer);
    CAggRenderer* getRenderer() { return renderer; }
    IOSBitmap* getOSBitmap() { return osBitmap; }
    // Bitmaps put their own pixel block here after setRenderer.
    void setOSBitmap(IOSBitmap* bitmap) { osBitmap = bitmap; }

    void setGlobalAlpha(float alpha) override;
    void setGlobalAlphaByte(uint8_t alpha) override;
    float getGlobalAlpha() override;
    int32_t getGlobalAlphaByte() override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void moveTo(const CPoint& point) override;
    void lineTo(const CPoint& point) override;
    void drawPolyline(const CPoint* points, const int32_t& count) override;
    void drawPolygon(const CPoint* points, const int32_t& count, CDrawStyle style, bool close,
                     bool transform) override;
    void drawRect(const CRect& rect, CDrawStyle style) override;
    void drawRoundRectCorners(const CRect& rect, float radius1, float radius2, float radius3, float radius4,
                              CDrawStyle style) override;
    void drawRoundRect(const CRect& rect, float radius, CDrawStyle style) override;
    void drawArc(const CRect& rect, float startAngle, float sweepAngle, CDrawStyle style) override;
    void drawEllipse(const CRect& rect, CDrawStyle style) override;
    // Blends the pixel in the row above the point.
    void drawPointXY(double x, double y, const CColor& colour) override;
    CColor getPointColour(double x, double y) override;
    void fillRectGradientStyle(const CRect& rect, float radiusX, float radiusY, int32_t kind) override;
    void drawPolygonInRect(const double* pairs, int32_t count, bool close, const CRect& rect, CDrawStyle style,
                           bool evenOdd) override;
    void setLineStyle(int32_t style) override;
    void setLineWidth(double width) override;
    // The whole buffer, clip ignored.
    void clear(const CColor& colour) override;
    void clearTransparent() override;
    void setDrawMode(CDrawMode mode) override;
    void setClipRect(const CRect& clip) override;
    // Empty without a renderer.
    CRect getClipRectLocal() override;
    // The frame's view rectangle; the whole buffer without a frame.
    void resetClipRect() override;
    void setFillColor(const CColor& colour) override;
    void setFrameColor(const CColor& colour) override;
    void setFont(CFontDesc* font, const double& size, const int32_t& style, int32_t extra = -1) override;
    float getStringWidth(const char* text) override;
    // Right-aligned text is anchored one pixel left of the right edge. Without the font-colour
    // flag the text takes the current fill colour.
    float drawString(const char* text, const CRect& rect, bool useFontColour, CTextAlignment alignment) override;
    float drawStringRotated(const char*, const CRect&, double, CTextAlignment) override { return 0.0f; }
    // Text drawn while a blur is set goes through a coverage mask blurred by that radius, so it
    // spreads as a soft halo within the text's rectangle; 0 draws it sharp again.
    void setFontBlur(float blur) override { fontBlur = blur; }
    // Profile 1 spreads the change over the whole diagonal, 2 over its middle half, 0.5 over more.
    void fillRectLinearGradient(const CRect& rect, const CColor& start, const CColor& end, double spread) override;
    void fillRectLinearGradientVertical(const CRect& rect, const CColor& start, const CColor& middle,
                                        const CColor& end) override;
    void fillRectGradient2(const CRect&, float, float, const CColor&, const CColor&) override {}
    // The bitmap's pixels are read when a shape is filled, not copied.
    void drawBitmap(const CRect& rect, CBitmap* bitmap, const CPoint& sourceOffset, uint8_t alpha) override;
    void fillRadialGradient(const CPoint&, float, const CColor&, const CColor&) override {}
    void* getPathStorage() override { return renderer; }

private:
    // The renderer's fill and outline for a shape of the style; false draws nothing.
    bool applyStyle(CDrawStyle style);
    // The font and rendering style the context draws text with; the renderer is not told.
    void chooseFont(CFontDesc* font, double size, int32_t style, int32_t extra);
    void strokeLines();
    CRect device(const CRect& rect) const;
    void clipRenderer();
    // The text's coverage in the device box, blurred, blended in the paint's colour.
    void drawBlurredString(const char* text, const CRect& box, double x, double y,
                           int32_t horizontal, const CColor& colour);

    bool ownsRenderer = false;
    CAggRenderer* renderer = nullptr;
    IOSBitmap* osBitmap = nullptr;
    int32_t fontRendering = 0;
    float fontBlur = 0.0f;
    std::vector<uint8_t> blurPixels;  // the blurred text's mask, kept to reuse its memory
    std::unique_ptr<CAggRenderer> blurRenderer;  // draws the mask; keeps its font between texts
};

}  // namespace Merra
