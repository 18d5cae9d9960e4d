#include "framework/CPropertyManager.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/ChunkBytes.h"

namespace Ostra {

namespace {

constexpr char kTag[] = "ppCh";
constexpr size_t kTagBytes = sizeof kTag;  // with its NUL: the text at a match ends there
constexpr int32_t kKeyCompareLength = 63;
constexpr int32_t kMaxIndexedKey = 255;

// Header fields, by byte offset.
enum HeaderField : int32_t {
    kFieldHeaderSize = 20,
    kFieldVersion = 24,
    kFieldCompressed = 28,
    kFieldDataSize = 32,
    kFieldRecordsSize = 36,
    kFieldRecordSize = 40,
    kFieldRecordCount = 44,
};

struct ChunkHeader {
    int32_t headerSize;
    int32_t version;
    int32_t compressed;
    int32_t dataSize;
    int32_t recordsSize;
    int32_t recordSize;
    int32_t recordCount;
};

ChunkHeader parseHeader(const uint8_t* chunk)
{
    return {readChunkInt32(chunk + kFieldHeaderSize),  readChunkInt32(chunk + kFieldVersion),
            readChunkInt32(chunk + kFieldCompressed),  readChunkInt32(chunk + kFieldDataSize),
            readChunkInt32(chunk + kFieldRecordsSize), readChunkInt32(chunk + kFieldRecordSize),
            readChunkInt32(chunk + kFieldRecordCount)};
}

// Offset of the first "ppCh" text (with its NUL) in the bytes; -1 when there is none.
int64_t findTag(const uint8_t* bytes, int64_t size)
{
    for (int64_t at = 0; at + static_cast<int64_t>(kTagBytes) <= size; ++at)
        if (std::memcmp(bytes + at, kTag, kTagBytes) == 0)
            return at;
    return -1;
}

// Offset of the records' data from the chunk's start: compressed data sits behind the header
// size the chunk states, stored data right behind the fixed header.
int64_t dataOffset(const ChunkHeader& header)
{
    return header.compressed != 0 ? header.headerSize : CPropertyManager::kHeaderSize;
}

// Whether the header describes records that the bytes after the chunk start can hold.
bool isSoundHeader(const ChunkHeader& header, int64_t available)
{
    if (header.headerSize < CPropertyManager::kHeaderSize || header.dataSize < 0 || header.recordsSize < 0)
        return false;
    if (header.recordSize != CPropertyManager::kRecordSize || header.recordCount < 0)
        return false;
    if (static_cast<int64_t>(header.recordCount) * header.recordSize != header.recordsSize)
        return false;
    if (dataOffset(header) + header.dataSize > available)
        return false;
    // Stored records are read only when all of them are there: announced ones that the data
    // does not hold would be allocated for nothing.
    if (header.compressed == 0)
        return header.dataSize == header.recordsSize;
    return couldInflateTo(header.dataSize, header.recordsSize);
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of a whole decimal number at text (blanks and a sign may lead) when it is
// non-zero; 0 when no non-zero number starts there.
size_t nonZeroNumberLength(const char* text)
{
    const char* at = text;
    while (isBlank(*at))
        ++at;
    if (*at == '+' || *at == '-')
        ++at;
    bool nonZero = false;
    while (isDigit(*at)) {
        nonZero = nonZero || *at != '0';
        ++at;
    }
    return nonZero ? static_cast<size_t>(at - text) : 0;
}

std::string indexedKey(const char* key, int32_t index)
{
    const std::string copy(key, strnlen(key, kMaxIndexedKey));
    for (size_t at = 0; at < copy.size(); ++at) {
        const size_t length = nonZeroNumberLength(copy.c_str() + at);
        if (length > 0)
            return copy.substr(0, at) + std::to_string(index) + copy.substr(at + length);
    }
    return copy;
}

std::string boundedText(const char* field, size_t capacity)
{
    return std::string(field, strnlen(field, capacity));
}

}  // namespace

CPropertyManager::CPropertyManager() { std::memcpy(tag, kTag, sizeof kTag); }

CPropertyManager::~CPropertyManager() = default;

// ---------------------------------------------------------------------------------------------
// The property list

bool CPropertyManager::keyEquals(ParameterProperty* property, const char* key)
{
    return std::strncmp(property->getInternalNameText(), key, kKeyCompareLength) == 0;
}

void CPropertyManager::addProperty(ParameterProperty* property)
{
    if (!property)
        return;
    properties.push_back(property);
    property->automationIndex = -1;
    if (property->isAutomatable()) {
        property->automationIndex = static_cast<int32_t>(automatableProperties.size());
        automatableProperties.push_back(property);
    }
}

ParameterProperty* CPropertyManager::getProperty(const EffectParameterRow& row)
{
    if (ParameterProperty* existing = findProperty(row.key.c_str()))
        return existing;
    auto created = std::make_unique<ParameterProperty>();
    created->setup(row);
    ParameterProperty* property = created.get();
    ownedProperties.push_back(std::move(created));
    addProperty(property);
    return property;
}

ParameterProperty* CPropertyManager::getProperty(const FixedEffectParameterRow& row)
{
    EffectParameterRow converted;
    converted.key = boundedText(row.key, sizeof row.key);
    converted.name = boundedText(row.name, sizeof row.name);
    converted.shortName = boundedText(row.shortName, sizeof row.shortName);
    converted.min = row.min;
    converted.max = row.max;
    converted.value = row.value;
    converted.defaultValue = row.defaultValue;
    converted.automatable = row.automatable;
    converted.skew = row.skew;
    converted.unitKind = row.unitKind;
    converted.id = row.id;
    return getProperty(converted);
}

ParameterProperty* CPropertyManager::getPropertyAt(int32_t index) const
{
    if (index < 0 || index >= getNumProperties())
        return nullptr;
    return properties[static_cast<size_t>(index)];
}

ParameterProperty* CPropertyManager::findPropertyById(int32_t id) const
{
    for (ParameterProperty* property : properties)
        if (property->id == id)
            return property;
    return nullptr;
}

ParameterProperty* CPropertyManager::findProperty(const char* key) const
{
    if (!key)
        return nullptr;
    for (ParameterProperty* property : properties)
        if (keyEquals(property, key))
            return property;
    return nullptr;
}

ParameterProperty* CPropertyManager::findPropertyIndexed(const char* key, int32_t index) const
{
    if (!key)
        return nullptr;
    return findProperty(indexedKey(key, index).c_str());
}

void CPropertyManager::removeProperty(const char* key)
{
    if (ParameterProperty* property = findProperty(key))
        removeProperty(property);
}

void CPropertyManager::removeProperty(ParameterProperty* property)
{
    std::erase(properties, property);
    std::erase(automatableProperties, property);
}

// ---------------------------------------------------------------------------------------------
// Notification

void CPropertyManager::muteNotifications()
{
    for (ParameterProperty* property : properties)
        property->notify = false;
}

void CPropertyManager::unmuteAndNotify()
{
    for (ParameterProperty* property : properties) {
        property->notify = true;
        // The value is inside its range already, so this only tells every listener once.
        property->setValue(property->getValue());
    }
}

void CPropertyManager::resetAllToDefault()
{
    for (ParameterProperty* property : properties)
        property->resetToDefault();
}

// ---------------------------------------------------------------------------------------------
// Writing the chunk

int32_t CPropertyManager::getChunk(void** out)
{
    chunkBuffer.clear();
    const int32_t count = getNumProperties();
    const int32_t recordsSize = count * kRecordSize;
    std::vector<uint8_t> records(static_cast<size_t>(recordsSize), 0);
    for (int32_t i = 0; i < count; ++i) {
        ParameterProperty* property = properties[static_cast<size_t>(i)];
        uint8_t* record = records.data() + static_cast<size_t>(i) * kRecordSize;
        // A longer key is cut so that its record keeps its NUL and the value fields.
        const char* key = property->getInternalNameText();
        std::memcpy(record, key, strnlen(key, kRecordKeySize - 1));
        writeChunkFloat(record + 52, property->getValue());
        writeChunkFloat(record + 56, property->getMin());
        writeChunkFloat(record + 60, property->getMax());
    }

    chunkBuffer.assign(static_cast<size_t>(recordsSize) + 60, 0);
    uint8_t* chunk = chunkBuffer.data();
    std::memcpy(chunk, tag, strnlen(tag, sizeof tag));
    writeChunkInt32(chunk + kFieldHeaderSize, kHeaderSize);
    writeChunkInt32(chunk + kFieldVersion, kChunkVersion);
    writeChunkInt32(chunk + kFieldCompressed, compress ? 1 : 0);
    writeChunkInt32(chunk + kFieldRecordsSize, recordsSize);
    writeChunkInt32(chunk + kFieldRecordSize, kRecordSize);
    writeChunkInt32(chunk + kFieldRecordCount, count);

    int32_t dataSize = recordsSize;
    if (compress) {
        uLongf compressedSize = static_cast<uLongf>(recordsSize);
        const int status = compress2(chunk + kHeaderSize, &compressedSize, records.data(),
                                     static_cast<uLong>(recordsSize), 9);
        if (status != Z_OK)
            return 0;
        dataSize = static_cast<int32_t>(compressedSize);
    } else if (recordsSize > 0) {
        std::memcpy(chunk + kHeaderSize, records.data(), static_cast<size_t>(recordsSize));
    }
    writeChunkInt32(chunk + kFieldDataSize, dataSize);
    if (out)
        *out = chunk;
    return kHeaderSize + dataSize;
}

// ---------------------------------------------------------------------------------------------
// Reading the chunk

void CPropertyManager::setChunk(const void* data, int32_t size, IIDConverter* converter)
{
    readChunk(data, size, -1, {}, converter);
}

void CPropertyManager::readChunk(const void* data, int32_t size, int32_t index,
                                 const std::vector<int32_t>& excludedIds, IIDConverter* converter)
{
    if (!data || size <= 0)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const int64_t start = findTag(bytes, size);
    if (start < 0 || size - start < kHeaderSize)
        return;
    const uint8_t* chunk = bytes + start;
    const int64_t available = size - start;
    const ChunkHeader header = parseHeader(chunk);
    if (!isSoundHeader(header, available))
        return;

    // Twelve spare bytes: a stream that inflates to a little more than announced still fails
    // the size check below instead of only the inflate.
    const size_t capacity = static_cast<size_t>(header.recordsSize) + 12;
    std::unique_ptr<uint8_t[]> records(new uint8_t[capacity]);
    int64_t obtained = 0;
    const uint8_t* source = chunk + dataOffset(header);
    if (header.compressed != 0) {
        uLongf length = static_cast<uLongf>(capacity);
        if (uncompress(records.get(), &length, source, static_cast<uLong>(header.dataSize)) != Z_OK)
            return;
        obtained = static_cast<int64_t>(length);
    } else {
        if (header.dataSize > 0)
            std::memcpy(records.get(), source, static_cast<size_t>(header.dataSize));
        obtained = header.dataSize;
    }

    const bool versionAccepted =
        !versionCheck || (header.version >= minVersion && header.version <= maxVersion);
    if (!versionAccepted || obtained != header.recordsSize)
        return;
    applyRecords(records.get(), header.recordCount, index, excludedIds, converter);
}

ParameterProperty* CPropertyManager::findRecordTarget(const char* recordKey, int32_t index,
                                                      IIDConverter* converter) const
{
    if (converter)
        return findProperty(converter->convertName(recordKey));
    if (index < 0)
        return findProperty(recordKey);
    return findPropertyIndexed(recordKey, index);
}

void CPropertyManager::applyRecords(const uint8_t* records, int32_t count, int32_t index,
                                    const std::vector<int32_t>& excludedIds, IIDConverter* converter)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = records + static_cast<size_t>(i) * kRecordSize;
        char key[kRecordKeySize + 1] = {};
        std::memcpy(key, record, kRecordKeySize);
        ParameterProperty* property = findRecordTarget(key, index, converter);
        if (!property)
            continue;
        if (std::find(excludedIds.begin(), excludedIds.end(), property->id) != excludedIds.end())
            continue;
        float value = readChunkFloat(record + 52);
        if (converter)
            value = converter->convertValue(property, value, readChunkFloat(record + 56),
                                            readChunkFloat(record + 60));
        property->setValue(value);
    }
}

}  // namespace Ostra
