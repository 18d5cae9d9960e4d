#pragma once

// The FILES tab's folder tree over the computer's drives: an unnamed, open root whose children
// are the drives present when the source is built. Deleting the source deletes the tree.

#include "source/content/browser/CFolderItem.h"

namespace Merra {

class GUI_DrivedFolderSource : public IFolderDataSource {
public:
    GUI_DrivedFolderSource();
    ~GUI_DrivedFolderSource() override = default;

    CFolderItem* getRoot() override { return &root_; }

    // "Drive (" + the drive's path without its last '/' + ")"; the root folder "/" keeps it.
    static std::string driveName(const std::string& drivePath);

private:
    // The drives in letter order; a drive already listed keeps its item.
    void readDrives();

    CFolderItem root_;
};

}  // namespace Merra
