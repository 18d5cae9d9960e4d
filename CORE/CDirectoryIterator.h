#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/OsDirectory.h"

namespace Core {

// One listed entry: its name, the iterator's folder followed by the name, and the folder flag.
class CFileFinderEntry {
public:
    CFileFinderEntry();

    bool is_directory() const { return is_folder != 0; }
    bool is_file() const { return is_folder == 0; }
    // Core::has_extension on the name.
    bool has_extension(const char* extensions) const;
    // Same bytes, same length.
    bool name_equals(const char* text) const;

    std::string name;
    std::string path;
    int32_t is_folder = 0;
};

// Walks one folder entry by entry, in bytewise name order, "." and ".." included.
class CDirectoryIterator {
public:
    enum Options : uint32_t {
        kReturnHidden = 1,  // names that start with '.'
        kReturnSystem = 2,  // Linux has no system entries; kept for callers that pass it
    };

    // The folder is created first (one level, errors ignored) when create is set.
    CDirectoryIterator(const char* folder, bool create, uint32_t options);
    ~CDirectoryIterator();

    CDirectoryIterator(const CDirectoryIterator&) = delete;
    CDirectoryIterator& operator=(const CDirectoryIterator&) = delete;

    // False at the end. Otherwise the next name into the buffer (at least 259 bytes): "/" and
    // the name for a folder, the name for a file, an empty text for an entry the options hide.
    bool next(char* buffer);
    // False at the end. A hidden entry gives an empty name, the folder as path and a clear flag.
    bool next_entry(CFileFinderEntry& entry);
    // Ends the search; the next step starts again at the first entry.
    void close();

    const std::string& get_folder() const { return folder; }

private:
    // The next raw entry, starting the search when none is running; null at the end.
    const os::DirectoryEntry* step();
    bool hides(const os::DirectoryEntry& entry) const;

    std::string folder;   // ends in '/' or '\'
    std::string pattern;  // the folder without its trailing separator: what the system lists
    uint32_t options;
    std::vector<os::DirectoryEntry> entries;
    size_t nextIndex = 0;
    bool searching = false;
};

// Appends the marked names of all entries of the folder, hidden ones and "/." and "/.." included.
void list_files(const char* folder, std::vector<std::string>& names);

// Appends the folder's entries and, down to the depth limit (negative: no limit), those of its
// sub-folders in pre-order: "File" and "/Sub" at the top, "/Sub/File" and "/Sub/Deeper" below.
void list_files_recursive(const char* folder, std::vector<std::string>& names, int depth);

// One sub-folder at depth d whose entries are prefixed by the given relative path.
void list_files_recursive_step(const std::string& folder, const std::string& prefix, std::vector<std::string>& names,
                               int depth, int limit);

}  // namespace Core
