#include "source/editor/CTabContainer.h"

// Kept as its own operation so that pages built on it can draw a background of their own.
void CTabContainer::drawBackgroundRect(Merra::CDrawContext* context, const Merra::CRect& rect)
{
    CViewContainer::drawBackgroundRect(context, rect);
}
