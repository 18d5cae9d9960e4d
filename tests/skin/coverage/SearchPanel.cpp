// The preset search panel as the expansion browser page builds it for the active skin, without a
// tag database, drawn once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/content/browser/CContentSearchContainer.h"

namespace {

void buildSearchPanel(Merra::CDrawContext& canvas)
{
    auto* panel = new Merra::CContentSearchContainer("browser.search", nullptr, nullptr, nullptr, nullptr);
    panel->draw(&canvas);
    panel->forget();
}

}  // namespace

QV_COVERAGE_PAGE("search panel", buildSearchPanel);
