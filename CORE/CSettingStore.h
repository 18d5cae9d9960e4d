#pragma once

#include <cstdint>
#include <vector>

// Flat list of named byte records serialised as one "ID_STORED_SETTING" block: the state chunk
// of effects, arpeggiator presets and trance gates. Names are compared as text (at most 63
// characters, case-sensitive), adding never replaces, and lookups take the last record of a name.
// One thread at a time; every pointer handed out belongs to the store.
class CSettingStore {
public:
    // One record exactly as it lies in the block's payload (little-endian), data behind it.
    struct Record {
        char tag[4];
        uint32_t zero;
        uint32_t recordLength;  // 84 + dataLength
        uint32_t nameLength;    // always 64
        uint32_t dataLength;
        char name[64];

        uint8_t* data() { return reinterpret_cast<uint8_t*>(this) + sizeof(Record); }
    };
    static_assert(sizeof(Record) == 84);

    static constexpr int32_t kHeadLength = 52;
    static constexpr int32_t kMaxNameLength = 63;

    CSettingStore();
    virtual ~CSettingStore();
    CSettingStore(const CSettingStore&) = delete;
    CSettingStore& operator=(const CSettingStore&) = delete;

    // Appends a record of length zero bytes and returns its data; null for a negative length.
    void* addEmptyData(const char* name, int32_t length);
    void addData(const char* name, const void* data, int32_t length);
    // The text with its terminating zero.
    void addString(const char* name, const char* text);
    void addFloat(const char* name, float value);
    void addInt(const char* name, int32_t value);

    // Last record of the name: its data and length, or null and 0.
    void findData(const char* name, void** data, int32_t* length);
    // The first four data bytes of the last record of the name; 0 when there is none or it
    // holds fewer than four bytes.
    float getFloat(const char* name);
    int32_t getInt(const char* name);
    bool hasData(const char* name);

    // The block stays the store's until the next serialize, deserialize, clear or destruction.
    // No records: null and 0.
    void serialize(void** data, int32_t* length);
    // Replaces every record by those of a block. A block that is too short or carries another
    // signature leaves the store empty; a damaged one yields the records read before the damage.
    void deserialize(const void* data, int32_t length);
    void clear();

private:
    Record* appendRecord(const char* name, uint32_t dataLength);
    Record* findLast(const char* name);
    template <typename T>
    T firstWordOf(const char* name);
    void freeBlock();
    void readRecords(const uint8_t* payload, uint32_t available, int32_t count);

    const char* recordTag;
    std::vector<Record*> records;
    uint8_t* block = nullptr;
};
