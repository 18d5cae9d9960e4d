#pragma once

// The dials' shared geometry: a point rotated about a centre in single precision (a positive
// angle turns clockwise on screen), rectangles inset, and the draw layers of the dials.

#include <cstdint>

#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;

// Draw layers of the OpenGL context: the root frame's shadows, the dials' bodies above every
// shadow, and what lies above neighbouring dials.
constexpr int32_t kDrawLayerDefault = 0;
constexpr int32_t kDrawLayerShadows = 10;
constexpr int32_t kDrawLayerDialBodies = 11;
constexpr int32_t kDrawLayerPointers = 12;

// Three quarters of a turn either side: the dials' 270-degree travel is twice this.
constexpr double kDialHalfTravel = 2.356194490192345;
constexpr double kDialTravel = 4.71238898038469;

CPoint rotateAbout(const CPoint& point, const CPoint& centre, float angle);
// Negative amounts grow the rectangle.
CRect insetRect(const CRect& rect, double amount);
CPoint centreOf(const CRect& rect);
// knobValueToPoint as a value.
CPoint pointOnDial(const CRect& rect, float value);
// Selects the draw layer (ignored by the software context) and returns the previous one.
int32_t setDrawLayer(CDrawContext* context, int32_t layer);

}  // namespace Merra
