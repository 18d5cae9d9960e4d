#pragma once

#include <cstdint>

namespace os {

// An open file of the system; kInvalidFileHandle when none.
using FileHandle = int;
constexpr FileHandle kInvalidFileHandle = -1;

enum FileOpenFlags : uint32_t {
    kFileWrite = 1,         // write only; otherwise read only, and the file must exist
    kFileKeepContents = 2,  // with kFileWrite: an existing file is not emptied
    kFileRandomAccess = 4,  // access hint; otherwise sequential
};

// Opens a file; a file opened for writing is created when missing.
FileHandle openFile(const char* path, uint32_t flags);
// Transfer at the system's file pointer; the result is what was moved before an error or the
// end of the file.
uint64_t readFile(FileHandle file, void* buffer, uint64_t count);
uint64_t writeFile(FileHandle file, const void* buffer, uint64_t count);
// Origin 0 start, 1 current, 2 end. The new file pointer, or -1 when the system refuses (the
// pointer then stays where it was).
int64_t seekFile(FileHandle file, int64_t offset, int origin);
// The file's current size, or -1.
int64_t fileSize(FileHandle file);
bool closeFile(FileHandle file);

}  // namespace os
