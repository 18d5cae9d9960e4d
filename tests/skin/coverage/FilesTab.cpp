// The FILES tab's folder tree and file list: a drive, a folder, a file entry and the list read
// their colours and draw once.
#include "KeyCoverage.h"
#include "lib/Merra_CDrawContext.h"
#include "source/content/browser/CDrivesFolder.h"
#include "source/content/browser/CFileView.h"

namespace {

void buildFilesTab(Merra::CDrawContext& canvas)
{
    Merra::CDrivesRoot drive("Drive (/)", nullptr, nullptr);
    Merra::CDrivesFolder folder("Samples", &drive, nullptr);
    const Merra::CRect row(0, 0, 200, 16);
    drive.drawFolder(&canvas, row, 0);
    folder.drawFolder(&canvas, row, 0);
    const Merra::CFolderItem::FileEntry entry{"/Samples/kick.wav", "kick.wav", Merra::CFolderItem::kFileSample};
    folder.drawFile(&canvas, row, &entry, 0);
    auto* files = new Merra::CFileView(Merra::CRect(0, 0, 200, 100), nullptr, nullptr, nullptr);
    files->setFolder(&folder);
    files->drawRect(&canvas, files->getViewSize());
    files->forget();
}

}  // namespace

QV_COVERAGE_PAGE("files tab", buildFilesTab);
