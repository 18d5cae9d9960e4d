#pragma once

// The content container: one file that carries a whole expansion (single-file expansions
// ".qvxp" and content packages ".quorvelcontent"). A 24-byte header ("QVCT", or "TCVQ" when the
// entries are masked) is followed by one "ZCNK" chunk per file: its path relative to the
// expansion's root and its bytes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CFastFile.h"

class CExpansion;

// One chunk of an opened container.
struct ContainerEntry {
    static constexpr size_t kNameCapacity = 2048;

    ContainerEntry* previous = nullptr;
    ContainerEntry* next = nullptr;
    uint64_t dataPosition = 0;  // absolute file offset of the entry's bytes
    char name[kNameCapacity] = {};
    uint64_t dataSize = 0;
};

// Reader and writer of content containers. No lock: reading moves the file position, so one
// object serves one thread at a time.
class CExpansionContainerFile {
public:
    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kChunkFieldsSize = 24;
    // Extraction copies through a fixed buffer of this many bytes.
    static constexpr uint64_t kExtractBlockSize = 131070;
    // The error text of an entry whose data is damaged.
    static constexpr const char* kCorruptedDataText = "Error: cannot extract file from container. Data corrupted!";
    // The error text of a destination that cannot be created or written.
    static constexpr const char* kCannotWriteText =
        "Error: cannot write the file.\nPlease make sure that the destination folder is writable\nand has enough free space";

    CExpansionContainerFile();
    ~CExpansionContainerFile();
    CExpansionContainerFile(const CExpansionContainerFile&) = delete;
    CExpansionContainerFile& operator=(const CExpansionContainerFile&) = delete;

    // Reader. Every lookup by name ignores the case of A-Z.

    // The first entry, or null (no such file, a foreign magic, no chunks). The file stays open;
    // entries of an earlier open are dropped first.
    ContainerEntry* open(const char* path);
    // Whether the file at the stored path is a whole container: a magic, a full header and a
    // size of chunk total plus header size.
    bool checkMagic();
    // Frees the entries and closes the file; the path stays.
    void close();
    // Appends the names of the non-empty entries that begin with the prefix (null: empty; one
    // leading '/' ignored), in container order.
    void getFileList(std::vector<std::string>& list, const char* prefix) const;
    // Whether any entry's name begins with the path (one leading '/' ignored).
    bool containsPath(const char* path) const;
    // The bytes of the first entry of that name in a new malloc'd buffer (the caller frees it),
    // as stored (masked entries stay masked); null when there is no such entry or its data is
    // cut off. The size is stored through the pointer (when not null) whenever the entry exists.
    void* readEntry(const char* name, uint64_t* size);
    // Copies the first entry of that name into the destination file; on failure errorText says
    // why and no partial file is left behind.
    bool extractTo(const char* name, const char* destination);

    const std::string& getPath() const { return path; }
    ContainerEntry* getFirstEntry() const { return firstEntry; }

    // Writer: create, addEntry for each file, finish.

    // False when the file cannot be created or its header not written.
    bool create(const char* path, bool reversedForm);
    // Writes one chunk behind the last; false when nothing is being written, the name does not
    // fit (2,047 bytes at most), the chunk would pass 4 GiB or a seek or write falls short.
    bool addEntry(const char* name, const void* data, uint64_t size);
    // Writes the final header and closes the output; false when that falls short.
    bool finish();

    // Tests watch extraction through this: it receives the byte count of every read.
    void setExtractReadObserver(std::function<void(uint64_t)> observer) { extractReadObserver = std::move(observer); }

    bool reversedForm = false;
    std::string errorText;

private:
    const ContainerEntry* findEntry(const char* name) const;
    void appendEntry(ContainerEntry* entry);
    void unlinkEntry(ContainerEntry* entry);
    void freeEntries();
    void removeFolderEntries();
    bool reopenIfClosed();
    // Copies the entry's bytes into the open destination; false when the data ends early (with
    // failedWrite telling a short write apart).
    bool copyEntryData(const ContainerEntry& entry, Core::CFastFile& destination, bool& failedWrite);
    bool writeAt(uint64_t offset, const void* bytes, uint64_t count);

    std::string path;
    Core::CFastFile file;
    ContainerEntry* firstEntry = nullptr;
    ContainerEntry* lastEntry = nullptr;

    std::unique_ptr<Core::CFastFile> output;
    uint64_t writeOffset = 0;
    uint8_t header[kHeaderSize] = {};
    bool writerReversedForm = false;

    std::function<void(uint64_t)> extractReadObserver;
};

// Turns the expansion's root folder into one container file at the target path. The progress
// callback gets each exported entry's name (or "some error occoured!" when a chunk could not be
// written), the file's 0-based position in the listing and the number of listed files.
void exportExpansionToContainer(const CExpansion& expansion, const char* targetPath,
                                const std::function<void(const char*, int, int)>& progress);
