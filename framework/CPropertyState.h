#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CORE/CString.h"
#include "framework/CFileFormat.h"

namespace Ostra {

// Reader of a "ppst" container: a header, an optionally zlib-compressed body, and in the body a
// run of named "KCnk" records, fetched by name afterwards. One record, "PresetName", may carry
// the preset's name. Damaged input is read as far as it is sound and never outside its bytes.
class CPropertyState {
public:
    static constexpr int32_t kResultRejected = 2;
    static constexpr int32_t kContainerHeaderBytes = 44;
    static constexpr int32_t kRecordDataOffset = 40;
    static constexpr int32_t kNameBytes = 20;
    static constexpr int32_t kMaxVersion = 4096;

    struct Record {
        char name[kNameBytes];  // not terminated when 20 characters long
        const uint8_t* data;
        int32_t size;
    };

    CPropertyState();

    void clear();
    // 2 when the header is rejected; otherwise 0 after indexing the records.
    int32_t ReadStateChunk(const void* data, int32_t size);
    // The whole file through the reader; 2 when it yields nothing.
    int32_t ReadStateFile(const char* path, CFileFormat* reader);
    // Indexes a bare run of records; the entries point into the caller's bytes, which must
    // outlive them. The preset name is not touched.
    void ReadStateRecords(const void* data, int32_t size);

    // Size of the first record of that name (compared over 20 characters) and its data; 0 and
    // null when there is none.
    int32_t getRecord(const char* name, const void** data) const;
    const void* getRecordData(const char* name) const;

    const char* getPresetName() const { return presetName.c_str(); }
    int32_t getCount() const { return count; }

private:
    const Record* findRecord(const char* name) const;
    void indexRecords(const uint8_t* bytes, int64_t length);
    void takePresetName();

    char tag[kNameBytes] = {};
    Core::CStringBufferd<41> presetName;
    std::vector<Record> records;
    std::unique_ptr<uint8_t[]> body;
    int32_t count = 0;
};

}  // namespace Ostra
