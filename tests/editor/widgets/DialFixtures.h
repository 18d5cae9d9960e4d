#pragma once

// Dials drawn through the OpenGL context onto a CPU canvas, and points of the dials' geometry
// computed here from knobValueToPoint and the rotations.

#include <cmath>
#include <memory>

#include "lib/Merra_DrawingHelpers.h"
#include "skin/SkinModelTestSupport.h"
#include "support/DisplayCanvas.h"

namespace dialtest {

const Merra::CColor kDialBackdrop(0, 90, 0, 255);
const Merra::CColor kShadowColour(200, 40, 200, 255);

// The skin with a flat "dial_shadow" picture, loaded as the active skin.
inline void loadShadowSkin(skinmodeltest::InstalledModel& skin)
{
    skin.load({{"editor/skin.txt", "kDialModulationColor=(90,190,255,255)\n"},
               {"editor/common/common.dial.shadow.png", skinmodeltest::flatPng(kShadowColour, 64, 64)}});
}

inline Merra::CPoint dialPoint(const Merra::CRect& rect, float value)
{
    Merra::CPoint p;
    Merra::knobValueToPoint(p, rect, value);
    return p;
}

inline Merra::CRect inset(const Merra::CRect& r, double d) { return Merra::CRect(r.left + d, r.top + d, r.right - d, r.bottom - d); }

inline Merra::CPoint centre(const Merra::CRect& r) { return Merra::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The point turned about the centre by the angle in radians, clockwise on screen.
inline Merra::CPoint turned(const Merra::CPoint& p, const Merra::CPoint& c, double angle)
{
    const double dx = p.x - c.x, dy = p.y - c.y;
    return Merra::CPoint(c.x + dx * std::cos(angle) - dy * std::sin(angle), c.y + dx * std::sin(angle) + dy * std::cos(angle));
}

inline Merra::CPoint shifted(const Merra::CPoint& p, double dx, double dy) { return Merra::CPoint(p.x + dx, p.y + dy); }

inline Merra::CPoint between(const Merra::CPoint& a, const Merra::CPoint& b, double t)
{
    return Merra::CPoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

inline bool near(const Merra::CColor& a, const Merra::CColor& b, int tolerance = 2)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

inline Merra::CColor at(const displaytest::Canvas& canvas, const Merra::CPoint& p)
{
    return canvas.at(int(std::floor(p.x)), int(std::floor(p.y)));
}

// A canvas of the OpenGL context filled with the backdrop.
inline std::unique_ptr<displaytest::Canvas> glCanvas(int w, int h, const Merra::CColor* backdrop = &kDialBackdrop)
{
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, w, h);
    if (backdrop)
        canvas->paint(*backdrop);
    return canvas;
}

}  // namespace dialtest
