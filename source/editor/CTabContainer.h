#pragma once

#include "lib/Merra_CViewContainer.h"

// The page of one tab of a dynamic tab view: the tab's owner adds its views here, and the tab
// view shows the page while its tab is selected. Answers class queries as a plain container.
class CTabContainer : public Merra::CViewContainer {
public:
    CTabContainer(const Merra::CRect& size, Merra::CFrame* frame, Merra::CBitmap* background)
        : CViewContainer(size, frame, background)
    {
    }

    void drawBackgroundRect(Merra::CDrawContext* context, const Merra::CRect& rect) override;
};
