#include "source/editor/views/BrowserScrollBarDrawer.h"

#include "lib/Merra_CDrawContext.h"

namespace Merra {

namespace {

class BrowserScrollBarDrawer final : public IScrollViewScrollbarDrawer {
public:
    void drawBackground(CDrawContext* context, const CRect& track, int32_t, CScrollViewScrollbar*) override
    {
        context->setFillColor(CColor(24, 26, 31, 255));
        context->drawRect(track, kDrawFilled);
    }
    void drawScroller(CDrawContext* context, const CRect& scroller, int32_t, CScrollViewScrollbar*) override
    {
        context->setFillColor(CColor(88, 94, 110, 255));
        context->drawRoundRect(scroller, 3.0f, kDrawFilled);
    }
};

}  // namespace

IScrollViewScrollbarDrawer* getBrowserScrollBarDrawer()
{
    static BrowserScrollBarDrawer drawer;
    return &drawer;
}

}  // namespace Merra
