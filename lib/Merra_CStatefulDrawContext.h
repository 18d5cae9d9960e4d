#pragma once

#include <cstdint>

#include "lib/Merra_CDrawContext.h"

namespace Merra {

// What a context holds before its first setter; each kind of context starts from its own.
struct CDrawStartState {
    CColor frameColor;
    CColor fillColor;
    CColor fontColor;
    double lineWidth = 0.0;
    int32_t lineStyle = 0;
    CDrawMode drawMode = kNormalDrawMode;
};

// A draw context that keeps the drawing state its getters answer from: colours, line settings,
// draw mode, font, pen and clip. The subclass's setters store it and hand it to its renderer.
class CStatefulDrawContext : public CDrawContext {
public:
    CStatefulDrawContext(CFrame* frame, void* systemContext, void* window, const CDrawStartState& start);

    int32_t getLineStyle() override { return lineStyle; }
    double getLineWidth() override { return lineWidth; }
    CDrawMode getDrawMode() override { return drawMode; }
    CRect getClipRectLocal() override;
    CColor getFillColor() override { return fillColor; }
    CColor getFrameColor() override { return frameColor; }
    void setFontColor(const CColor& colour) override { fontColor = colour; }
    CColor getFontColor() override { return fontColor; }
    CFontDesc*& getFont() override { return font; }
    double getFontSize() override { return fontSize; }
    int32_t getFontSizeInt() override;

protected:
    CFontDesc* font = nullptr;  // not counted
    double fontSize = 0.0;
    CColor fontColor;
    CColor frameColor;
    CColor fillColor;
    double lineWidth;
    int32_t lineStyle;
    CDrawMode drawMode;
    CPoint pen;      // device coordinates
    CRect clipRect;  // device coordinates
};

}  // namespace Merra
