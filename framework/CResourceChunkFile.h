#pragma once

#include <cstdint>
#include <vector>

namespace Ostra {

// Where keyed container bytes come from and go to: the first operation hands out the bytes
// stored under a key (false when there are none), the second takes bytes to store.
class IResourceDataStore {
public:
    virtual bool getData(const char* key, const uint8_t** data, int32_t* length) = 0;
    virtual void putData(const char* key, const uint8_t* data, int32_t length) = 0;

protected:
    ~IResourceDataStore() = default;
};

// One named chunk of an older resource container; the data lies inside the unpacked payload.
struct ResourceChunkItem {
    char name[256];
    const uint8_t* data;
    int32_t length;
};

// The older "resource" container: a scrambled, optionally compressed payload of "Rcnk" chunks.
class CResourceChunkFile {
public:
    static constexpr int32_t kHeaderBytes = 32;
    static constexpr int32_t kChunkHeaderBytes = 280;
    static constexpr int32_t kVersion = 4096;
    static constexpr int kRefused = 2;

    CResourceChunkFile();
    ~CResourceChunkFile();
    CResourceChunkFile(const CResourceChunkFile&) = delete;
    CResourceChunkFile& operator=(const CResourceChunkFile&) = delete;

    void reset();
    // Frees items, payload and packed buffer.
    void clear();

    // 0, or kRefused for a header that is not one of ours. The bytes are unscrambled in place,
    // so callers pass a copy. A payload that does not inflate gives 0 and no items.
    int load(uint8_t* bytes, int32_t length);
    // Loads a copy of the bytes that the store holds under the key; kRefused when it holds none.
    int ReadResourceChunk(const char* key, IResourceDataStore& source);
    // Rebuilds the item list from an unpacked payload; items point into it.
    void parseChunks(const uint8_t* payload, int32_t length);

    // Data length of the first item whose name equals the name in its first 255 characters
    // (case matters), with its data; 0 and null when there is none.
    int32_t find(const char* name, const uint8_t** data) const;
    const ResourceChunkItem* getItem(int index) const;
    int getItemCount() const { return static_cast<int>(items_.size()); }

    // Builds a container around the bytes; the result stays owned by the object until the next
    // pack or reset. Returns its length.
    int32_t packBytes(const uint8_t* bytes, int32_t length, const uint8_t** packed);
    // The same for the object's own unpacked payload; 0 and null when there is none.
    int32_t packPayload(const uint8_t** packed);
    // Packs the own payload and hands it to the store under the key.
    void storePacked(const char* key, IResourceDataStore& sink);

private:
    char tag_[12];
    std::vector<uint8_t> packed_;
    std::vector<ResourceChunkItem> items_;
    std::vector<uint8_t> payload_;
    int32_t payloadLength_ = 0;
    int32_t compress_ = 1;
};

}  // namespace Ostra
