#pragma once

#include <cstdint>
#include <string>

namespace os {

// The user's temporary folder: $TMPDIR when it is set and not empty, else /tmp; UTF-8, without
// a trailing '/' (unless it is the root folder).
std::string temporaryFolder();

// The numeric id of the user the process runs as, for per-user names in shared folders.
uint32_t currentUserId();

// Private folders: folders in shared places (the temporary folder) that only their user can
// reach, for files that nobody else may read, replace or redirect. A folder counts as private
// when its path names the folder itself, not a link, owned by the current user with mode 0700.
// Every file call below checks that again, holding the folder it checked, so a folder that was
// swapped for a link after it was made takes no file and gives none.

// Creates the folder with mode 0700 when it is missing (its parent must exist); true when the
// path then names a private folder. A folder that is not private is left as it is.
bool makePrivateFolder(const char* folder);

enum class PrivateFileResult {
    kWritten,
    kNameTaken,  // something already has the name (a link included); nothing was touched
    kFailed,     // not a private folder, or the bytes could not all be written (nothing is left)
};

// Creates a new file of the bytes, readable and writable by the user only, in a private folder;
// never through a link and never over an existing entry. The name is one plain file name.
PrivateFileResult writePrivateFile(const char* folder, const char* name, const void* data, uint64_t size);

// Reads a file of a private folder that holds exactly size bytes (not through a link); false
// when it is missing, of another size or cannot be read whole.
bool readPrivateFile(const char* folder, const char* name, void* data, uint64_t size);

// Removes a file of a private folder; false when it was not there or may not be removed.
bool removePrivateFile(const char* folder, const char* name);

}  // namespace os
