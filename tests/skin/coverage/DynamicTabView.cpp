// Dynamic tab views as the editor's pages build theirs, each drawn once with its bar: three
// tabs in the default tab style with the second selected, and the display tabs the system page
// draws in style 1.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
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

void buildDisplayTabView(Merra::CDrawContext& canvas)
{
    auto* view = new CDynamicTabView(Merra::CRect(0, 0, 600, 300), Merra::CRect(0, 0, 600, 20), nullptr, nullptr, -1,
                                     0);
    Merra::CSkinFile::tabs_item_t style = Merra::getSkinFile()->getTabsItem("display_tab_style");
    style.style = 1;
    view->setTabsItem(style);
    view->setDefaultTabWidth(100);
    for (const char* name : {"GLOBAL", "MIDI", "INFO"})
        view->addTab(name, 0);
    view->updateTabBar();
    view->draw(&canvas);
    view->forget();
}

}  // namespace

QV_COVERAGE_PAGE("dynamic tab view", buildDynamicTabView);
QV_COVERAGE_PAGE("display tab view", buildDisplayTabView);
