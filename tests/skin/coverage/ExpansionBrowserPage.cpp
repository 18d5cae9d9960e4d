// The expansion browser page as the editor builds it for the active skin, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"

namespace {

void buildExpansionBrowserPage(Merra::CDrawContext& canvas)
{
    std::vector<ContentListEntry> entries;
    bool searchShown = false;
    Merra::CExpansionBrowser* page = Merra::CExpansionBrowser::build({nullptr, nullptr, &entries, &searchShown});
    page->setViewSize(Merra::CRect(0, 0, 420, 480));
    page->draw(&canvas);
    page->forget();
}

}  // namespace

QV_COVERAGE_PAGE("expansion browser page", buildExpansionBrowserPage);
