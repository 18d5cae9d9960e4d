/*
 * Paints the track and the scroller of a list's scroll bar. The colour is read from the skin at
 * each call and the object keeps no state between calls, which is what lets many lists share one
 * instance.
 */
#include "source/content/browser/CBrowserScrollBarDrawer.h"

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"

CBrowserScrollBarDrawer& CBrowserScrollBarDrawer::shared()
{
    // Built at the first use, which may come from another file's static set-up; never freed
    // before the module goes.
    static CBrowserScrollBarDrawer drawer;
    return drawer;
}

void CBrowserScrollBarDrawer::drawBackground(Merra::CDrawContext* context, const Merra::CRect& track,
                                             int32_t direction, Merra::CScrollViewScrollbar* /*bar*/)
{
    if (!context)
        return;
    // Truncated to a whole coordinate, so the line does not move by fractions: a track from 10 to
    // 15 has its centre at 12.5 and is drawn at 12.
    const double x = double(int32_t((track.left + track.right) * 0.5));
    const double y = double(int32_t((track.top + track.bottom) * 0.5));
    context->setFrameColor(Merra::getSkinFile()->kScrollBarColor);
    context->setLineWidth(0.5);
    if (direction == Merra::CScrollViewScrollbar::kVertical)
        context->drawLine(x, track.top, x, track.bottom);
    else
        context->drawLine(track.left, y, track.right, y);
}

void CBrowserScrollBarDrawer::drawScroller(Merra::CDrawContext* context, const Merra::CRect& scroller,
                                           int32_t /*direction*/, Merra::CScrollViewScrollbar* /*bar*/)
{
    if (!context)
        return;
    context->setFillColor(Merra::getSkinFile()->kScrollBarColor);
    context->drawRoundRect(scroller, 3.0f, Merra::kDrawFilled);
}
