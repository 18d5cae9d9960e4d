// The opened expansion's folder column and preset list with one row each, drawn once.
#include <string>

#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FileItemView.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FolderView.h"

namespace {

void buildExpansionFolderView(Merra::CDrawContext& canvas)
{
    Merra::CExpansionBrowser* page = Merra::CExpansionBrowser::build(nullptr, nullptr);
    page->setViewSize(Merra::CRect(0, 0, 420, 480));
    Merra::CExpansionBrowser_FolderViewContainer* container = page->folderViewContainer;
    container->folderView->rows.emplace_back().name = "Bass";
    container->folderView->recalculateLayout(false);
    container->folderView->setSelectedRow(0, false);
    Merra::CExpansionBrowser_FileItemView_List* list = container->fileItemView->list;
    list->entries.emplace_back().displayName = "Deep";
    list->showFavourites = true;
    list->recalculateLayout(false);
    container->setVisible(true);
    page->draw(&canvas);
    page->forget();
}

}  // namespace

QV_COVERAGE_PAGE("expansion folder view", buildExpansionFolderView);
