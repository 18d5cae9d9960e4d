#include "framework/CPropertyState.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "framework/ChunkBytes.h"

namespace Ostra {

namespace {

constexpr char kRecordTag[] = "KCnk";  // with its NUL: five bytes
constexpr size_t kPresetNameLength = 40;

enum ContainerField : int32_t {
    kFieldHeaderSize = 24,
    kFieldVersion = 28,
    kFieldCompressed = 32,
    kFieldStoredSize = 36,
    kFieldBodySize = 40,
};

enum RecordField : int32_t {
    kFieldRecordName = 5,
    kFieldRecordHeaderSize = 28,
    kFieldRecordVersion = 32,
    kFieldRecordDataSize = 36,
};

}  // namespace

CPropertyState::CPropertyState() { std::memcpy(tag, "ppst", 5); }

void CPropertyState::clear()
{
    records.clear();
    records.shrink_to_fit();
    body.reset();
    count = 0;
}

// Each record is checked before anything of it is read: the tag, a header that covers the 40
// bytes before the data, sizes that are not negative and lie inside what is left.
void CPropertyState::indexRecords(const uint8_t* bytes, int64_t length)
{
    records.clear();
    count = 0;
    int64_t offset = 0;
    while (length - offset >= kRecordDataOffset) {
        const uint8_t* record = bytes + offset;
        if (std::memcmp(record, kRecordTag, sizeof kRecordTag) != 0)
            break;
        const int32_t headerSize = readChunkInt32(record + kFieldRecordHeaderSize);
        const int32_t version = readChunkInt32(record + kFieldRecordVersion);
        const int32_t dataSize = readChunkInt32(record + kFieldRecordDataSize);
        const int64_t span = static_cast<int64_t>(headerSize) + dataSize;
        if (headerSize < kRecordDataOffset || dataSize < 0 || span > length - offset || version > kMaxVersion)
            break;
        Record entry{};
        std::memcpy(entry.name, record + kFieldRecordName, kNameBytes);
        entry.data = record + kRecordDataOffset;
        entry.size = dataSize;
        records.push_back(entry);
        ++count;
        offset += span;
    }
}

void CPropertyState::takePresetName()
{
    for (int32_t i = 0; i < count; ++i) {
        const Record& entry = records[static_cast<size_t>(i)];
        if (std::strncmp(entry.name, "PresetName", kNameBytes) != 0 || !entry.data)
            continue;
        // The text ends at its NUL or at the end of the record's data, whichever comes first.
        const size_t length = strnlen(reinterpret_cast<const char*>(entry.data), static_cast<size_t>(entry.size));
        if (length > kPresetNameLength)
            continue;
        char text[kPresetNameLength + 1] = {};
        std::memcpy(text, entry.data, length);
        presetName.set(text);
        return;
    }
}

int32_t CPropertyState::ReadStateChunk(const void* data, int32_t size)
{
    records.clear();
    count = 0;
    body.reset();
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kContainerHeaderBytes || std::memcmp(bytes, tag, kNameBytes) != 0)
        return kResultRejected;
    const int32_t headerSize = readChunkInt32(bytes + kFieldHeaderSize);
    const int32_t version = readChunkInt32(bytes + kFieldVersion);
    const int32_t compressed = readChunkInt32(bytes + kFieldCompressed);
    const int32_t storedSize = readChunkInt32(bytes + kFieldStoredSize);
    const int32_t bodySize = readChunkInt32(bytes + kFieldBodySize);
    if (headerSize < 0 || storedSize < 0 || static_cast<int64_t>(headerSize) + storedSize > size ||
        version > kMaxVersion)
        return kResultRejected;
    if (bodySize <= 0)
        return 0;  // nothing to index

    const uint8_t* stored = bytes + headerSize;
    int64_t produced = 0;
    if (compressed != 0) {
        if (!couldInflateTo(storedSize, bodySize))
            return 0;
        body.reset(new uint8_t[static_cast<size_t>(bodySize)]);
        uLongf length = static_cast<uLongf>(bodySize);
        if (uncompress(body.get(), &length, stored, static_cast<uLong>(storedSize)) != Z_OK) {
            body.reset();
            return 0;
        }
        produced = static_cast<int64_t>(length);
    } else {
        // Only what is really there is copied, not what the header claims.
        produced = std::min<int64_t>(storedSize, bodySize);
        body.reset(new uint8_t[static_cast<size_t>(produced > 0 ? produced : 1)]);
        if (produced > 0)
            std::memcpy(body.get(), stored, static_cast<size_t>(produced));
    }
    indexRecords(body.get(), produced);
    takePresetName();
    return 0;
}

int32_t CPropertyState::ReadStateFile(const char* path, CFileFormat* reader)
{
    if (!reader) {
        clear();
        return kResultRejected;
    }
    uint8_t* data = nullptr;
    int32_t size = 0;
    reader->readFile(path, &data, &size);
    if (!data || size <= 0) {
        reader->freeBuffer(data);
        clear();
        return kResultRejected;
    }
    const int32_t result = ReadStateChunk(data, size);
    reader->freeBuffer(data);
    return result;
}

void CPropertyState::ReadStateRecords(const void* data, int32_t size)
{
    if (!data || size <= 0) {
        records.clear();
        count = 0;
        return;
    }
    indexRecords(static_cast<const uint8_t*>(data), size);
}

const CPropertyState::Record* CPropertyState::findRecord(const char* name) const
{
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (std::strncmp(records[static_cast<size_t>(i)].name, name, kNameBytes) == 0)
            return &records[static_cast<size_t>(i)];
    return nullptr;
}

int32_t CPropertyState::getRecord(const char* name, const void** data) const
{
    const Record* entry = findRecord(name);
    if (data)
        *data = entry ? entry->data : nullptr;
    return entry ? entry->size : 0;
}

const void* CPropertyState::getRecordData(const char* name) const
{
    const Record* entry = findRecord(name);
    return entry ? entry->data : nullptr;
}

}  // namespace Ostra
