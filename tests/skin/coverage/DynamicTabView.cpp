// A plain dynamic tab view as the editor's pages build theirs: three tabs in the default tab
// style, the second selected, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/CDynamicTabView.h"

namespace {

void buildDynamicTabView(Merra::CDrawContext& canvas)
{
    auto* view = new CDynamicTabView(Merra::CRect(0, 0, 782, 372), Merra::CRect(0, 0, 780, 19), nullptr, nullptr, -1,
                                     0);
    view->setDefaultTabWidth(view->getStyle().default_tab_width);
    for (const char* name : {"MAIN", "FX", "SYS"})
        view->addTab(name, 0);
    view->updateTabBar();
    view->selectTab(1);
    view->draw(&canvas);
    view->forget();
}

}  // namespace

QV_COVERAGE_PAGE("dynamic tab view", buildDynamicTabView);
