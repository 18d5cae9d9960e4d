// The expansion browser page as the editor builds it for the active skin, with its menu bar in
// both modes, drawn once each.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CExpansionBrowser_Menu.h"

namespace {

void buildExpansionBrowserPage(Merra::CDrawContext& canvas)
{
    Merra::CExpansionBrowser* page = Merra::CExpansionBrowser::build(nullptr, nullptr);
    page->setViewSize(Merra::CRect(0, 0, 420, 480));
    page->draw(&canvas);
    page->menuBar->setFolderMode(1);
    page->draw(&canvas);
    page->forget();
}

}  // namespace

QV_COVERAGE_PAGE("expansion browser page", buildExpansionBrowserPage);
