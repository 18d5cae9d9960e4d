/*
 * Seeds a context's drawing state from a start record and works out the local clip and the
 * whole-number font size from what is stored.
 */
#include "lib/Merra_CStatefulDrawContext.h"

#include "lib/Merra_CFontDesc.h"

namespace Merra {

CStatefulDrawContext::CStatefulDrawContext(CFrame* frame_, void* systemContext_, void* window_,
                                           const CDrawStartState& start)
    : CDrawContext(frame_, systemContext_, window_),
      fontColor(start.fontColor),
      frameColor(start.frameColor),
      fillColor(start.fillColor),
      lineWidth(start.lineWidth),
      lineStyle(start.lineStyle),
      drawMode(start.drawMode)
{
}

CRect CStatefulDrawContext::getClipRectLocal()
{
    // Subtracting the offset turns device into local coordinates: left 30 with offset.x 10 gives
    // 20.
    return CRect(clipRect.left - offset.x, clipRect.top - offset.y, clipRect.right - offset.x,
                 clipRect.bottom - offset.y);
}

int32_t CStatefulDrawContext::getFontSizeInt()
{
    // Asks the font itself, not fontSize.
    return font ? int32_t(font->size) : 0;
}

}  // namespace Merra
