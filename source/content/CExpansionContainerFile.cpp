#include "source/content/CExpansionContainerFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CORE/FileSystem.h"
#include "CORE/LittleEndian.h"
#include "CORE/StringUtils.h"

namespace {

constexpr char kPlainMagic[4] = {'Q', 'V', 'C', 'T'};
constexpr char kReversedMagic[4] = {'T', 'C', 'V', 'Q'};
constexpr char kChunkMagic[4] = {'Z', 'C', 'N', 'K'};

constexpr const char* kCorruptedText = CExpansionContainerFile::kCorruptedDataText;
constexpr const char* kCannotWriteText = CExpansionContainerFile::kCannotWriteText;

uint32_t readU32(const uint8_t* bytes) { return Core::read_le32(bytes); }

uint64_t readU64(const uint8_t* bytes)
{
    return static_cast<uint64_t>(Core::read_le32(bytes)) | (static_cast<uint64_t>(Core::read_le32(bytes + 4)) << 32);
}

void writeU32(uint8_t* bytes, uint32_t value) { Core::write_le32(bytes, value); }

void writeU64(uint8_t* bytes, uint64_t value)
{
    Core::write_le32(bytes, static_cast<uint32_t>(value));
    Core::write_le32(bytes + 4, static_cast<uint32_t>(value >> 32));
}

const char* withoutLeadingSlash(const char* text)
{
    if (text == nullptr)
        return "";
    return *text == '/' ? text + 1 : text;
}

bool beginsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++prefix, ++text)
        if (*text == 0 || Core::fold_ascii(*text) != Core::fold_ascii(*prefix))
            return false;
    return true;
}

// The chunk fields a reader may trust: a name that fits the entry, the name inside the chunk and
// the data inside the chunk. Anything else ends the walk.
bool isSoundChunk(uint32_t chunkLength, uint32_t nameLength, uint32_t dataOffset, uint32_t dataSize)
{
    if (nameLength >= ContainerEntry::kNameCapacity)
        return false;
    if (chunkLength < CExpansionContainerFile::kChunkFieldsSize + nameLength + 1)
        return false;
    return static_cast<uint64_t>(dataOffset) + dataSize <= chunkLength;
}

// The folder part of a name: up to and including its last '/', empty when it has none.
std::string_view folderPart(const char* name)
{
    const char* slash = std::strrchr(name, '/');
    return slash ? std::string_view(name, static_cast<size_t>(slash - name + 1)) : std::string_view();
}

std::string_view lastComponent(const char* name)
{
    const char* slash = std::strrchr(name, '/');
    return slash ? std::string_view(slash + 1) : std::string_view(name);
}

// A chunk that stands for a folder: a name with "//" that carries no bytes (a file's name may
// hold "//" too), or a top-level name that is the folder of the entry behind it.
bool isFolderEntry(const ContainerEntry& entry, const ContainerEntry& following)
{
    if (std::strstr(entry.name, "//") != nullptr)
        return entry.dataSize == 0;
    const std::string_view component = lastComponent(entry.name);
    const std::string_view folder = folderPart(following.name);
    return folder.size() == component.size() + 1 && folder.substr(0, component.size()) == component;
}

}  // namespace

CExpansionContainerFile::CExpansionContainerFile() = default;

CExpansionContainerFile::~CExpansionContainerFile() { close(); }

void CExpansionContainerFile::appendEntry(ContainerEntry* entry)
{
    entry->previous = lastEntry;
    if (lastEntry)
        lastEntry->next = entry;
    else
        firstEntry = entry;
    lastEntry = entry;
}

void CExpansionContainerFile::unlinkEntry(ContainerEntry* entry)
{
    (entry->previous ? entry->previous->next : firstEntry) = entry->next;
    (entry->next ? entry->next->previous : lastEntry) = entry->previous;
    delete entry;
}

void CExpansionContainerFile::freeEntries()
{
    while (firstEntry) {
        ContainerEntry* next = firstEntry->next;
        delete firstEntry;
        firstEntry = next;
    }
    lastEntry = nullptr;
}

ContainerEntry* CExpansionContainerFile::open(const char* containerPath)
{
    freeEntries();
    path = containerPath ? containerPath : "";
    reversedForm = false;
    if (!file.open_path(path.c_str(), Core::CFastFile::kShareRead))
        return nullptr;
    uint8_t headerBytes[kHeaderSize] = {};
    if (file.read(headerBytes, 4) != 4 ||
        (std::memcmp(headerBytes, kPlainMagic, 4) != 0 && std::memcmp(headerBytes, kReversedMagic, 4) != 0)) {
        file.close();
        return nullptr;
    }
    reversedForm = std::memcmp(headerBytes, kReversedMagic, 4) == 0;
    const bool wholeHeader = file.read(headerBytes + 4, kHeaderSize - 4) == kHeaderSize - 4;
    uint64_t position = wholeHeader ? readU32(headerBytes + 20) : 0;

    for (;;) {
        uint8_t fields[kChunkFieldsSize];
        if (file.seek(static_cast<int64_t>(position), 0) < 0 || file.read(fields, 4) != 4 ||
            std::memcmp(fields, kChunkMagic, 4) != 0)
            break;
        if (file.read(fields + 4, kChunkFieldsSize - 4) != kChunkFieldsSize - 4)
            break;
        const uint32_t chunkLength = readU32(fields + 4);
        const uint32_t nameLength = readU32(fields + 8);
        const uint32_t dataOffset = readU32(fields + 12);
        const uint32_t dataSize = readU32(fields + 16);
        if (!isSoundChunk(chunkLength, nameLength, dataOffset, dataSize))
            break;
        auto* entry = new ContainerEntry;
        entry->dataPosition = position + dataOffset;
        entry->dataSize = dataSize;
        // A name cut off by the file's end stays as far as it was read; its data reads as null.
        file.read(entry->name, nameLength);
        appendEntry(entry);
        position += chunkLength;
    }
    removeFolderEntries();
    return firstEntry;
}

void CExpansionContainerFile::removeFolderEntries()
{
    if (!firstEntry)
        return;
    for (ContainerEntry* entry = firstEntry->next; entry; entry = entry->next) {
        ContainerEntry* previous = entry->previous;
        if (previous != firstEntry && isFolderEntry(*previous, *entry))
            unlinkEntry(previous);
    }
}

bool CExpansionContainerFile::checkMagic()
{
    Core::CFastFile probe;
    if (!probe.open_path(path.c_str(), Core::CFastFile::kShareRead))
        return false;
    uint8_t headerBytes[kHeaderSize];
    const bool wholeHeader = probe.read(headerBytes, kHeaderSize) == kHeaderSize;
    probe.close();
    if (!wholeHeader ||
        (std::memcmp(headerBytes, kPlainMagic, 4) != 0 && std::memcmp(headerBytes, kReversedMagic, 4) != 0))
        return false;
    uint64_t expected = 0;
    if (__builtin_add_overflow(readU64(headerBytes + 8), static_cast<uint64_t>(readU32(headerBytes + 16)), &expected))
        return false;
    return expected == Core::get_file_size(path.c_str());
}

void CExpansionContainerFile::close()
{
    freeEntries();
    file.close();
}

void CExpansionContainerFile::getFileList(std::vector<std::string>& list, const char* prefix) const
{
    const char* wanted = withoutLeadingSlash(prefix);
    for (const ContainerEntry* entry = firstEntry; entry; entry = entry->next)
        if (entry->dataSize > 0 && beginsWithNoCase(entry->name, wanted))
            list.emplace_back(entry->name);
}

bool CExpansionContainerFile::containsPath(const char* name) const
{
    const char* wanted = withoutLeadingSlash(name);
    for (const ContainerEntry* entry = firstEntry; entry; entry = entry->next)
        if (beginsWithNoCase(entry->name, wanted))
            return true;
    return false;
}

const ContainerEntry* CExpansionContainerFile::findEntry(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const ContainerEntry* entry = firstEntry; entry; entry = entry->next)
        if (Core::equals_nocase(entry->name, name))
            return entry;
    return nullptr;
}

bool CExpansionContainerFile::reopenIfClosed()
{
    return file.is_open() || file.open_path(path.c_str(), Core::CFastFile::kShareRead);
}

void* CExpansionContainerFile::readEntry(const char* name, uint64_t* size)
{
    const ContainerEntry* entry = findEntry(name);
    if (!entry)
        return nullptr;
    if (size)
        *size = entry->dataSize;
    if (!reopenIfClosed())
        return nullptr;
    // Data that passes the file's end cannot be read whole: refused before its buffer is taken.
    const int64_t fileSize = file.size();
    if (fileSize < 0 || entry->dataPosition > static_cast<uint64_t>(fileSize) ||
        entry->dataSize > static_cast<uint64_t>(fileSize) - entry->dataPosition)
        return nullptr;
    void* data = std::malloc(entry->dataSize ? entry->dataSize : 1);
    if (!data)
        return nullptr;
    if (file.seek(static_cast<int64_t>(entry->dataPosition), 0) < 0 || file.read(data, entry->dataSize) != entry->dataSize) {
        std::free(data);
        return nullptr;
    }
    return data;
}

bool CExpansionContainerFile::copyEntryData(const ContainerEntry& entry, Core::CFastFile& destination, bool& failedWrite)
{
    uint8_t block[kExtractBlockSize];
    failedWrite = false;
    if (file.seek(static_cast<int64_t>(entry.dataPosition), 0) < 0)
        return false;
    uint64_t remaining = entry.dataSize;
    while (remaining > 0) {
        const uint64_t got = file.read(block, std::min(remaining, kExtractBlockSize));
        if (extractReadObserver)
            extractReadObserver(got);
        if (got == 0)
            return false;
        if (destination.write(block, got) != got) {
            failedWrite = true;
            return false;
        }
        remaining -= got;
    }
    return true;
}

bool CExpansionContainerFile::extractTo(const char* name, const char* destinationPath)
{
    errorText.clear();
    const ContainerEntry* entry = findEntry(name);
    if (!entry || !reopenIfClosed()) {
        errorText = kCorruptedText;
        return false;
    }
    Core::CFastFile destination;
    if (destinationPath == nullptr || !destination.open_path(destinationPath, Core::CFastFile::kWrite)) {
        errorText = kCannotWriteText;
        return false;
    }
    bool failedWrite = false;
    const bool copied = copyEntryData(*entry, destination, failedWrite);
    destination.close();
    if (!copied) {
        // A short file would pass for the whole entry.
        Core::remove_file(destinationPath);
        errorText = failedWrite ? kCannotWriteText : kCorruptedText;
        return false;
    }
    return true;
}

bool CExpansionContainerFile::create(const char* targetPath, bool reversed)
{
    output.reset();
    writerReversedForm = reversed;
    std::memcpy(header, reversed ? kReversedMagic : kPlainMagic, 4);
    writeU32(header + 4, 0);
    writeU64(header + 8, 0);
    writeU32(header + 16, kHeaderSize);
    writeU32(header + 20, kHeaderSize);
    writeOffset = kHeaderSize;
    auto created = std::make_unique<Core::CFastFile>();
    if (targetPath == nullptr || !created->open_path(targetPath, Core::CFastFile::kWrite))
        return false;
    output = std::move(created);
    if (!writeAt(0, header, kHeaderSize)) {
        output.reset();
        return false;
    }
    return true;
}

bool CExpansionContainerFile::writeAt(uint64_t offset, const void* bytes, uint64_t count)
{
    if (output->seek(static_cast<int64_t>(offset), 0) != static_cast<int64_t>(offset))
        return false;
    // Without scrambling the file object leaves the bytes as they are.
    return output->write(const_cast<void*>(bytes), count) == count;
}

bool CExpansionContainerFile::addEntry(const char* name, const void* data, uint64_t size)
{
    if (!output || name == nullptr || (size > 0 && data == nullptr))
        return false;
    const size_t nameLength = std::strlen(name);
    if (nameLength >= ContainerEntry::kNameCapacity)
        return false;
    const uint64_t dataOffset = kChunkFieldsSize + nameLength + 1;
    const uint64_t chunkLength = dataOffset + size;
    if (chunkLength > UINT32_MAX)
        return false;
    std::vector<uint8_t> chunkHeader(dataOffset, 0);
    std::memcpy(chunkHeader.data(), kChunkMagic, 4);
    writeU32(chunkHeader.data() + 4, static_cast<uint32_t>(chunkLength));
    writeU32(chunkHeader.data() + 8, static_cast<uint32_t>(nameLength));
    writeU32(chunkHeader.data() + 12, static_cast<uint32_t>(dataOffset));
    writeU32(chunkHeader.data() + 16, static_cast<uint32_t>(size));
    writeU32(chunkHeader.data() + 20, static_cast<uint32_t>(size));
    std::memcpy(chunkHeader.data() + kChunkFieldsSize, name, nameLength);
    // The data first, then the header in front of it.
    if (!writeAt(writeOffset + dataOffset, data, size) || !writeAt(writeOffset, chunkHeader.data(), dataOffset))
        return false;
    writeU64(header + 8, readU64(header + 8) + chunkLength);
    writeOffset += chunkLength;
    return true;
}

bool CExpansionContainerFile::finish()
{
    if (!output)
        return false;
    const bool written = writeAt(0, header, kHeaderSize);
    output->close();
    output.reset();
    return written;
}
