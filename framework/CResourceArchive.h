#pragma once

#include <cstdint>
#include <vector>

#include "CORE/CResult.h"

namespace Core {
class CFastFile;
}

namespace Ostra {

// One directory entry of a "RESOURCE2" archive, exactly as it is stored.
struct ResourceEntry {
    char name[256];          // NUL-terminated relative path with '/' separators
    int32_t unpackedSize;
    int32_t compressedSize;  // 0 or less: the block is stored, scrambled
    int32_t offset;          // from the data base
};
static_assert(sizeof(ResourceEntry) == 268, "directory entries are 268 bytes");

// A "RESOURCE2" resource archive: read in place from memory that outlives it, or, on the packer
// side, collected from files and written as a binary archive or as a C header.
class CResourceArchive {
public:
    static constexpr int32_t kHeaderBytes = 20;
    static constexpr int32_t kDirectoryHeaderBytes = 20;
    // Entry-table space beyond count x 268 that a directory may inflate to.
    static constexpr int32_t kDirectorySlack = 100;
    // Extracted buffers are this much larger than the entry.
    static constexpr int32_t kExtractSlack = 20;

    // A packer: no archive memory, entries come from addFile.
    CResourceArchive();
    // Opens the archive in place. One that does not open has no entries.
    CResourceArchive(const void* archive, int64_t size);
    ~CResourceArchive();
    CResourceArchive(const CResourceArchive&) = delete;
    CResourceArchive& operator=(const CResourceArchive&) = delete;

    int getEntryCount() const { return static_cast<int>(entries_.size()); }
    // Null outside 0 .. count - 1.
    const ResourceEntry* getEntry(int index) const;

    // A new buffer with the unpacked data of the first entry of that name (A-Z folded), owned
    // by the archive until release or clear; null (size 0) for an unknown name or damaged data.
    // With no archive open: null and the size untouched.
    void* extract(const char* name, int32_t* size);
    // Frees a buffer that extract handed out; any other pointer is ignored.
    void release(void* buffer);
    // Frees data blocks, handed-out buffers and the entry list.
    void clear();

    // Adds a file under the name (null: the file's name without its folder). Compressed at
    // level 9 when that gains at least one byte, otherwise stored. False, adding nothing, when
    // the file cannot be read whole, is too large or the name does not fit.
    bool addFile(const char* path, const char* name);
    // Writes every added entry to the path as a binary archive or as a C header defining
    // kResource and kResource_size, then empties the lists. A failure to open or write, and a
    // directory table that cannot be compressed (the archive then opens with no entries), are
    // reported with their reason.
    Core::CResult WriteResourceArchive(const char* path, bool asHeader);
    // Appends the bytes as C array items "%#0x,", 15 to a line over the whole file; the opening
    // line comes first. False when the file takes fewer bytes than given.
    bool writeHexBytes(const uint8_t* bytes, int32_t length, Core::CFastFile& file);

private:
    bool blockInside(const ResourceEntry& entry) const;

    std::vector<ResourceEntry> entries_;
    std::vector<std::vector<uint8_t>> blocks_;  // packer side, one per entry
    const uint8_t* dataBase_ = nullptr;
    const uint8_t* archive_ = nullptr;
    int64_t archiveSize_ = 0;
    std::vector<void*> handedOut_;
    int32_t headerByteTotal_ = 0;
    int32_t itemsOnLine_ = 0;
};

}  // namespace Ostra
