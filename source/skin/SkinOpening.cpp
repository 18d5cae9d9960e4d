#include "source/skin/SkinOpening.h"

#include <cstring>
#include <string>

#include "CORE/CDirectoryIterator.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"
#include "source/engine/CQuorvel.h"

namespace Merra {

namespace {

bool hasInternalPrefix(const char* name) { return std::strncmp(name, kInternalSkinPrefix, sizeof kInternalSkinPrefix - 1) == 0; }

// The name comes from a setting any user can edit: it may only name a file of the skins folder
// itself, never one in another folder.
bool staysInSkinsFolder(const char* name)
{
    return !std::strchr(name, '/') && !std::strchr(name, '\\') && std::strcmp(name, "..") != 0;
}

// The file of the folder that the name stands for: the name itself when it carries the
// extension, else the name with the extension in lower case or, when no such file exists, in
// whatever letter case a file of the folder carries it (skins copied from other systems keep
// ".ZIP"). Empty when the folder holds no such file.
std::string findSkinPath(const std::string& folder, const char* name, const char* extension)
{
    if (Core::has_extension(name, extension)) {
        const std::string path = folder + name;
        return Core::file_exists(path.c_str()) ? path : std::string();
    }
    const std::string lowerCasePath = folder + name + "." + extension;
    if (Core::file_exists(lowerCasePath.c_str()))
        return lowerCasePath;
    const size_t nameLength = std::strlen(name);
    Core::CDirectoryIterator files(folder.c_str(), false, 0);
    Core::CFileFinderEntry entry;
    while (files.next_entry(entry)) {
        const bool sameTitle = entry.name.size() == nameLength + 1 + std::strlen(extension) &&
                               entry.name.compare(0, nameLength, name) == 0 && entry.name[nameLength] == '.';
        if (entry.is_file() && sameTitle && entry.has_extension(extension))
            return entry.path;
    }
    return std::string();
}

bool isFactoryArchive(const ISkinFileContainer* container)
{
    return container && container->isInternal() && std::strcmp(container->getName(), kFactorySkinEntry) == 0;
}

}  // namespace

CSkinFileContainer_RESOURCE_ZIP* openResourceSkin(const char* name, bool openPack, bool closePack)
{
    // A thread with no archive open gets the main one; one already open may be any other.
    const bool mainPack = openPack && !Ostra::ResourceStore::isArchiveOpen();
    if (openPack)
        beginResourcePackAccess();
    CSkinFileContainer_RESOURCE_ZIP* container = nullptr;
    if (name) {
        const char* entry = hasInternalPrefix(name) ? name + sizeof kInternalSkinPrefix - 1 : name;
        int32_t size = 0;
        void* data = Ostra::ResourceStore::getResource(entry, &size);
        if (data && size > 0)
            container = mainPack ? CSkinFileContainer_RESOURCE_ZIP::createFromMainPack(name, entry, data, size)
                                 : CSkinFileContainer_RESOURCE_ZIP::create(name, data, size);
        Ostra::ResourceStore::releaseResource(data);
    }
    if (closePack)
        endResourcePackAccess();
    return container;
}

ISkinFileContainer* openSkinFile(const char* name)
{
    if (!name || !staysInSkinsFolder(name))
        return nullptr;
    std::string folder = CQuorvel::getContentPath(kSkinsContentKind);
    Core::add_trailing_slash(folder);
    const std::string zipPath = findSkinPath(folder, name, "zip");
    if (!zipPath.empty())
        return CSkinFileContainer_ZIPFile::create(zipPath.c_str());
    const std::string skinFilePath = findSkinPath(folder, name, "qv_skin");
    if (!skinFilePath.empty())
        return CSkinFileContainer_QuorvelSkinFile::create(skinFilePath.c_str());
    return nullptr;
}

ISkinFileContainer* openSkinContainer(const char* name, bool openPack, bool closePack, ISkinFileContainer* openFactory)
{
    // One open and one close around every read keeps the pack's nesting balanced.
    if (openPack)
        beginResourcePackAccess();
    ISkinFileContainer* container = nullptr;
    if (name)
        container = hasInternalPrefix(name) ? openResourceSkin(name, false, false) : openSkinFile(name);
    if (container && !container->isValid()) {
        container->release();
        container = nullptr;
    }
    if (!container && isFactoryArchive(openFactory)) {
        openFactory->remember();
        container = openFactory;
    }
    if (!container)
        container = openResourceSkin(kFactorySkinEntry, false, false);
    // The factory skin is always shipped; the pack's own files still beat a null skin.
    if (!container)
        container = new CSkinFileContainer_RESOURCE();
    if (closePack)
        endResourcePackAccess();
    return container;
}

}  // namespace Merra
