#pragma once

// The drawing interface that one paint of the game view hands to the game's draw. It draws at
// once into the view and keeps the current font colour, font, fill colour, frame colour and
// line width between calls; it is valid only during the draw that received it.

#include "source/game/engine/ZapfieldTypes.h"

namespace Zapfield {

class CBitmap;

class IDrawCallback {
public:
    virtual void setFontColor(const CColor& color) = 0;
    // A null font selects the GUI's default font; style 0 is plain.
    virtual void setFont(FontHandle font, int size, int style) = 0;
    // One line, centred vertically in the area and clipped to it; align 0 left, 1 centre,
    // 2 right, anything else left.
    virtual void drawString(const char* text, const CRect& area, int align) = 0;
    virtual void setFillColor(const CColor& color) = 0;
    virtual void setFrameColor(const CColor& color) = 0;
    virtual void setLineWidth(float width) = 0;
    // Style 0 fills with the fill colour, 1 outlines with the frame colour and line width,
    // 2 fills and then outlines; anything else fills.
    virtual void drawRect(const CRect& rect, int style) = 0;
    // The ellipse inscribed in the rectangle, with the styles of drawRect.
    virtual void drawEllipse(const CRect& rect, int style) = 0;
    virtual void drawLine(float x1, float y1, float x2, float y2) = 0;
    // From offset (pixels into the bitmap) into the destination; alpha 0 to 255 is the opacity,
    // truncated to a whole number. Only bitmaps of the host's loadBitmap.
    virtual void drawBitmap(CBitmap* bitmap, const CRect& destination, CPoint offset, float alpha) = 0;

protected:
    ~IDrawCallback() = default;
};

}  // namespace Zapfield
