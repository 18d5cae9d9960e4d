/*
 * Fills an open root item with the computer's drives once, while the source is constructed. Each
 * drive's root text is turned into an entry of the shared item list, and that entry is the key by
 * which an existing child is recognised.
 */
#include "source/content/browser/GUI_DrivedFolderSource.h"

#include <string>

#include "CORE/CString.h"
#include "CORE/DriveList.h"
#include "CORE/PathUtils.h"
#include "source/content/browser/CDrivesFolder.h"
#include "source/files/CDatabaseItemList.h"

namespace Merra {

namespace {

constexpr int kFolderEntryFlag = 1;

}  // namespace

GUI_DrivedFolderSource::GUI_DrivedFolderSource() : root_(nullptr, nullptr, nullptr)
{
    root_.setExpanded(true);
    readDrives();
}

std::string GUI_DrivedFolderSource::driveName(const std::string& drivePath)
{
    // "C:/" is shown as "Drive (C:)", while "/", a single character, stays whole.
    const std::string shown = drivePath.size() > 1 ? drivePath.substr(0, drivePath.size() - 1) : drivePath;
    return "Drive (" + shown + ")";
}

void GUI_DrivedFolderSource::readDrives()
{
    Core::DriveCursor cursor;
    Core::get_logical_drives(cursor);
    // Drives met again are marked present in the loop, so the removal at the end takes only those
    // that were not met.
    root_.markChildrenAbsent();
    Core::CStringBufferd<260> label;
    Core::CStringBufferd<2048> rootText;
    // Without a space output only the roots are read, never the volumes.
    while (Core::next_drive_info(cursor, label, &rootText, nullptr) != Core::kDriveKindNone) {
        const char* rootPath = rootText.get();
        database_item_t* entry = getDatabaseItemList().collect(rootPath, kFolderEntryFlag);
        if (CFolderItem* known = root_.findChild(entry)) {
            known->markPresent();
            continue;
        }
        auto* drive = new CDrivesRoot(rootPath, nullptr, entry);
        std::string path = rootPath;
        Core::convert_slashes_str(2, &path);
        Core::add_trailing_slash(path);
        drive->setPath(path);
        // Named after the trailing slash is ensured, because driveName drops the last character
        // whatever it is.
        drive->setName(driveName(path).c_str());
        root_.addChild(drive);
    }
    root_.removeAbsentChildren();
}

}  // namespace Merra
