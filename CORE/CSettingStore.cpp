/*
 * Keeps each record as one heap allocation, head and data together, so that serialize can copy
 * records into the payload unchanged and lookups can walk the list from its end. The add methods
 * all end in appendRecord, while deserialize decodes a payload into a work buffer and lets
 * readRecords check and copy the records out of it. The serialized block is a snapshot held by the
 * store: records added later do not appear in it until serialize runs again.
 */
#include "CORE/CSettingStore.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CORE/LittleEndian.h"
#include "CORE/SettingsKeyTable.h"
#include "CORE/XorTable.h"

namespace {

// 17 characters plus the terminator make 18 bytes, which end before the first number of the head
// at offset 32.
constexpr char kSignature[] = "ID_STORED_SETTING";
constexpr uint32_t kRecordHeadLength = sizeof(CSettingStore::Record);
constexpr uint32_t kNameFieldLength = 64;
constexpr uint32_t kModeCompressed = 1;
// The mode serialize writes. deserialize also accepts kModeCompressed and takes any other value as
// a plain payload.
constexpr uint32_t kModeScrambled = 5;
// Deflate cannot expand by more than about 1032 to 1: a stated payload length beyond that
// is damage, and the work buffer need not grow to it.
constexpr uint64_t kMaxInflateRatio = 1032;

// Memory comes from calloc because records and blocks are released with free. The zeroing matters
// too: it terminates names, pads the head and gives addEmptyData its zero bytes.
uint8_t* allocateZeroed(size_t bytes)
{
    void* memory = std::calloc(bytes, 1);
    if (!memory)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(memory);
}

// Inflates as much of the zlib stream as is sound into out; returns the bytes produced.
uint32_t inflateInto(const uint8_t* stream, uint32_t streamLength, uint8_t* out, uint32_t capacity)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return 0;
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = streamLength;
    z.next_out = out;
    z.avail_out = capacity;
    // The return code is not needed: total_out counts what was produced before any damage or a
    // full buffer stopped the stream, and readRecords judges those bytes.
    inflate(&z, Z_FINISH);
    const uint32_t produced = static_cast<uint32_t>(z.total_out);
    inflateEnd(&z);
    return produced;
}

}  // namespace

CSettingStore::CSettingStore() : recordTag("CSET") {}

CSettingStore::~CSettingStore() { clear(); }

// ---------------------------------------------------------------------------------------------
// Records

CSettingStore::Record* CSettingStore::appendRecord(const char* name, uint32_t dataLength)
{
    auto* record = reinterpret_cast<Record*>(allocateZeroed(kRecordHeadLength + dataLength));
    std::memcpy(record->tag, recordTag, 4);
    record->recordLength = kRecordHeadLength + dataLength;
    record->nameLength = kNameFieldLength;
    record->dataLength = dataLength;
    // Copies at most 63 characters into the zeroed 64-byte field, so the last byte stays 0 and a
    // longer name is cut. A null name is stored as the empty name.
    if (name)
        std::strncpy(record->name, name, kMaxNameLength);
    try {
        records.push_back(record);
    } catch (...) {
        // The list does not own the record until push_back succeeds, so a failure has to release
        // it here.
        std::free(record);
        throw;
    }
    return record;
}

void* CSettingStore::addEmptyData(const char* name, int32_t length)
{
    if (length < 0)
        return nullptr;
    return appendRecord(name, static_cast<uint32_t>(length))->data();
}

void CSettingStore::addData(const char* name, const void* data, int32_t length)
{
    // A negative length yields null and nothing is added. With null data the record is still added
    // and keeps its zero bytes.
    void* target = addEmptyData(name, length);
    if (target && data && length > 0)
        std::memcpy(target, data, static_cast<size_t>(length));
}

void CSettingStore::addString(const char* name, const char* text)
{
    // Null text is stored like an empty one, as a single zero byte, so hasData reports true for
    // it.
    const char* source = text ? text : "";
    addData(name, source, static_cast<int32_t>(std::strlen(source) + 1));
}

void CSettingStore::addFloat(const char* name, float value) { addData(name, &value, sizeof value); }

void CSettingStore::addInt(const char* name, int32_t value) { addData(name, &value, sizeof value); }

CSettingStore::Record* CSettingStore::findLast(const char* name)
{
    // A null name finds records with the empty name. The limit of 63 matches the cut made when
    // storing, so a longer name still finds its own record.
    const char* wanted = name ? name : "";
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (std::strncmp((*it)->name, wanted, kMaxNameLength) == 0)
            return *it;
    return nullptr;
}

void CSettingStore::findData(const char* name, void** data, int32_t* length)
{
    Record* record = findLast(name);
    if (data)
        *data = record ? record->data() : nullptr;
    if (length)
        *length = record ? static_cast<int32_t>(record->dataLength) : 0;
}

template <typename T>
T CSettingStore::firstWordOf(const char* name)
{
    // No type is stored with a record, so the bytes are reinterpreted as asked: getInt on a record
    // added as the float 1.0 gives 1065353216.
    Record* record = findLast(name);
    T value{};
    if (record && record->dataLength >= sizeof value)
        std::memcpy(&value, record->data(), sizeof value);
    return value;
}

float CSettingStore::getFloat(const char* name) { return firstWordOf<float>(name); }

int32_t CSettingStore::getInt(const char* name) { return firstWordOf<int32_t>(name); }

bool CSettingStore::hasData(const char* name)
{
    Record* record = findLast(name);
    // Only the last record counts: an empty one hides an earlier record of the same name that has
    // data.
    return record && record->dataLength > 0;
}

void CSettingStore::freeBlock()
{
    std::free(block);
    block = nullptr;
}

void CSettingStore::clear()
{
    freeBlock();
    for (Record* record : records)
        std::free(record);
    records.clear();
}

// ---------------------------------------------------------------------------------------------
// Block

void CSettingStore::serialize(void** data, int32_t* length)
{
    // Ends the life of the block handed out before. The outputs are cleared next so that the early
    // return below reports null and 0.
    freeBlock();
    if (data)
        *data = nullptr;
    if (length)
        *length = 0;
    uint64_t payloadLength = 0;
    for (Record* record : records)
        payloadLength += record->recordLength;
    // The sum is kept in 64 bits because several large records can exceed 32. The limit keeps head
    // plus payload within the signed length given to the caller.
    if (payloadLength == 0 || payloadLength > static_cast<uint64_t>(INT32_MAX - kHeadLength))
        return;

    const uint32_t payload = static_cast<uint32_t>(payloadLength);
    // The 16 extra zero bytes lie behind the block and are not counted in its length.
    block = allocateZeroed(kHeadLength + payload + 16);
    std::memcpy(block, kSignature, sizeof kSignature);
    // For a store holding one addInt record of 84 + 4 bytes, the total is 140, both payload
    // lengths are 88 and the count is 1. The two payload lengths agree because nothing is
    // compressed here.
    Core::write_le32(block + 32, kHeadLength + payload);
    Core::write_le32(block + 36, payload);
    Core::write_le32(block + 40, payload);
    Core::write_le32(block + 44, kModeScrambled);
    Core::write_le32(block + 48, static_cast<uint32_t>(records.size()));
    uint8_t* out = block + kHeadLength;
    for (Record* record : records) {
        std::memcpy(out, record, record->recordLength);
        out += record->recordLength;
    }
    // Scrambles in place, so it must follow the copying. The head stays readable, since
    // deserialize needs its lengths and mode before it can undo this with the same call.
    Core::apply_xor_table(block + kHeadLength, payload, Core::settings_key_table(), Core::kSettingsKeyTableLength);
    if (data)
        *data = block;
    if (length)
        *length = static_cast<int32_t>(kHeadLength + payload);
}

void CSettingStore::deserialize(const void* data, int32_t length)
{
    // Also releases the block from serialize, so data must not point into this store's own block.
    clear();
    if (!data || length < kHeadLength)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (std::strncmp(reinterpret_cast<const char*>(bytes), kSignature, 32) != 0)
        return;

    const uint32_t storedLength = Core::read_le32(bytes + 36);
    const uint32_t statedLength = Core::read_le32(bytes + 40);
    const uint32_t mode = Core::read_le32(bytes + 44);
    const int32_t count = static_cast<int32_t>(Core::read_le32(bytes + 48));
    // A cut block keeps what it still holds.
    const uint32_t stored = std::min<uint32_t>(storedLength, static_cast<uint32_t>(length - kHeadLength));
    const uint8_t* storedPayload = bytes + kHeadLength;

    // The work buffer is sized by what the input can really yield, not by the stated length alone.
    // For 100 compressed bytes the bound is 100 * 1032 + 64 = 103264; for the other modes it is
    // the stored bytes, which also keeps the copy below inside the input.
    uint64_t capacity = statedLength;
    if (mode == kModeCompressed)
        capacity = std::min<uint64_t>(capacity, stored * kMaxInflateRatio + 64);
    else
        capacity = std::min<uint64_t>(capacity, stored);
    uint8_t* work = allocateZeroed(static_cast<size_t>(capacity) + 128);
    uint32_t decoded = 0;
    if (mode == kModeCompressed) {
        decoded = inflateInto(storedPayload, stored, work, static_cast<uint32_t>(capacity));
    } else {
        decoded = static_cast<uint32_t>(capacity);
        std::memcpy(work, storedPayload, decoded);
        if (mode == kModeScrambled)
            Core::apply_xor_table(work, decoded, Core::settings_key_table(), Core::kSettingsKeyTableLength);
    }
    try {
        readRecords(work, decoded, count);
    } catch (...) {
        std::free(work);
        throw;
    }
    std::free(work);
}

void CSettingStore::readRecords(const uint8_t* payload, uint32_t available, int32_t count)
{
    uint32_t offset = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Cannot wrap below zero, because offset advances only by a recordLength already checked
        // against remaining.
        const uint32_t remaining = available - offset;
        if (remaining < kRecordHeadLength)
            return;
        // Copied out instead of being read in place, since a record with an odd data length leaves
        // the next one unaligned.
        Record head;
        std::memcpy(&head, payload + offset, kRecordHeadLength);
        // The first test protects the subtraction in the third from wrapping. An int record passes
        // with 88 and 4, as 88 - 84 = 4.
        const bool sound = head.recordLength >= kRecordHeadLength && head.recordLength <= remaining &&
                           head.dataLength == head.recordLength - kRecordHeadLength &&
                           head.nameLength == kNameFieldLength;
        if (!sound)
            return;
        auto* record = reinterpret_cast<Record*>(allocateZeroed(head.recordLength));
        std::memcpy(record, payload + offset, head.recordLength);
        try {
            records.push_back(record);
        } catch (...) {
            std::free(record);
            throw;
        }
        offset += head.recordLength;
    }
}
