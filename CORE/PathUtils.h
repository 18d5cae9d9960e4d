#pragma once

// Text operations on file paths; none touches the file system. Both '/' and '\' separate on
// input; results use '/' unless the Windows form is asked for.

#include <string>

namespace Core {

// Buffer results hold at most this many bytes plus the terminator (the classic path buffer of
// 260 bytes); longer parts are cut. The owned-string forms have no limit.
constexpr size_t kPathPartBytes = 259;

// Drive ("C:"), folder (ends in its separator), name and extension (with its dot); each buffer
// may be null.
void split_path(const char* path, char* drive, char* folder, char* name, char* extension);

// Drive followed by folder, separator kept.
char* get_file_directory(const char* path, char* out);
std::string get_file_directory_str(const char* path);
// Name without folder and extension.
char* get_file_title(const char* path, char* out);
std::string get_file_title_str(const char* path);
// Extension from its dot on (a ':' and what follows it stay).
char* get_file_extension(const char* path, char* out);
std::string get_file_extension_str(const char* path);
// Name and extension of the text after the last '/' and then after the last '\' (paths, URLs).
std::string get_last_path_component(const char* path);

// True when the path's extension is one of the '|'-separated entries (dots optional, A-Z folded).
// An empty entry matches a path without extension.
bool has_extension(const char* path, const char* extensions);

// False for the 15 bytes that may not appear in a file name: ^ : * . " , / \ [ ] ; | = < >
bool is_valid_file_name_char(char c);
// The name with every forbidden byte removed.
std::string make_valid_file_name(const char* name);

// True when a name taken from an archive stays inside the folder it is unpacked to: relative,
// without a drive, without a ".." part under either separator, and not naming the folder itself.
bool is_contained_name(const char* name);

// Appends '/' unless the path ends in '/' or '\'; an empty path becomes "/". The buffer must
// have room for one more byte.
void add_trailing_slash_cstr(char* path);
void add_trailing_slash(std::string& path);

// The part of the path after the base folder when the path starts with it at a folder boundary
// ('/' and '\' count as equal); otherwise the path itself.
const char* get_relative_path(const char* base, const char* path);

// Kind 2 turns '\' into '/'; any other kind turns '/' into '\'. Without an output buffer the
// result goes to one process-wide buffer of 2048 bytes, valid until the next such call. Null
// source: null result.
char* convert_slashes(int kind, const char* source, char* out);
// Converts the string in place and returns its text; null for a null string.
const char* convert_slashes_str(int kind, std::string* text);

}  // namespace Core
