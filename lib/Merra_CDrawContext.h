#pragma once

// The framework's drawing surface: every view draws through one of these.

#include <cstdint>
#include <string>

#include "CORE/CBaseObject.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CFrame;
class CBitmap;
class CFontDesc;

// How a closed shape is drawn.
using CDrawStyle = int32_t;
constexpr CDrawStyle kDrawStroked = 0;
constexpr CDrawStyle kDrawFilled = 1;
constexpr CDrawStyle kDrawFilledAndStroked = 2;
// Accepted by the shape operations: the software context keeps the previous shape's settings.
constexpr CDrawStyle kDrawAsBefore = 3;

// Horizontal placement of text in its rectangle; text is always centred vertically.
using CTextAlignment = int32_t;
constexpr CTextAlignment kLeftText = 0;
constexpr CTextAlignment kCenterText = 1;
constexpr CTextAlignment kRightText = 2;

// Any value other than kAdditiveDrawMode draws normally.
using CDrawMode = int32_t;
constexpr CDrawMode kNormalDrawMode = 3;
constexpr CDrawMode kAdditiveDrawMode = 4;

// An abstract drawing surface. Operations take local coordinates; `offset` is added to every
// point and rectangle. Device pixel (i, j) covers [i, i + 1) x [j, j + 1). Used by the thread
// that paints the surface only. Operations an implementation leaves empty do nothing and return
// zero values, so every operation may be called on every context.
class CDrawContext : public CBaseObject {
public:
    CDrawContext(CFrame* frame, void* systemContext, void* window);
    ~CDrawContext() override = default;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    virtual void* getWindow() { return window; }
    virtual void setWindow(void* newWindow) { window = newWindow; }
    virtual CFrame* getFrame() { return frame; }
    virtual void* getSystemContext() { return systemContext; }

    // Opacity 0..1 of what is drawn afterwards.
    virtual void setGlobalAlpha(float alpha) = 0;
    virtual void setGlobalAlphaByte(uint8_t alpha) { setGlobalAlpha(float(alpha) / 255.0f); }
    virtual float getGlobalAlpha() = 0;
    // 255 x the global alpha, truncated, low 8 bits.
    virtual int32_t getGlobalAlphaByte() = 0;

    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void moveTo(const CPoint& point) = 0;
    virtual void lineTo(const CPoint& point) = 0;
    virtual void drawPolyline(const CPoint* points, const int32_t& count) = 0;
    // The transform flag snaps each point to a pixel centre on the software context.
    virtual void drawPolygon(const CPoint* points, const int32_t& count, CDrawStyle style, bool close,
                             bool transform) = 0;
    virtual void drawRect(const CRect& rect, CDrawStyle style) = 0;
    // Radii clockwise from the top-left corner: top-left, top-right, bottom-right, bottom-left.
    virtual void drawRoundRectCorners(const CRect& rect, float radius1, float radius2, float radius3, float radius4,
                                      CDrawStyle style) = 0;
    virtual void drawRoundRect(const CRect& rect, float radius, CDrawStyle style) = 0;
    // Degrees, 0 pointing right, growing clockwise on screen.
    virtual void drawArc(const CRect& rect, float startAngle, float sweepAngle, CDrawStyle style) = 0;
    virtual void drawEllipse(const CRect& rect, CDrawStyle style) = 0;
    virtual void drawPoint(const CPoint& point, const CColor& colour) { drawPointXY(point.x, point.y, colour); }
    virtual void drawPointXY(double x, double y, const CColor& colour) = 0;
    // The surface's pixel at device (x, y), offset not added; (0, 0, 0, 0) where none can be read.
    virtual CColor getPointColour(double x, double y) = 0;
    // Blurs the rectangle's pixels in place: kind 0 stack blur, 1 recursive blur.
    virtual void fillRectGradientStyle(const CRect& rect, float radiusX, float radiusY, int32_t kind) = 0;
    // Pairs of x, y in the unit square mapped into the rectangle.
    virtual void drawPolygonInRect(const double* pairs, int32_t count, bool close, const CRect& rect,
                                   CDrawStyle style, bool evenOdd) = 0;
    virtual void setLineStyle(int32_t style) = 0;
    virtual int32_t getLineStyle() = 0;
    virtual void setLineWidth(double width) = 0;
    virtual double getLineWidth() = 0;
    virtual void clear(const CColor& colour) = 0;
    virtual void clearTransparent() = 0;
    virtual void setDrawMode(CDrawMode mode) = 0;
    virtual CDrawMode getDrawMode() = 0;
    virtual void setClipRect(const CRect& clip) = 0;
    // The clip it replaces, in local coordinates, so that a caller can restore it.
    virtual CRect getClipRect(const CRect& newClip);
    virtual CRect getClipRectLocal() = 0;
    // The clip it replaces; the new clip is the rectangle shrunk by the inset (x left and right,
    // y top and bottom) and intersected with the current clip.
    virtual CRect getClipRectRelative(const CRect& rect, const CPoint& inset);
    // The frame's size; without a frame the whole surface.
    virtual void resetClipRect() = 0;
    // Also ends the current paint.
    virtual void setFillColor(const CColor& colour) = 0;
    virtual CColor getFillColor() = 0;
    virtual void setFrameColor(const CColor& colour) = 0;
    virtual CColor getFrameColor() = 0;
    virtual void setFontColor(const CColor& colour) = 0;
    virtual CColor getFontColor() = 0;
    // No font selects the standard font; the style selects the face (0 regular, 1 bold); a size
    // of 0 keeps the description's own; extra -1 takes the description's rendering option.
    virtual void setFont(CFontDesc* font, const double& size, const int32_t& style, int32_t extra = -1) = 0;
    virtual CFontDesc*& getFont() = 0;
    virtual double getFontSize() = 0;
    virtual int32_t getFontSizeInt() = 0;
    virtual float getStringWidth(const char* text) = 0;
    // One line of UTF-8 text, centred vertically in the rectangle and clipped to it.
    virtual float drawString(const char* text, const CRect& rect, bool useFontColour, CTextAlignment alignment) = 0;
    virtual float drawStringRotated(const char* text, const CRect& rect, double angle, CTextAlignment alignment) = 0;
    // Text broken at line feeds, each line through drawString.
    virtual void drawStringMultiLine(const char* text, const CRect& rect, bool useFontColour,
                                     CTextAlignment alignment);
    virtual void setFontBlur(float blur) = 0;
    // The paints: each replaces the fill colour for later fills until setFillColor.
    virtual void fillRectLinearGradient(const CRect& rect, const CColor& start, const CColor& end, double spread) = 0;
    virtual void fillRectLinearGradientVertical(const CRect& rect, const CColor& start, const CColor& middle,
                                                const CColor& end) = 0;
    virtual void fillRectGradient2(const CRect& rect, float radius, float feather, const CColor& inner,
                                   const CColor& outer) = 0;
    // The bitmap from the source offset to its bottom-right corner, stretched onto the
    // rectangle, at alpha / 255.
    virtual void drawBitmap(const CRect& rect, CBitmap* bitmap, const CPoint& sourceOffset, uint8_t alpha) = 0;
    virtual void fillRadialGradient(const CPoint& centre, float radius, const CColor& inner, const CColor& outer) = 0;
    // Selects the render layer and returns the previous one; only the OpenGL context has layers.
    virtual int32_t setBlendMode(int32_t layer);
    // The software context's renderer, which the graphics path writes its vertices into.
    virtual void* getPathStorage() { return nullptr; }

    CPoint offset;

protected:
    void* systemContext = nullptr;
    void* window = nullptr;
    CFrame* frame = nullptr;  // not counted

private:
    std::string lineText_;  // one line of a multi-line text, kept to reuse its memory
};

// Where drawBitmap's paint puts the whole bitmap for its rectangle and source offset; empty when
// the offset leaves nothing of the bitmap.
CRect bitmapPaintRect(const CRect& rect, double bitmapWidth, double bitmapHeight, const CPoint& sourceOffset);

}  // namespace Merra
