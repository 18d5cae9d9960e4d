#include "source/editor/osc/ShapeFolderMenu.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"

namespace {

constexpr int32_t kShapeKind = 5;

// The folders under a shape folder, relative to it with '/' separators, in name order.
std::vector<std::string> subFolders(const std::string& root)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error))
            found.push_back(std::filesystem::relative(it->path(), root, error).generic_string());
    std::sort(found.begin(), found.end());
    return found;
}

std::string menuPath(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '|');
    return text;
}

}  // namespace

void buildSampleConversionMenu(int32_t kind, Merra::COptionMenu* menu, std::vector<std::string>& folders,
                               const char* /*message*/)
{
    if (!menu)
        return;
    folders.clear();
    if (kind != kShapeKind)
        return;
    std::vector<CExpansion*> expansions;
    CExpansionManager::getInstance().getExpansionList(expansions);
    auto add = [&](const std::string& title, const std::string& folder) {
        if (Merra::CMenuItem* item = menu->addEntryByPath(menuPath(title).c_str()))
            item->setTag(int32_t(folders.size()) | (kind << 24));
        folders.push_back(folder);
    };
    for (CExpansion* expansion : expansions) {
        if (!expansion || expansion->kind != CExpansion::kFolder || expansion->shapesPath.empty())
            continue;
        std::error_code error;
        if (!std::filesystem::is_directory(expansion->shapesPath, error))
            continue;
        std::string root = expansion->shapesPath;
        while (root.size() > 1 && (root.back() == '/' || root.back() == '\\'))
            root.pop_back();
        const std::string title = std::string("Create shape|") + expansion->infoName;
        add(title + "/[root]", root + "/");
        for (const std::string& sub : subFolders(root))
            add(title + "/" + sub, root + "/" + sub + "/");
    }
}
