#pragma once

// The game's drawing calls translated one by one into the frame's draw context, for one draw of
// the game view. It keeps no state: colours, font and line width the game sets stay set on the
// context for the rest of the paint.

#include "source/game/engine/IDrawCallback.h"

namespace Merra {

class CDrawContext;

class CZFDrawCallback : public Zapfield::IDrawCallback {
public:
    explicit CZFDrawCallback(CDrawContext* drawContext) : context(drawContext) {}

    void setFontColor(const Zapfield::CColor& color) override;
    void setFont(Zapfield::FontHandle font, int size, int style) override;
    void drawString(const char* text, const Zapfield::CRect& area, int align) override;
    void setFillColor(const Zapfield::CColor& color) override;
    void setFrameColor(const Zapfield::CColor& color) override;
    void setLineWidth(float width) override;
    void drawRect(const Zapfield::CRect& rect, int style) override;
    void drawEllipse(const Zapfield::CRect& rect, int style) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    // The bitmap must come from the host's loadBitmap.
    void drawBitmap(Zapfield::CBitmap* bitmap, const Zapfield::CRect& destination, Zapfield::CPoint offset,
                    float alpha) override;

    CDrawContext* context;  // not owned
};

}  // namespace Merra
