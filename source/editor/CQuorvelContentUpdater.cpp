/*
 * Checks whether the preset files of the update table exist and offers to install them when one is
 * missing. The archive is read only inside the box's handler, once the user has pressed OK, and
 * goes to the import dialog of the frame found before the box opened.
 */
#include "source/editor/CQuorvelContentUpdater.h"

#include <string>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"
#include "lib/Merra_CFrame.h"
#include "source/content/ContentImportDialog.h"
#include "source/editor/ViewMessageBox.h"
#include "source/engine/CQuorvel.h"

namespace {

constexpr const char* kUpdateArchive = "updates/settings_update.zip";

}  // namespace

bool CQuorvelContentUpdater::isUpdateNeeded()
{
    for (const UpdateCheckEntry& entry : kUpdateCheckTable) {
        std::string path = CQuorvel::getContentPath(entry.kind);
        Core::add_trailing_slash(path);
        path += entry.relativePath;
        if (!Core::file_exists(path.c_str()))
            return true;
    }
    return false;
}

void CQuorvelContentUpdater::open_content_updater(Merra::CView* view)
{
    Merra::CFrame* frame = dynamic_cast<Merra::CFrame*>(view);
    if (!frame && view)
        frame = view->getFrame();
    // Without a frame the import dialog would have no place to open, so the question is not asked.
    if (!frame)
        return;
    Merra::showMessageBox(
        view, "OK|CANCEL",
        [frame](int32_t button) {
            if (button != 0)
                return;
            Merra::beginResourcePackAccess();
            int32_t size = 0;
            void* data = Ostra::ResourceStore::getResource(kUpdateArchive, &size);
            // A missing or empty archive opens no dialog, and the user gets no message about it.
            if (data && size > 0)
                Merra::openContentImportDialogForData(data, size, frame, true);
            Ostra::ResourceStore::releaseResource(data);
            Merra::endResourcePackAccess();
        },
        0, nullptr, "Question", "%s",
        "There is an update for the module-presets (ie. Arpeggiator).\nDo you want to install it?");
}
