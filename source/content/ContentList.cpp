#include "source/content/ContentList.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "CORE/CDirectoryIterator.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "source/content/CExpansion.h"
#include "source/content/SharedContentLock.h"

void copyIntoField(char* field, size_t capacity, const char* text)
{
    const size_t length = text ? std::min(std::strlen(text), capacity - 1) : 0;
    if (length)
        std::memcpy(field, text, length);
    field[length] = 0;
}

namespace {

bool endsWithSeparator(const std::string& text)
{
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

std::string fileNameOf(const char* path)
{
    return Core::get_file_title_str(path) + Core::get_file_extension_str(path);
}

}  // namespace

void ContentListEntry::rename(const char* newFileName)
{
    const char* fileName = newFileName ? newFileName : "";
    copyIntoField(name, kNameCapacity, fileName);

    std::string newPath = folder;
    if (!newPath.empty() && !endsWithSeparator(newPath))
        newPath += '/';
    copyIntoField(path, kPathCapacity, (newPath + fileName).c_str());

    std::string newReference = Core::get_file_directory_str(reference);
    if (!newReference.empty() && !endsWithSeparator(newReference))
        newReference += '/';
    copyIntoField(reference, kPathCapacity, (newReference + fileName).c_str());
}

bool lessContentPath(const ContentListEntry& a, const ContentListEntry& b)
{
    return Core::compare_natural_nocase(a.path, b.path) < 0;
}

void ContentList::clear()
{
    entries.clear();
    folders.clear();
}

void ContentList::addFolder(CExpansion* expansion, const char* folder, bool sortAfter)
{
    const std::string text = folder ? folder : "";
    for (const ::ContentFolder& known : folders) {
        if (known.expansion == expansion && known.folder == text) {
            addFolderFiles(expansion, text.c_str());
            return;
        }
    }
    folders.push_back({expansion, text});
    addFolderFiles(expansion, text.c_str());
    if (sortAfter)
        std::sort(entries.begin(), entries.end(), lessContentPath);
}

void ContentList::addFolderFiles(CExpansion* expansion, const char* folder)
{
    const std::string text = folder ? folder : "";
    std::vector<std::string> files;
    if (expansion)
        expansion->collectContentFiles(files, text.c_str(), true);
    else
        Core::list_files_recursive(text.c_str(), files, 3);

    std::erase_if(entries, [&](const ContentListEntry& entry) {
        return entry.expansion == expansion && entry.folder == text;
    });
    for (const std::string& file : files) {
        // Tuning side files travel with their sample and are never offered on their own.
        if (Core::has_extension(file.c_str(), "tune"))
            continue;
        ContentListEntry& entry = entries.emplace_back();
        entry.expansion = expansion;
        copyIntoField(entry.name, ContentListEntry::kNameCapacity, fileNameOf(file.c_str()).c_str());
        copyIntoField(entry.expansionName, ContentListEntry::kNameCapacity, expansion ? expansion->infoName : "");
        copyIntoField(entry.path, ContentListEntry::kPathCapacity, file.c_str());
        if (expansion)
            expansion->makeContentReference(file.c_str(), entry.reference);
        else
            copyIntoField(entry.reference, ContentListEntry::kPathCapacity, file.c_str());
        entry.folder = text;
    }
}

void ContentList::rebuild()
{
    entries.clear();
    // A registration may not add folders here, but the copy keeps the walk safe all the same.
    const std::vector<::ContentFolder> registered = folders;
    for (const ::ContentFolder& record : registered)
        addFolderFiles(record.expansion, record.folder.c_str());
    sortByReference();
}

void ContentList::sortByReference()
{
    std::sort(entries.begin(), entries.end(), [](const ContentListEntry& a, const ContentListEntry& b) {
        return Core::compare_natural_nocase(a.reference, b.reference) < 0;
    });
}

void ContentList::removeExpansion(const CExpansion* expansion)
{
    std::erase_if(folders, [&](const ::ContentFolder& record) { return record.expansion == expansion; });
    std::erase_if(entries, [&](const ContentListEntry& entry) { return entry.expansion == expansion; });
}

void ContentList::copyEntries(std::vector<ContentListEntry>& out) const
{
    if (guard) {
        std::shared_lock<SharedContentLock> reading(*guard);
        out = entries;
        return;
    }
    out = entries;
}

void ContentList::swapContents(ContentList& other) noexcept
{
    folders.swap(other.folders);
    entries.swap(other.entries);
}
