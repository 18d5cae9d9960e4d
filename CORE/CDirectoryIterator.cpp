#include "CORE/CDirectoryIterator.h"

#include <algorithm>
#include <cstring>

#include "CORE/PathUtils.h"

namespace Core {

namespace {

// Names come back in at most 258 bytes of UTF-8, behind an optional folder mark.
constexpr size_t kNameBytes = 258;

constexpr uint32_t kEverything = CDirectoryIterator::kReturnHidden | CDirectoryIterator::kReturnSystem;

bool is_dot_entry(const std::string& name) { return name == "." || name == ".."; }

}  // namespace

CFileFinderEntry::CFileFinderEntry()
{
    name.reserve(255);
    path.reserve(1024);
}

bool CFileFinderEntry::has_extension(const char* extensions) const { return Core::has_extension(name.c_str(), extensions); }

bool CFileFinderEntry::name_equals(const char* text) const { return name == text; }

CDirectoryIterator::CDirectoryIterator(const char* folder_, bool create, uint32_t options_)
    : folder(folder_), options(options_)
{
    add_trailing_slash(folder);
    pattern.assign(folder, 0, folder.size() - 1);
    if (pattern.empty())
        pattern.assign(1, '/');  // a plain assignment trips a false gcc 12 -Wrestrict
    if (create)
        os::createFolder(pattern.c_str());
}

CDirectoryIterator::~CDirectoryIterator() { close(); }

void CDirectoryIterator::close()
{
    entries.clear();
    nextIndex = 0;
    searching = false;
}

const os::DirectoryEntry* CDirectoryIterator::step()
{
    if (!searching) {
        // A folder that cannot be read gives nothing now and is tried again on the next step.
        if (!os::readDirectory(pattern.c_str(), entries))
            return nullptr;
        searching = true;
        nextIndex = 0;
    }
    if (nextIndex >= entries.size())
        return nullptr;
    return &entries[nextIndex++];
}

bool CDirectoryIterator::hides(const os::DirectoryEntry& entry) const
{
    return (entry.isHidden && !(options & kReturnHidden)) || (entry.isSystem && !(options & kReturnSystem));
}

bool CDirectoryIterator::next(char* buffer)
{
    const os::DirectoryEntry* entry = step();
    if (!entry)
        return false;
    size_t used = 0;
    if (!hides(*entry)) {
        if (entry->isFolder)
            buffer[used++] = '/';
        const size_t length = std::min(entry->name.size(), kNameBytes);
        std::memcpy(buffer + used, entry->name.data(), length);
        used += length;
    }
    buffer[used] = 0;
    return true;
}

bool CDirectoryIterator::next_entry(CFileFinderEntry& result)
{
    const os::DirectoryEntry* entry = step();
    if (!entry)
        return false;
    if (hides(*entry)) {
        result.name.clear();
        result.path = folder;
        result.is_folder = 0;
        return true;
    }
    result.name.assign(entry->name, 0, kNameBytes);
    result.path = folder + result.name;
    result.is_folder = entry->isFolder ? 1 : 0;
    return true;
}

void list_files(const char* folder, std::vector<std::string>& names)
{
    CDirectoryIterator iterator(folder, false, kEverything);
    char name[kNameBytes + 2];
    while (iterator.next(name))
        names.emplace_back(name);
}

void list_files_recursive_step(const std::string& folder, const std::string& prefix, std::vector<std::string>& names,
                               int depth, int limit)
{
    CDirectoryIterator iterator(folder.c_str(), false, kEverything);
    CFileFinderEntry entry;
    while (iterator.next_entry(entry)) {
        if (is_dot_entry(entry.name))
            continue;
        // Below the first level a sub-folder is written like a file: its relative path.
        names.push_back(prefix + "/" + entry.name);
        if (entry.is_directory() && (depth < limit || limit < 0))
            list_files_recursive_step(folder + "/" + entry.name, prefix + "/" + entry.name, names, depth + 1, limit);
    }
}

void list_files_recursive(const char* folder, std::vector<std::string>& names, int depth)
{
    CDirectoryIterator iterator(folder, false, kEverything);
    CFileFinderEntry entry;
    const std::string base = iterator.get_folder().substr(0, iterator.get_folder().size() - 1);
    while (iterator.next_entry(entry)) {
        if (is_dot_entry(entry.name))
            continue;
        if (!entry.is_directory()) {
            names.push_back(entry.name);
            continue;
        }
        names.push_back("/" + entry.name);
        if (depth != 0)
            list_files_recursive_step(base + "/" + entry.name, "/" + entry.name, names, 1, depth);
    }
}

}  // namespace Core
