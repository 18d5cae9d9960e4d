#pragma once

// Drawing shared by many editor views: the corner brackets that frame buttons, menus and
// displays, the red outline that draws the user's eye to a rectangle, and the hint of an empty
// sample view.

#include "lib/Merra_CColor.h"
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

// "drop sample here" centred in the rectangle in the standard font at size 48, made smaller
// where the rectangle is too narrow to show the whole hint.
void drawDropSampleHint(CDrawContext* context, const CRect& rect, const CColor& colour);

}  // namespace Merra
