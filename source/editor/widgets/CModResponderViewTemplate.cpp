/*
 * Draws the drop highlight and announces matrix changes for the views that take modulation drops.
 */
#include "source/editor/widgets/CModResponderViewTemplate.h"

#include "lib/Merra_CSkinFile.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

void drawModDropHighlight(CDrawContext* context, const IModDragNDropResponderMulti& responder)
{
    if (responder.hasHighlightedZone())
        drawModDropHighlightRect(context, responder.getHighlightedZoneRect());
}

void drawModDropHighlightRect(CDrawContext* context, const CRect& rect, uint8_t fillAlpha)
{
    if (!context)
        return;
    CSkinFile* skin = getSkinFile();
    // Line width and colours are neither saved nor restored, so whatever draws next in this
    // context has to set its own.
    context->setLineWidth(skin->highlightLineWidth);
    context->setFrameColor(skin->highlightColor);
    context->setFillColor(CColor(255, 255, 255, fillAlpha));
    context->drawRect(rect, kDrawFilledAndStroked);
}

void notifyModMatrixModified(CView* view)
{
    // A null view sends nothing.
    if (view)
        view->notifyFrame(view, Notify::ModMatrixModified);
}

}  // namespace Merra
