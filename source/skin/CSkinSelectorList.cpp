#include "source/skin/CSkinSelector.h"

#include "CORE/CDirectoryIterator.h"
#include "CORE/PathUtils.h"
#include "source/engine/CQuorvel.h"
#include "source/skin/SkinOpening.h"

namespace Merra {

namespace {

const char* const kInternalSkins[] = {
    "internal@skins/factory.zip",
    "internal@skins/Miravelde_Cobalt-Blue.zip",
    "internal@skins/Miravelde_Chrono_Jade.zip",
    "internal@skins/Miravelde_Vintage.zip",
};

}  // namespace

void CSkinSelector::addInternalSkins(std::vector<std::string>& list)
{
    list.insert(list.end(), std::begin(kInternalSkins), std::end(kInternalSkins));
}

void CSkinSelector::fillSkinList(std::vector<std::string>& list)
{
    addInternalSkins(list);
    std::vector<std::string> names;
    Core::list_files(CQuorvel::getContentPath(kSkinsContentKind).c_str(), names);
    for (const std::string& name : names) {
        // Folders come as "/name"; hidden files begin with '.'.
        if (name.empty() || name[0] == '.' || name[0] == '/')
            continue;
        if (Core::has_extension(name.c_str(), "zip") || Core::has_extension(name.c_str(), "qv_skin"))
            list.push_back(name);
    }
}

}  // namespace Merra
