#include "CORE/FileSystem.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "CORE/CDirectoryIterator.h"
#include "CORE/CFastFile.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "platform/os/OsDirectory.h"
#include "platform/os/OsFileSystem.h"

namespace Core {

namespace {

constexpr uint32_t kCopyBlockBytes = 512;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The copy loop shared by both copy functions.
bool copy_blocks(const char* source, const char* target, const std::function<bool()>* keep_going,
                 const std::function<void(float)>* progress, bool delete_on_cancel)
{
    CFastFile in;
    CFastFile out;
    // Linux would let the target's truncation empty the source; the system we stand in for
    // refuses to open a file for writing while it is open for reading.
    if (os::sameFile(source, target) || !in.open_path(source, CFastFile::kShareRead) ||
        !out.open_path(target, CFastFile::kWrite))
        return false;
    const int64_t sourceSize = in.size();
    const float total = sourceSize > 0 ? static_cast<float>(sourceSize) : 1.0f;
    char block[kCopyBlockBytes];
    float copied = 0.0f;
    bool cancelled = false;
    bool shortWrite = false;
    for (uint64_t got = in.read(block, sizeof block); got > 0 && !cancelled; got = in.read(block, sizeof block)) {
        const uint64_t written = out.write(block, got);
        copied += static_cast<float>(written);
        if (progress && *progress)
            (*progress)(copied / total);
        if (keep_going && *keep_going && !(*keep_going)())
            cancelled = true;
        if (written < got) {
            shortWrite = true;
            break;
        }
    }
    in.close();
    out.close();
    if (!cancelled)
        return !shortWrite;
    if (!delete_on_cancel)
        return true;
    remove_file(target);
    return false;
}

}  // namespace

uint64_t get_file_size(const char* path)
{
    os::PathInfo info;
    if (!os::pathInfo(path, info) || info.isFolder)
        return 0;
    return info.size;
}

bool file_exists(const char* path)
{
    os::PathInfo info;
    return os::pathInfo(path, info);
}

bool file_exists_str(const std::string& path) { return file_exists(path.c_str()); }

bool directory_exists(const char* path)
{
    std::string folder(path);
    if (folder.size() > 1 && is_separator(folder.back()))
        folder.pop_back();
    os::PathInfo info;
    return !folder.empty() && os::pathInfo(folder.c_str(), info) && info.isFolder;
}

bool create_directories(const char* path)
{
    std::string working(path);
    add_trailing_slash(working);
    replace_char(working, '\\', '/');
    // Each prefix up to a '/'; roots and existing folders refuse creation, which is fine.
    for (size_t slash = working.find('/'); slash != std::string::npos; slash = working.find('/', slash + 1))
        os::createFolder(working.substr(0, slash + 1).c_str());
    return directory_exists(path);
}

bool remove_directory_recursive(const char* folder)
{
    std::vector<std::string> names;
    list_files(folder, names);
    const std::string base(folder);
    for (const std::string& name : names) {
        if (name == "/." || name == "/..")
            continue;
        if (name[0] == '/') {
            // The folder mark doubles as the separator.
            if (!remove_directory_recursive((base + name).c_str()))
                return false;
            continue;
        }
        std::string file = base;
        add_trailing_slash(file);
        if (!os::removeFile((file + name).c_str()))
            return false;
    }
    return os::removeFolder(folder);
}

bool move_file(const std::string& source, const std::string& target, bool overwrite)
{
    return os::moveFile(source.c_str(), target.c_str(), overwrite);
}

bool remove_file(const char* path) { return os::removeFile(path); }

uint32_t query_file_access(uint32_t* result, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string path = vformat(format, arguments);
    va_end(arguments);
    return query_file_access_path(result, path.c_str());
}

uint32_t query_file_access_path(uint32_t* result, const char* path)
{
    const uint32_t rights = os::accessRights(path);
    if (result)
        *result = rights;
    return rights;
}

bool copy_file(const char* source, const char* target) { return copy_blocks(source, target, nullptr, nullptr, false); }

bool copy_file_with_progress(const char* source, const char* target, const std::function<bool()>& keep_going,
                             const std::function<void(float)>& progress, bool delete_on_cancel)
{
    return copy_blocks(source, target, &keep_going, &progress, delete_on_cancel);
}

int write_file_bytes(const char* path, const void* data, uint32_t count)
{
    CFastFile file;
    if (!file.open_path(path, CFastFile::kWrite))
        return -1;
    // No scrambling on this object, so the bytes are never changed.
    file.write(const_cast<void*>(data), count);
    return 0;
}

int read_file_bytes(const char* path, void* buffer, uint32_t count)
{
    if (!buffer)
        return 4;
    CFastFile file;
    if (!file.open_path(path, CFastFile::kShareRead))
        return -1;
    file.read(buffer, count);
    return 0;
}

char* get_special_folder(char* out, int kind, const char* sub_path, size_t out_size)
{
    if (out_size > 0)
        out[0] = 0;
    std::string folder;
    if (!os::specialFolder(kind, folder))
        return out;
    replace_char(folder, '\\', '/');
    add_trailing_slash(folder);
    if (sub_path)
        folder += sub_path;
    if (folder.size() < out_size)
        std::memcpy(out, folder.c_str(), folder.size() + 1);
    return out;
}

char* get_special_folder_static(char* out, int kind, const char* sub_path, size_t out_size)
{
    static char shared[2048];
    if (!out) {
        out = shared;
        out_size = sizeof shared;
    }
    // A failed lookup gives the empty text, never the bare sub-path.
    return get_special_folder(out, kind, sub_path, out_size);
}

}  // namespace Core
