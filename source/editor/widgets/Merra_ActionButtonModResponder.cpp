/*
 * Strokes a given rectangle in the stored drop-shape colour, and does nothing without a drawing
 * context.
 */
#include "source/editor/widgets/Merra_ActionButtonModResponder.h"

#include "lib/Merra_CDrawContext.h"

namespace Merra {

void Merra_ActionButtonModResponder::drawDropShape(CDrawContext* context, const CRect& rect)
{
    if (!context)
        return;
    context->setFrameColor(dropShapeColour_);
    context->drawRect(rect, kDrawStroked);
}

}  // namespace Merra
