#include "source/editor/widgets/CModResponderViewTemplate.h"

#include "lib/Merra_CSkinFile.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

void drawModDropHighlight(CDrawContext* context, const IModDragNDropResponderMulti& responder)
{
    if (!context || !responder.hasHighlightedZone())
        return;
    CSkinFile* skin = getSkinFile();
    context->setLineWidth(skin->highlightLineWidth);
    context->setFrameColor(skin->highlightColor);
    context->setFillColor(CColor(255, 255, 255, 100));
    context->drawRect(responder.getHighlightedZoneRect(), kDrawFilledAndStroked);
}

void notifyModMatrixModified(CView* view)
{
    if (view)
        view->notifyFrame(view, Notify::ModMatrixModified);
}

}  // namespace Merra
