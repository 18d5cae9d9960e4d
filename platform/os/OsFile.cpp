/*
 * Wraps POSIX file descriptors in calls that report failure by value: -1, false or a short byte
 * count. Reads and writes share one loop that splits big requests and resumes after partial
 * transfers. The position belongs to the open file in the kernel, so reads, writes and seeks on
 * one handle all move it.
 */
#include "platform/os/OsFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/OsPath.h"

namespace os {

namespace {

// One system transfer moves at most this much; larger requests loop.
constexpr uint64_t kChunkBytes = 1u << 30;

// Repeats a system transfer until count bytes moved, the end came or an error other than an
// interruption stopped it.
template <typename Transfer>
uint64_t transferAll(uint64_t count, Transfer transfer)
{
    uint64_t done = 0;
    while (done < count) {
        // With count at 2.5 GiB the steps are 1 GiB, 1 GiB and 0.5 GiB, provided each moves in
        // full.
        const ssize_t moved = transfer(done, static_cast<size_t>(std::min(count - done, kChunkBytes)));
        // An interrupted call moved nothing, so it is repeated at the same offset.
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            break;
        done += static_cast<uint64_t>(moved);
    }
    return done;
}

}  // namespace

FileHandle openFile(const char* path, uint32_t flags)
{
    int mode = O_CLOEXEC;
    // kFileKeepContents leaves the position at 0, so writing overwrites from the start unless the
    // caller seeks first.
    if (flags & kFileWrite)
        mode |= O_WRONLY | O_CREAT | ((flags & kFileKeepContents) ? 0 : O_TRUNC);
    else
        mode |= O_RDONLY;
    const int file = ::open(nativePath(path).c_str(), mode, 0666);
    if (file < 0)
        return kInvalidFileHandle;
    posix_fadvise(file, 0, 0, (flags & kFileRandomAccess) ? POSIX_FADV_RANDOM : POSIX_FADV_SEQUENTIAL);
    return file;
}

uint64_t readFile(FileHandle file, void* buffer, uint64_t count)
{
    return transferAll(count, [&](uint64_t done, size_t step) { return ::read(file, static_cast<char*>(buffer) + done, step); });
}

uint64_t writeFile(FileHandle file, const void* buffer, uint64_t count)
{
    return transferAll(count, [&](uint64_t done, size_t step) {
        return ::write(file, static_cast<const char*>(buffer) + done, step);
    });
}

int64_t seekFile(FileHandle file, int64_t offset, int origin)
{
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Checked first because origin indexes the table below.
    if (file < 0 || origin < 0 || origin > 2)
        return -1;
    const off_t position = ::lseek(file, static_cast<off_t>(offset), kWhence[origin]);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t fileSize(FileHandle file)
{
    struct stat status {};
    if (file < 0 || ::fstat(file, &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

bool closeFile(FileHandle file) { return file >= 0 && ::close(file) == 0; }

}  // namespace os
