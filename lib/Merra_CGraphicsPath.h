#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"

namespace nvg {
struct NVGcontext;
}

namespace Merra {

class CAggRenderer;
class CDrawContext;

// A free-form outline built on a draw context and drawn in one go: every vertex goes to the
// software context's renderer and/or the OpenGL context's nanovg path, whichever the context
// has. Made on the stack for one drawing; vertices pass through single precision.
class CGraphicsPath {
public:
    // Takes the context's offset now; with begin set, also begins the path.
    CGraphicsPath(CDrawContext* context, bool begin);

    void beginPath();
    void setLineWidth(float width);
    // The outline colour; fills take the context's fill colour or paint.
    void setColor(const CColor& colour);
    // A linear gradient from start to end as the fill (the profile only on the renderer).
    void fillGradientRect(const CPoint& start, const CPoint& end, const CColor& startColour, const CColor& endColour,
                          float profile);
    void moveToPoint(const CPoint& point);
    void moveTo(float x, float y);
    void lineToPoint(const CPoint& point);
    void lineTo(float x, float y);
    // A bent curve from the last vertex: samples every step pixels in x from the left point to
    // the right one, skipping samples more than 10 pixels outside the clip.
    void curveTo(const CPoint& end, float bend, int32_t step);
    void closePath();
    // Style 0 strokes, 1 fills, others fill and stroke. The path stays as it is.
    void drawPath(int32_t style, bool close, bool evenOdd);

    // 0..255, applied as the renderer's master alpha while the path is drawn there.
    void setAlpha(int32_t value) { alpha = value; }
    CAggRenderer* getRenderer() const { return renderer; }
    nvg::NVGcontext* getNVGContext() const { return nvg; }
    CPoint getLastPoint() const { return CPoint(lastX, lastY); }

private:
    CDrawContext* context;  // not counted
    double offsetX, offsetY;
    CAggRenderer* renderer;
    int32_t alpha = 255;
    nvg::NVGcontext* nvg = nullptr;
    double lastX = 0.0, lastY = 0.0;
};


}  // namespace Merra
