#pragma once

// Small shapes, curves and interpolations shared by the controls and the editor's views. None of
// them allocates (buildLevelTable only when it resizes its table), locks or keeps state.

#include <cstdint>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;
class CFontDesc;

// Curves of t in 0..1 shaped by b, in single precision. bendCurve: b = 0 is the line, negative b
// bends up, positive down. powerCurve: t^(b + 1), mirrored for negative b. cubicCurve: blends t
// towards t^3 (b >= 0) or its mirror by |b|.
float bendCurve(float t, const double& bend);
float powerCurve(float t, const double& shape);
float cubicCurve(float t, const double& shape);

// x runs linearly from p0 to p1, y along the curve.
void interpolateBentPoint(CPoint& out, const CPoint& p0, const CPoint& p1, const double& bend, float t);
void interpolatePowerPoint(CPoint& out, const CPoint& p0, const CPoint& p1, const double& shape, float t);
void interpolateCubicPoint(CPoint& out, const CPoint& p0, const CPoint& p1, const double& shape, float t);

// The point of a knob's value on the circle inscribed in the rect's width: a 270-degree sweep
// clockwise from 225 degrees (value 0) to -45 degrees (value 1).
void knobValueToPoint(CPoint& out, const CRect& rect, float value);

// Stroked in the context's frame colour and line width, one sample per pixel in x; nothing when
// p1 is not right of p0. The power curve's outline is closed.
void drawBentCurve(CDrawContext* context, const CPoint& p0, const CPoint& p1, const double& bend);
void drawPowerCurve(CDrawContext* context, const CPoint& p0, const CPoint& p1, const double& shape);
// A circle open at the top with a stroke from the centre up.
void drawPowerSymbol(const CRect& rect, CDrawContext* context, const CColor& colour);
// A tab: a flat lower half under the upper half of an ellipse.
void drawFramedRect(CDrawContext* context, const CRect& rect, const CColor& colour);

// The fraction 0..1 of a glide to cover since the last tick (60 ms x factor for all of it);
// lastTick becomes now.
float getAnimationStep(uint32_t& lastTick, float factor);
// The first of count rectangles holding the point, edges included; -1 when none does.
int32_t findRectIndex(const CPoint& point, int32_t count, ...);
// Clamps the point into the rectangle and returns a copy.
CPoint clampPointToRect(CPoint& point, const CRect& rect);

// values[i] = first + i (last - first) / count for i < count; last itself is never written.
void fillRamp(float* values, float first, float last, int32_t count);
// N entries of plateaus 2 x spread wide at the levels, joined by ramps, ending at 1.
void buildLevelTable(std::vector<float>& table, int32_t size, int32_t spread, const float* levels, int32_t count);

// A text style a skin hands to views.
struct text_style_t {
    text_style_t();
    // Selects the colour and the font on the context.
    void draw(CDrawContext* context) const;

    CColor colour;
    int32_t style = 0;  // 0 regular face, 1 bold
    CFontDesc* font;    // not counted
    float size = 12.0f;
};

}  // namespace Merra
