#pragma once

#include "lib/CBaseObject.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;

// A counted image that views draw as their background. The loaders and back ends that make
// concrete bitmaps derive from it.
class CBitmap : public CBaseObject {
public:
    // Draws the bitmap into rect, reading from sourceOffset in the image.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset) = 0;
    // The same, blending with the bitmap's transparency.
    virtual void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& sourceOffset) = 0;
};

}  // namespace Merra
