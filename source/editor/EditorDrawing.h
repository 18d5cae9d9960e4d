#pragma once

// Drawing shared by many editor views: the corner brackets that frame buttons, menus and
// displays, and the red outline that draws the user's eye to a rectangle.

#include "lib/Merra_CRect.h"

namespace Merra {

class CDrawContext;
class CFrame;

// Two lines of lengthX and lengthY at each corner, pointing into the rectangle, on the pixel
// centres just inside it, in the context's frame colour and line width.
void drawCornerBrackets(CDrawContext* context, const CRect& rect, int lengthX, int lengthY);

// Progress 0..1: the outline shrinks from the whole frame onto the rectangle during the first
// two thirds and fades out during the last third. The rectangle is in the context's coordinates.
void drawHighlight(CDrawContext* context, CFrame* frame, const CRect& rect, float progress);

}  // namespace Merra
