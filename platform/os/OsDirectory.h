#pragma once

#include <string>
#include <vector>

namespace os {

// One entry of a folder as the system lists it.
struct DirectoryEntry {
    std::string name;       // UTF-8, no folder
    bool isFolder = false;  // a symbolic link is never a folder: listings do not follow links
    bool isHidden = false;  // a name that starts with '.', other than "." and ".."
    bool isSystem = false;  // Linux has no such entries
};

// All entries of the folder, "." and ".." included, sorted bytewise by name so that listings
// come in the same order on every machine. False when the folder cannot be read.
bool readDirectory(const char* folder, std::vector<DirectoryEntry>& entries);

// Creates one folder level; false when it could not be made (it may exist already).
bool createFolder(const char* path);

}  // namespace os
