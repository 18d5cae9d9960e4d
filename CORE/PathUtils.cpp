#include "CORE/PathUtils.h"

#include <algorithm>
#include <cstring>

#include "CORE/StringUtils.h"

namespace Core {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Offsets of the parts of a path, after the one rule that every split operation follows.
struct PathParts {
    size_t driveEnd = 0;       // 2 with a drive, else 0; the examined part starts here
    size_t folderEnd = 0;      // name start
    size_t nameEnd = 0;        // extension start, or the end of the examined part
    size_t extensionBegin = 0;
    size_t extensionEnd = 0;
};

PathParts split_parts(const char* path)
{
    PathParts parts;
    const size_t length = std::strlen(path);
    if (length >= 2 && path[1] == ':')
        parts.driveEnd = 2;
    const size_t start = parts.driveEnd;
    const char* colon = std::strchr(path + start, ':');
    const size_t end = colon ? static_cast<size_t>(colon - path) : length;

    size_t dot = end;
    for (size_t i = end; i > start; --i) {
        const char c = path[i - 1];
        if (is_separator(c))
            break;
        if (c == '.') {
            dot = i - 1;
            break;
        }
    }
    size_t nameStart = start;
    for (size_t i = dot; i > start; --i) {
        if (is_separator(path[i - 1])) {
            nameStart = i;
            break;
        }
    }
    parts.folderEnd = nameStart;
    parts.nameEnd = dot;
    // With a dot the extension runs to the end of the whole path; without one it is the ':'
    // and what follows it, if anything.
    parts.extensionBegin = dot < end ? dot : end;
    parts.extensionEnd = length;
    return parts;
}

char* write_part(char* out, const char* begin, size_t count)
{
    count = std::min(count, kPathPartBytes);
    std::memmove(out, begin, count);
    out[count] = 0;
    return out;
}

std::string directory_of(const char* path)
{
    const PathParts parts = split_parts(path);
    return std::string(path, parts.folderEnd);
}

std::string title_of(const char* path)
{
    const PathParts parts = split_parts(path);
    return std::string(path + parts.folderEnd, parts.nameEnd - parts.folderEnd);
}

std::string extension_of(const char* path)
{
    const PathParts parts = split_parts(path);
    return std::string(path + parts.extensionBegin, parts.extensionEnd - parts.extensionBegin);
}

bool extension_equals(const std::string& extension, const std::string& entry)
{
    const size_t skipExtension = (!extension.empty() && extension[0] == '.') ? 1 : 0;
    const size_t skipEntry = (!entry.empty() && entry[0] == '.') ? 1 : 0;
    if (extension.size() - skipExtension != entry.size() - skipEntry)
        return false;
    for (size_t i = 0; i + skipExtension < extension.size(); ++i)
        if (fold_ascii(extension[i + skipExtension]) != fold_ascii(entry[i + skipEntry]))
            return false;
    return true;
}

constexpr char kForbiddenNameBytes[] = "^:*.\",/\\[];|=<>";

char g_convertedPath[2048];

}  // namespace

void split_path(const char* path, char* drive, char* folder, char* name, char* extension)
{
    const PathParts parts = split_parts(path);
    if (drive)
        write_part(drive, path, parts.driveEnd);
    if (folder)
        write_part(folder, path + parts.driveEnd, parts.folderEnd - parts.driveEnd);
    if (name)
        write_part(name, path + parts.folderEnd, parts.nameEnd - parts.folderEnd);
    if (extension)
        write_part(extension, path + parts.extensionBegin, parts.extensionEnd - parts.extensionBegin);
}

char* get_file_directory(const char* path, char* out)
{
    const std::string directory = directory_of(path);
    return write_part(out, directory.data(), directory.size());
}

std::string get_file_directory_str(const char* path) { return directory_of(path); }

char* get_file_title(const char* path, char* out)
{
    const std::string title = title_of(path);
    return write_part(out, title.data(), title.size());
}

std::string get_file_title_str(const char* path) { return title_of(path); }

char* get_file_extension(const char* path, char* out)
{
    const std::string extension = extension_of(path);
    return write_part(out, extension.data(), extension.size());
}

std::string get_file_extension_str(const char* path) { return extension_of(path); }

std::string get_last_path_component(const char* path)
{
    const char* rest = path;
    if (const char* slash = std::strrchr(rest, '/'))
        rest = slash;
    if (const char* backslash = std::strrchr(rest, '\\'))
        rest = backslash;
    return title_of(rest) + extension_of(rest);
}

bool has_extension(const char* path, const char* extensions)
{
    const std::string extension = extension_of(path);
    // Split at every bar: "wav|" holds an empty entry, which matches a path without extension.
    const char* entry = extensions;
    for (;;) {
        const char* bar = std::strchr(entry, '|');
        const size_t length = bar ? static_cast<size_t>(bar - entry) : std::strlen(entry);
        if (extension_equals(extension, std::string(entry, length)))
            return true;
        if (!bar)
            return false;
        entry = bar + 1;
    }
}

bool is_valid_file_name_char(char c) { return c == 0 || !std::strchr(kForbiddenNameBytes, c); }

std::string make_valid_file_name(const char* name)
{
    std::string result;
    for (const char* p = name; *p; ++p)
        if (is_valid_file_name_char(*p))
            result += *p;
    return result;
}

void add_trailing_slash_cstr(char* path)
{
    const size_t length = std::strlen(path);
    if (length > 0 && is_separator(path[length - 1]))
        return;
    path[length] = '/';
    path[length + 1] = 0;
}

void add_trailing_slash(std::string& path)
{
    if (path.empty() || !is_separator(path.back()))
        path += '/';
}

const char* get_relative_path(const char* base, const char* path)
{
    size_t i = 0;
    for (; base[i]; ++i) {
        const bool same = base[i] == path[i] || (is_separator(base[i]) && is_separator(path[i]));
        if (!same)
            return path;
    }
    // Only at a folder boundary: the base "C:/Data" must not strip "C:/DataX/a".
    const bool baseEndsInSeparator = i > 0 && is_separator(base[i - 1]);
    if (i == 0 || baseEndsInSeparator || path[i] == 0 || is_separator(path[i]))
        return path + i;
    return path;
}

char* convert_slashes(int kind, const char* source, char* out)
{
    if (!source)
        return nullptr;
    if (!out) {
        out = g_convertedPath;
        const size_t length = std::min(std::strlen(source), sizeof(g_convertedPath) - 1);
        std::memmove(out, source, length);
        out[length] = 0;
    } else if (out != source) {
        std::memmove(out, source, std::strlen(source) + 1);
    }
    const char from = kind == 2 ? '\\' : '/';
    const char to = kind == 2 ? '/' : '\\';
    replace_char_cstr(out, from, to);
    return out;
}

const char* convert_slashes_str(int kind, std::string* text)
{
    if (!text)
        return nullptr;
    if (kind == 2)
        replace_char(*text, '\\', '/');
    else
        replace_char(*text, '/', '\\');
    return text->c_str();
}

bool is_contained_name(const char* name)
{
    if (!name[0] || name[0] == '/' || name[0] == '\\')
        return false;
    const char letter = static_cast<char>(name[0] | 0x20);
    if (letter >= 'a' && letter <= 'z' && name[1] == ':')
        return false;
    const char* part = name;
    for (;;) {
        const char* end = part;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        const size_t length = static_cast<size_t>(end - part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (!*end)
            return !(length == 1 && part[0] == '.');
        part = end + 1;
    }
}

}  // namespace Core
