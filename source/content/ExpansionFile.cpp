#include "source/content/ExpansionFile.h"

#include <cstdlib>
#include <cstring>

#include "CORE/CFastFile.h"
#include "CORE/PathUtils.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"

namespace {

std::shared_ptr<CExpansion> ownerOf(CExpansion* expansion)
{
    return expansion ? expansion->weak_from_this().lock() : nullptr;
}

}  // namespace

ExpansionFile::ExpansionFile(CExpansion* expansion, std::string absolutePath, std::string contentReference)
    : expansion(expansion), keepAlive(ownerOf(expansion)), absolutePath(std::move(absolutePath)),
      contentReference(std::move(contentReference))
{
}

ExpansionFile::ExpansionFile(CExpansion* expansion, const char* relativePath)
    : expansion(expansion), keepAlive(ownerOf(expansion))
{
    const char* relative = relativePath ? relativePath : "";
    if (expansion) {
        absolutePath = expansion->rootPath + relative;
        char reference[CExpansion::kReferenceCapacity];
        contentReference = expansion->makeContentReference(relative, reference);
    } else {
        absolutePath = relative;
        contentReference = relative;
    }
}

int ExpansionFile::getKind() const
{
    return expansion != nullptr && expansion->kind == CExpansion::kContainer ? kInContainer : kOnDisk;
}

void* ExpansionFile::readData(uint64_t* size)
{
    if (size != nullptr)
        *size = 0;
    uint64_t bytes = 0;
    void* data = nullptr;
    if (getKind() == kInContainer) {
        const char* name = absolutePath.c_str() + (!absolutePath.empty() && absolutePath[0] == '/' ? 1 : 0);
        void* entry = expansion->readContainerEntry(name, &bytes);
        if (entry == nullptr)
            return nullptr;
        // Readers may treat the bytes as text: a zero follows them, as it does for disk files.
        data = std::realloc(entry, bytes + 1);
        if (data == nullptr) {
            std::free(entry);
            return nullptr;
        }
        static_cast<char*>(data)[bytes] = 0;
    } else {
        Core::CFastFile file;
        data = file.read_all_path(absolutePath.c_str(), &bytes);
        if (data == nullptr)
            return nullptr;
    }
    if (size != nullptr)
        *size = bytes;
    return data;
}

void ExpansionFile::renameInPresetFolderList(const char* newPath)
{
    if (expansion == nullptr || expansion->manager == nullptr || newPath == nullptr)
        return;
    CExpansionManager& manager = *expansion->manager;
    if (manager.presetFolderList.entries.empty())
        manager.rebuildPresetFolderList();
    const std::string fileName = Core::get_file_title_str(newPath) + Core::get_file_extension_str(newPath);
    SharedContentWriteGuard writing(manager.lock);
    for (ContentListEntry& entry : manager.presetFolderList.entries) {
        if (entry.expansion == expansion && contentReference == entry.reference) {
            entry.rename(fileName.c_str());
            return;
        }
    }
}
