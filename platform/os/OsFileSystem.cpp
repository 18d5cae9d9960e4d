/*
 * Answers questions about paths and moves, creates and removes files, passing caller paths through
 * nativePath before the system sees them. A move first tries a rename, and only a cross-device
 * refusal sends it to the copying route. That route fills a temporary file in the target's folder,
 * renames it into place and removes the source last, so the order of its steps matters. Special
 * folders are derived from environment variables on each call.
 */
#include "platform/os/OsFileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/os/OsFile.h"
#include "platform/os/OsPath.h"

namespace os {

namespace {

bool statPath(const std::string& path, struct stat& status) { return ::stat(path.c_str(), &status) == 0; }

std::string folderOf(const std::string& path)
{
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file system cannot do the requested kind of rename, as opposed to refusing this one.
bool isUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EPERM; }

// Gives 'from' the name 'to' unless 'to' exists; never replaces anything.
bool renameNoReplace(const std::string& from, const std::string& to)
{
    // The kernel tests for the target and renames in one step, so a file that another process
    // creates meanwhile is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (!isUnsupported(errno))
        return false;
    // File systems without an exclusive rename: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

bool copyContents(int source, int target)
{
    std::vector<char> block(1 << 16);
    for (;;) {
        const uint64_t got = readFile(source, block.data(), block.size());
        if (got == 0)
            return true;
        // A short count means the write stopped early, for example on a full disk.
        if (writeFile(target, block.data(), got) != got)
            return false;
    }
}

// A complete copy of the source under a fresh name in the target's folder, or an empty text.
std::string copyBesideTarget(const std::string& from, const std::string& to)
{
    struct stat status {};
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return {};
    // Examined through the open descriptor, so type and permissions belong to the very file being
    // copied, even if the path is renamed meanwhile.
    if (::fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(source);
        return {};
    }
    // The target's own folder is used so that the final rename need not cross file systems.
    // mkostemp writes the chosen name over the X's in this string, which is why it is the result.
    std::string temporary = folderOf(to) + "/.quorvel-move-XXXXXX";
    const int target = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (target < 0) {
        ::close(source);
        return {};
    }
    bool copied = copyContents(source, target);
    // mkostemp creates the file for its owner alone; this restores the source's permission bits,
    // unaffected by the umask.
    copied = copied && ::fchmod(target, status.st_mode & 07777) == 0;
    // The data must reach the disk before the caller deletes the source, or a crash could lose
    // both.
    copied = copied && ::fsync(target) == 0;
    // The close stands first so that it runs even after a failed step; its own failure also spoils
    // the copy.
    copied = (::close(target) == 0) && copied;
    ::close(source);
    if (!copied) {
        ::unlink(temporary.c_str());
        return {};
    }
    return temporary;
}

bool moveByCopying(const std::string& from, const std::string& to, bool replace)
{
    // Two names of one file (bind mounts give EXDEV too): like rename, nothing is done, for
    // the copy placed over the target would be deleted with the source.
    if (sameFile(from.c_str(), to.c_str()))
        return replace;
    struct stat existing {};
    // lstat does not follow links, so a dangling symbolic link also counts as an existing target.
    if (!replace && ::lstat(to.c_str(), &existing) == 0)
        return false;  // saves the copy; the exclusive rename below decides in the end
    const std::string copy = copyBesideTarget(from, to);
    if (copy.empty())
        return false;
    const bool placed = replace ? ::rename(copy.c_str(), to.c_str()) == 0 : renameNoReplace(copy, to);
    if (!placed) {
        ::unlink(copy.c_str());
        return false;
    }
    // False here means the source could not be removed; the target is already in place, so both
    // files exist.
    return ::unlink(from.c_str()) == 0;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string dataHome()
{
    const std::string configured = environment("XDG_DATA_HOME");
    // Relative values are to be ignored.
    if (!configured.empty() && configured[0] == '/')
        return configured;
    const std::string home = environment("HOME");
    return home.empty() ? std::string() : home + "/.local/share";
}

}  // namespace

bool pathInfo(const char* path, PathInfo& info)
{
    struct stat status {};
    // On failure info keeps its former values.
    if (!statPath(nativePath(path), status))
        return false;
    info.isFolder = S_ISDIR(status.st_mode);
    info.size = static_cast<uint64_t>(status.st_size);
    return true;
}

bool sameFile(const char* a, const char* b)
{
    struct stat first {}, second {};
    // Inode numbers are unique only within one device, so both numbers must match.
    return statPath(nativePath(a), first) && statPath(nativePath(b), second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool removeFile(const char* path) { return ::unlink(nativePath(path).c_str()) == 0; }

bool removeFolder(const char* path) { return ::rmdir(nativePath(path).c_str()) == 0; }

bool moveFile(const char* fromPath, const char* toPath, bool replace)
{
    const std::string from = nativePath(fromPath);
    const std::string to = nativePath(toPath);
    const bool moved = replace ? ::rename(from.c_str(), to.c_str()) == 0 : renameNoReplace(from, to);
    // errno is read only after a failure, where it still holds the error of the last system call
    // in the rename attempt.
    if (moved || errno != EXDEV)
        return moved;
    return moveByCopying(from, to, replace);
}

bool moveFileByCopying(const char* fromPath, const char* toPath, bool replace)
{
    return moveByCopying(nativePath(fromPath), nativePath(toPath), replace);
}

std::string createFileBeside(const char* pathText)
{
    // Shared by all threads, so simultaneous calls draw different numbers; the process id in the
    // name separates processes.
    static std::atomic<uint32_t> counter{0};
    const std::string path = nativePath(pathText);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // For "/x/song.mid" in process 42 with the counter at 0, the candidate becomes
    // "/x/.song.mid.42.0.part". Cutting the name at 64 bytes leaves room for the additions within
    // the usual 255-byte limit.
    const std::string stem = folderOf(path) + "/." + name.substr(0, 64) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem + std::to_string(counter.fetch_add(1)) + ".part";
        // O_EXCL makes the open fail on a name already taken, such as a leftover of an earlier
        // process with the same id, and the loop then tries the next number.
        const int file = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0) {
            ::close(file);
            return candidate;
        }
        // Other errors, such as a missing folder, would not change with another name.
        if (errno != EEXIST)
            break;
    }
    return {};
}

uint32_t accessRights(const char* pathText)
{
    const std::string path = nativePath(pathText);
    struct stat status {};
    if (!statPath(path, status))
        return 0;
    uint32_t rights = kAccessExists;
    if (::access(path.c_str(), X_OK) == 0)
        rights |= kAccessExecute;
    // For the superuser access grants writing whatever the mode, hence the second test: a file of
    // mode 0444 yields 8 + 4 = 12, without the write bit.
    if (::access(path.c_str(), W_OK) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        rights |= kAccessWrite;
    if (::access(path.c_str(), R_OK) == 0)
        rights |= kAccessRead;
    return rights;
}

bool specialFolder(int kind, std::string& folder)
{
    static const char* const kUnderDataRoot[] = {"Desktop", "CommonFiles", "PublicDocuments", "ProgramData"};
    folder.clear();
    if (kind < 0 || kind > 3)
        return false;
    const std::string root = environment("QUORVEL_DATA_ROOT");
    if (!root.empty()) {
        folder = nativePath(root.c_str());
        // A root ending up as "/d" or "/d/" gives "/d/CommonFiles" for kind 1 either way.
        if (folder.back() != '/')
            folder += '/';
        folder += kUnderDataRoot[kind];
        return true;
    }
    const std::string home = environment("HOME");
    const std::string data = dataHome();
    switch (kind) {
    case 0:
        folder = home.empty() ? "" : home + "/Desktop";
        break;
    case 1:
        folder = data.empty() ? "" : data + "/CommonFiles";
        break;
    case 2:
        folder = home.empty() ? "" : home + "/Documents";
        break;
    default:
        folder = data;
        break;
    }
    // Kinds 1 and 3 can succeed without HOME when XDG_DATA_HOME holds an absolute path.
    return !folder.empty();
}

}  // namespace os
