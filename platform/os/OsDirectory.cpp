#include "platform/os/OsDirectory.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/os/OsPath.h"

namespace os {

namespace {

bool isFolderEntry(DIR* directory, const dirent* entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat status {};
    if (fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISDIR(status.st_mode);
}

bool isDotEntry(const std::string& name) { return name == "." || name == ".."; }

}  // namespace

bool readDirectory(const char* folder, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    DIR* directory = opendir(nativePath(folder).c_str());
    if (!directory)
        return false;
    try {
        while (const dirent* entry = readdir(directory)) {
            DirectoryEntry& added = entries.emplace_back();
            added.name = entry->d_name;
            added.isFolder = isFolderEntry(directory, entry);
            added.isHidden = added.name[0] == '.' && !isDotEntry(added.name);
        }
    } catch (...) {
        closedir(directory);
        throw;
    }
    closedir(directory);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

bool createFolder(const char* path) { return mkdir(nativePath(path).c_str(), 0777) == 0; }

}  // namespace os
