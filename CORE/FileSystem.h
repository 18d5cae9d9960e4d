#pragma once

// Operations on whole files and folders, and the program's special folders. Paths are UTF-8;
// '/' and '\' both separate folders.

#include <cstdint>
#include <functional>
#include <string>

namespace Core {

// 0 when the path cannot be examined or names a folder.
uint64_t get_file_size(const char* path);
// A file or a folder.
bool file_exists(const char* path);
bool file_exists_str(const std::string& path);
// The path without one trailing separator exists and is a folder; false for an empty path.
bool directory_exists(const char* path);

// Creates every missing folder of the path; false only when the whole path is not a folder
// afterwards (existing folders give true).
bool create_directories(const char* path);
// Deletes the folder with all its files and sub-folders; true when the folder itself went.
// Stops at the first failure and leaves the rest in place.
bool remove_directory_recursive(const char* folder);

// Moves a file and never loses data: with overwrite an existing target is replaced atomically;
// without it an existing target stays and the move fails. Across file systems the source goes
// only after the copy succeeded. True when the file now is at the target and the source gone.
bool move_file(const std::string& source, const std::string& target, bool overwrite);
// Removes a file, never a folder.
bool remove_file(const char* path);

// Access bits: 1 execute, 2 write, 4 read, 8 exists; 0 when the path does not exist. The bits
// are written to result and returned. The path is a printf-style format.
uint32_t query_file_access(uint32_t* result, const char* format, ...) __attribute__((format(printf, 2, 3)));
uint32_t query_file_access_path(uint32_t* result, const char* path);

// Copies in 512-byte blocks; true when both files opened and every block was written whole.
// A file is never copied onto itself.
bool copy_file(const char* source, const char* target);
// Calls progress (may be empty) with the fraction copied after each block and keep_going (may be
// empty) after each block: false cancels. Cancelled: with delete_on_cancel the target is
// removed and the result is false; without it the partial target stays and the result is true.
bool copy_file_with_progress(const char* source, const char* target, const std::function<bool()>& keep_going,
                             const std::function<void(float)>& progress, bool delete_on_cancel);

// 0 after writing, -1 when the file cannot be opened.
int write_file_bytes(const char* path, const void* data, uint32_t count);
// 4 for a null buffer, -1 when the file cannot be opened, else 0 after reading up to count
// bytes (the rest of the buffer keeps its contents).
int read_file_bytes(const char* path, void* buffer, uint32_t count);

// Special-folder kinds.
enum SpecialFolder : int {
    kFolderDesktop = 0,
    kFolderCommonProgramFiles = 1,
    kFolderPublicDocuments = 2,
    kFolderCommonAppData = 3,
};

// The folder in '/' form with one trailing '/', then the sub-path (may be null). Any other kind,
// a failed lookup or a result that does not fit out_size bytes gives the empty text.
char* get_special_folder(char* out, int kind, const char* sub_path, size_t out_size = 260);
// The same into the caller's buffer, or into one process-wide buffer of 2048 bytes when out is
// null (valid until the next such call); returns the buffer used.
char* get_special_folder_static(char* out, int kind, const char* sub_path, size_t out_size = 260);

}  // namespace Core
