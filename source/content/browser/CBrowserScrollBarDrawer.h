#pragma once

// The scroll-bar look of the browsers' lists: a hairline for the track and a small rounded bar
// for the scroller, both in the skin's "kScrollBarColor". One object serves every list.

#include <cstdint>

#include "lib/Merra_CScrollViewScrollbar.h"

class CBrowserScrollBarDrawer : public Merra::IScrollViewScrollbarDrawer {
public:
    // The track: a line of width 0.5 through the truncated centre of the bar, along its length
    // (vertical for direction 2, horizontal otherwise).
    void drawBackground(Merra::CDrawContext* context, const Merra::CRect& track, int32_t direction,
                        Merra::CScrollViewScrollbar* bar) override;
    // The scroller: filled, corner radius 3.
    void drawScroller(Merra::CDrawContext* context, const Merra::CRect& scroller, int32_t direction,
                      Merra::CScrollViewScrollbar* bar) override;

    // The one drawer, alive from module load to unload; views keep a plain pointer to it.
    static CBrowserScrollBarDrawer& shared();
};
