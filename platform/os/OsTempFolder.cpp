/*
 * Keeps files in a folder that only the current user can reach. Each file function first checks
 * that the name is plain, then opens the folder through openPrivateFolder, which verifies owner
 * and mode on the open descriptor. The file is reached relative to that same descriptor, so the
 * check and the use concern one folder even if the path is changed in between. The folder must
 * already exist, normally through makePrivateFolder, before a file call can succeed.
 */
#include "platform/os/OsTempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/OsFile.h"

namespace os {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

// A trailing '/' would make the system follow a link in the last component.
std::string withoutTrailingSlashes(const char* path)
{
    std::string text(path ? path : "");
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The *at calls resolve a name against the held folder, so a separator or ".." could lead out of
// it; null and empty names are refused too.
bool isPlainName(const char* name)
{
    return name && *name && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

// The folder open for the *at calls, or -1 when the path does not name a private folder.
int openPrivateFolder(const char* folder)
{
    const std::string path = withoutTrailingSlashes(folder);
    if (path.empty())
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    // The mask takes in the set-id and sticky bits and the match is exact: 0750 is refused, and so
    // is 01700.
    if (::fstat(fd, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 07777) != kPrivateFolderMode) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closes the held folder on every way out.
struct FolderHandle {
    int fd;
    ~FolderHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

std::string temporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return withoutTrailingSlashes(tmp && *tmp ? tmp : "/tmp");
}

uint32_t currentUserId() { return static_cast<uint32_t>(::geteuid()); }

bool makePrivateFolder(const char* folder)
{
    const std::string path = withoutTrailingSlashes(folder);
    if (path.empty())
        return false;
    if (::mkdir(path.c_str(), kPrivateFolderMode) == 0) {
        // The process's file-mode mask may have taken bits the owner needs.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat status {};
            if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid())
                ::fchmod(fd, kPrivateFolderMode);
            ::close(fd);
        }
    } else if (errno != EEXIST) {
        return false;
    }
    // New and existing folders pass the same check, so an EEXIST caused by a file, a link or
    // another user's folder still ends as false.
    FolderHandle handle{openPrivateFolder(path.c_str())};
    return handle.fd >= 0;
}

PrivateFileResult writePrivateFile(const char* folder, const char* name, const void* data, uint64_t size)
{
    if (!isPlainName(name) || (!data && size))
        return PrivateFileResult::kFailed;
    FolderHandle handle{openPrivateFolder(folder)};
    if (handle.fd < 0)
        return PrivateFileResult::kFailed;
    // O_EXCL makes the creation and the test for an existing entry one step, and a link in that
    // place counts as existing.
    const int file = ::openat(handle.fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (file < 0)
        return errno == EEXIST ? PrivateFileResult::kNameTaken : PrivateFileResult::kFailed;
    bool written = ::fchmod(file, kPrivateFileMode) == 0;
    written = written && writeFile(file, data, size) == size;
    // close stands first in the expression so that it runs even after a failed write; its own
    // failure counts too, since some file systems report lost data only there.
    written = (::close(file) == 0) && written;
    if (!written) {
        ::unlinkat(handle.fd, name, 0);
        return PrivateFileResult::kFailed;
    }
    return PrivateFileResult::kWritten;
}

bool readPrivateFile(const char* folder, const char* name, void* data, uint64_t size)
{
    if (!isPlainName(name) || (!data && size))
        return false;
    FolderHandle handle{openPrivateFolder(folder)};
    if (handle.fd < 0)
        return false;
    const int file = ::openat(handle.fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat status {};
    bool read = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                static_cast<uint64_t>(status.st_size) == size;
    read = read && readFile(file, data, size) == size;
    ::close(file);
    return read;
}

bool removePrivateFile(const char* folder, const char* name)
{
    if (!isPlainName(name))
        return false;
    FolderHandle handle{openPrivateFolder(folder)};
    // With flags 0 a folder is not removed, and for a link only the link goes, not its target.
    return handle.fd >= 0 && ::unlinkat(handle.fd, name, 0) == 0;
}

}  // namespace os
