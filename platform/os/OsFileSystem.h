#pragma once

#include <cstdint>
#include <string>

namespace os {

struct PathInfo {
    bool isFolder = false;
    uint64_t size = 0;
};

// Status of what the path names (links followed); false when it cannot be examined.
bool pathInfo(const char* path, PathInfo& info);
// True when both paths name the same existing file.
bool sameFile(const char* a, const char* b);

// Removes a file (never a folder) or an empty folder.
bool removeFile(const char* path);
bool removeFolder(const char* path);

// Moves a file without ever losing data. With replace, an existing target is replaced
// atomically; without it, an existing target is never touched and the move fails. Across file
// systems the data is copied next to the target first and the source goes only once the copy
// is complete.
bool moveFile(const char* from, const char* to, bool replace);
// The move moveFile makes across file systems, on any two paths: the data is copied beside
// the target, placed under its name, and only then the source goes.
bool moveFileByCopying(const char* from, const char* to, bool replace);

// Creates a new, empty file under a fresh hidden name in the folder of the path, for content
// that replaces the path only once it is complete. Its path, or an empty text when the folder
// takes no new file.
std::string createFileBeside(const char* path);

enum AccessBits : uint32_t { kAccessExecute = 1, kAccessWrite = 2, kAccessRead = 4, kAccessExists = 8 };
// What the user may do with the path; 0 when it does not exist. A file without any write
// permission bit counts as read-only, also for a user who could write it anyway.
uint32_t accessRights(const char* path);

// The special folders of the program, without a trailing '/':
//   0 desktop, 1 common program files, 2 public documents, 3 common application data.
// Under QUORVEL_DATA_ROOT when it is set: <root>/Desktop, <root>/CommonFiles,
// <root>/PublicDocuments, <root>/ProgramData. Otherwise $HOME/Desktop,
// $XDG_DATA_HOME/CommonFiles, $HOME/Documents and $XDG_DATA_HOME (XDG_DATA_HOME defaulting to
// $HOME/.local/share). False for any other kind and when no home folder is known.
bool specialFolder(int kind, std::string& folder);

}  // namespace os
