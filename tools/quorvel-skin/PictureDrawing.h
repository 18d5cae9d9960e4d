#pragma once

// Drawing steps the tool's pictures share: colour mixes, arcs, filled polygons, labels and
// framed rounded panels on a software context.

#include <string>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "source/editor/EditorFonts.h"

namespace Merra {
class CDrawContext;
}

namespace skintool {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kBold = 1;

// a towards b by share (0..1), every channel alpha included.
Merra::CColor mix(const Merra::CColor& a, const Merra::CColor& b, double share);
// Degrees clockwise from straight up.
Merra::CPoint onCircle(double cx, double cy, double radius, double degrees);
void strokeArc(Merra::CDrawContext& ctx, double cx, double cy, double radius, double from, double sweep);
void fillPolygon(Merra::CDrawContext& ctx, std::vector<Merra::CPoint> points, const Merra::CColor& colour);
// One bold line centred in the rectangle.
void drawText(Merra::CDrawContext& ctx, const std::string& text, const Merra::CRect& rect, double size,
              const Merra::CColor& colour, Merra::CFontDesc* font = &Merra::kFontOswald);
// Filled, then outlined one pixel inside on pixel centres.
void roundPanel(Merra::CDrawContext& ctx, const Merra::CRect& rect, double radius, const Merra::CColor& fill,
                const Merra::CColor& frame);

}  // namespace skintool
