#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/OsFile.h"
#include "platform/os/OsModule.h"

namespace Core {

// The one file object: a file on disk, or a view of memory or of a module resource, behind the
// same read, write, seek and size operations, with optional position-dependent scrambling.
//
// Paths come as printf-style formats (UTF-8 after formatting) or, in the *_path forms, as
// literal text; a path that comes from outside always goes through a literal form (or "%s").
// Formatted paths longer than kMaxPathBytes are refused rather than cut.
class CFastFile {
public:
    // One record of the zip entry list, allocated zero-filled with calloc by the zip reader and
    // released by close(); records are kept in archive order.
    struct ZipEntry {
        ZipEntry* previous;
        ZipEntry* next;
        uint32_t data_offset;  // absolute position of the stored or deflated data
        uint32_t compressed_size;
        uint8_t stored;
        char name[2051];  // as the archive holds it; a folder entry ends in '/'
        uint32_t uncompressed_size;
        uint32_t crc32;     // of the uncompressed data
        uint8_t crc_known;  // 0 when the archive gave no checksum for the entry
    };

    static constexpr size_t kMaxEntryNameBytes = sizeof(ZipEntry::name) - 1;

    // Open flags, combined by OR.
    enum OpenFlags : uint32_t {
        kShareRead = 1,     // others may read while it is open (not enforced on Linux)
        kWrite = 2,         // open for writing, created when missing; otherwise read an existing file
        kRandomAccess = 4,  // access hint; otherwise sequential
        kKeepContents = 8,  // with kWrite: an existing file is not emptied
    };

    enum State : int32_t { kStateNormal = 0, kStateOpenFailed = 1, kStateNoArchive = 2 };

    static constexpr size_t kMaxPathBytes = 4095;

    CFastFile();
    ~CFastFile();
    CFastFile(const CFastFile&) = delete;
    CFastFile& operator=(const CFastFile&) = delete;

    // Closes whatever was open, then opens the file. A path that names a folder always fails.
    bool open(const char* format, uint32_t flags, ...) __attribute__((format(printf, 2, 4)));
    bool open_path(const char* path, uint32_t flags);
    // Makes the caller's block the view (never owned); always 1.
    int open_memory(void* data, uint64_t size);
    // The bytes of a module resource (valid while the module is loaded), or null; the object
    // itself is closed and stays closed.
    const void* open_resource_data(os::ModuleHandle module, const char* format, uint64_t* size, ...)
        __attribute__((format(printf, 3, 5)));
    const void* open_resource_data_path(os::ModuleHandle module, const char* name, uint64_t* size);

    // Frees the entry lists, forgets the view, closes the file; non-zero when a file was closed.
    int close();
    bool is_open() const;

    // At the position, descrambled; returns the bytes read (0 at the end or when closed).
    uint64_t read(void* buffer, uint64_t count);
    // Scrambles, writes at the position; a view never grows. With scrambling on, the buffer is
    // scrambled in place and restored afterwards, so it must be writable.
    uint64_t write(void* buffer, uint64_t count);
    // Origin 0 start, 1 current, 2 end. A view clamps a position outside it to 0 (negative
    // offset) or to its last byte. The new position, or -1 when nothing is open.
    int64_t seek(int64_t offset, int origin);
    // The view's size, the file's current size, or -1 when nothing is open.
    int64_t size() const;

    // Seed 0 turns scrambling off and keeps the table; any other seed rebuilds the table.
    void set_xor_seed(uint32_t seed);
    // XORs as if the bytes had been read at that stream position.
    void apply_xor(void* buffer, uint64_t count, uint64_t position) const;

    // The whole file in a new malloc'd buffer (the caller frees it) with a 0 byte behind the
    // content, or null. The size output is 0 on failure.
    void* read_all(const char* format, uint64_t* size, ...) __attribute__((format(printf, 2, 4)));
    void* read_all_path(const char* path, uint64_t* size);
    // Creates or replaces the file with the bytes; frees the buffer when asked, whatever happens.
    uint64_t write_all(const char* format, void* buffer, uint64_t count, int free_after, ...)
        __attribute__((format(printf, 2, 6)));
    uint64_t write_all_path(const char* path, void* buffer, uint64_t count, int free_after);

    // Zip archives. An archive on disk whose own records cannot be walked is read through its
    // central directory instead. Memory and resource archives are views that are never written.
    ZipEntry* open_zip(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ZipEntry* open_zip_path(const char* path);
    ZipEntry* open_zip_memory(const void* data, uint64_t size);
    ZipEntry* open_zip_resource(os::ModuleHandle module, const char* format, ...) __attribute__((format(printf, 3, 4)));
    ZipEntry* open_zip_resource_path(os::ModuleHandle module, const char* name);
    // Walks the local records from offset 0; on failure the object is closed with state 2.
    bool read_zip_directory();
    // Lists the central directory through minizip; an unreadable archive gives no entries.
    int read_zip_directory_fallback();

    // The entry's data in a new malloc'd buffer (the caller frees it), or null. A name that
    // begins with '#' is a pattern for the whole entry name (TRexParseException when it does
    // not compile); any other name is compared without regard to the case of A-Z.
    void* read_entry(const char* format, uint64_t* size, ...) __attribute__((format(printf, 2, 4)));
    void* read_entry_name(const char* name, uint64_t* size);
    // Null also when the data is cut off, does not inflate or fails its checksum.
    void* read_entry_data(const ZipEntry* entry, uint64_t* size);
    // Exact, case-sensitive name; one leading '/' is ignored.
    bool has_entry(const char* name) const;
    // Appends the full names of the non-empty entries under the prefix (one leading '/' ignored).
    void list_entries_matching(std::vector<std::string>& list, const char* prefix) const;
    // Writes the entry to the destination (a literal path), replacing it only once the data is
    // complete and checked. 0 success; -1 no entry or a short write; -2 nothing open; -3 the
    // destination cannot be written, damaged data or a failed checksum; -4 out of memory; else
    // zlib's initialisation code. progress (may be empty) gets the fraction done after each chunk.
    int extract_entry_to_file(const ZipEntry* entry, const char* destination, const std::function<void(float)>& progress);
    // Writes every entry whose whole name matches the pattern under the folder (with flat, by
    // its name alone); entries whose names would leave the folder are skipped. Folder entries
    // create their folders. Returns the number of files written; TRexParseException for a
    // pattern that does not compile, before anything is written.
    int extract_matching(const char* folder, const char* pattern, bool flat);
    uint64_t total_uncompressed_size() const;

    uint64_t get_position() const { return position; }
    int32_t get_state() const { return state; }
    bool is_xor_enabled() const { return xor_enabled != 0; }
    ZipEntry* get_entries() const { return entries; }

private:
    class FormattedPath;
    static void free_entry_list(ZipEntry*& list);
    static ZipEntry* append_entry(ZipEntry*& list, ZipEntry*& last);
    const ZipEntry* find_entry(const char* name) const;
    // Moves the position forward within the data; false when that would pass its end.
    bool skip(uint64_t count);
    bool inflate_entry(const ZipEntry* entry, uint8_t* output);

    os::FileHandle handle;
    uint8_t* view;
    bool view_writable;
    uint64_t position;
    uint64_t opened_size;  // all bits set after a failed open
    uint8_t xor_enabled;
    uint8_t xor_table[128];
    ZipEntry* entries;
    ZipEntry* pending_entries;
    int32_t state;
};

}  // namespace Core
