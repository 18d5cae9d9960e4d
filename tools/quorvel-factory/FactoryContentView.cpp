/*
 * Moves the expansion folder into a temporary content location, points the setting there and
 * rescans; the destructor undoes this.
 */
#include "FactoryContentView.h"

#include <filesystem>

#include "source/content/CExpansionManager.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"

namespace factory {

namespace fs = std::filesystem;

FactoryContentView::FactoryContentView(const std::string& expansionRoot)
{
    std::error_code failed;
    fs::path root = fs::absolute(expansionRoot, failed).lexically_normal();
    // A trailing slash leaves the filename empty. Dropping it makes "out/Lib/" and "out/Lib" both
    // use "out/Lib.view".
    if (root.filename().empty())
        root = root.parent_path();
    const fs::path location = root.parent_path() / (root.filename().string() + ".view");
    fs::remove_all(location, failed);
    fs::create_directories(location / "expansions", failed);
    const fs::path moved = location / "expansions" / "Factory.qvxp";
    fs::rename(root, moved, failed);
    // The setting is still untouched here, so on failure ready_ stays false and the destructor has
    // nothing to undo.
    if (failed)
        return;
    root_ = root.string();
    moved_ = moved.string();
    CQuorvel::getContentPath(0);  // registers the setting on a fresh account
    previous_ = CConfigStore::getValue("ContentLocation");
    location_ = location.string() + "/";
    CConfigStore::getValue("ContentLocation") = location_;
    CExpansionManager::getInstance().rescan();
    ready_ = true;
}

FactoryContentView::~FactoryContentView()
{
    if (!ready_)
        return;
    CConfigStore::getValue("ContentLocation") = previous_;
    std::error_code failed;
    // The folder lies inside the temporary location, so it has to move out before that location is
    // deleted.
    fs::rename(moved_, root_, failed);
    CExpansionManager::getInstance().rescan();
    fs::remove_all(location_, failed);
}

}  // namespace factory
