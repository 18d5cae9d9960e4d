#include "source/editor/widgets/DialGeometry.h"

#include <cmath>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_DrawingHelpers.h"

namespace Merra {

CPoint rotateAbout(const CPoint& point, const CPoint& centre, float angle)
{
    const float dx = float(point.x - centre.x);
    const float dy = float(point.y - centre.y);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return CPoint(float(centre.x) + dx * c - dy * s, float(centre.y) + dx * s + dy * c);
}

CRect insetRect(const CRect& rect, double amount)
{
    return CRect(rect.left + amount, rect.top + amount, rect.right - amount, rect.bottom - amount);
}

CPoint centreOf(const CRect& rect) { return CPoint((rect.left + rect.right) * 0.5, (rect.top + rect.bottom) * 0.5); }

CPoint pointOnDial(const CRect& rect, float value)
{
    CPoint point;
    knobValueToPoint(point, rect, value);
    return point;
}

int32_t setDrawLayer(CDrawContext* context, int32_t layer) { return context ? context->setBlendMode(layer) : 0; }

}  // namespace Merra
