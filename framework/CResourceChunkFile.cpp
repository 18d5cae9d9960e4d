#include "framework/CResourceChunkFile.h"

#include <zlib.h>

#include <cstring>

#include "framework/ResourceFormat.h"

namespace Ostra {

namespace {

constexpr char kTag[12] = "resource";
constexpr char kChunkTag[5] = {'R', 'c', 'n', 'k', 0};
constexpr int32_t kMaxChunkName = 255;

}  // namespace

CResourceChunkFile::CResourceChunkFile() { std::memcpy(tag_, kTag, sizeof tag_); }

CResourceChunkFile::~CResourceChunkFile() { clear(); }

void CResourceChunkFile::reset() { clear(); }

void CResourceChunkFile::clear()
{
    items_.clear();
    payload_.clear();
    payloadLength_ = 0;
    packed_.clear();
}

int CResourceChunkFile::load(uint8_t* bytes, int32_t length)
{
    clear();
    if (!bytes || length < kHeaderBytes || std::strncmp(reinterpret_cast<const char*>(bytes), tag_, sizeof tag_) != 0)
        return kRefused;
    const int32_t payloadOffset = readResourceInt32(bytes + 12);
    const int32_t version = readResourceInt32(bytes + 16);
    const int32_t compressed = readResourceInt32(bytes + 20);
    const int32_t stored = readResourceInt32(bytes + 24);
    const int32_t unpacked = readResourceInt32(bytes + 28);
    if (payloadOffset < 0 || stored < 0 || unpacked < 0 || static_cast<int64_t>(payloadOffset) + stored > length ||
        version > kVersion)
        return kRefused;
    // A stored payload has exactly its unpacked length; anything else is a damaged header.
    if (!compressed && stored != unpacked)
        return kRefused;
    // Nor can a compressed one claim more than zlib's deflate packs into its bytes (1032 to 1).
    if (compressed && unpacked > (static_cast<int64_t>(stored) + 1) * 1032)
        return kRefused;
    uint8_t* payload = bytes + payloadOffset;
    xorMaskBytes(payload, stored);
    swapWordsBackward(payload, stored);
    payload_.resize(static_cast<size_t>(unpacked));
    if (!compressed) {
        if (stored > 0)
            std::memcpy(payload_.data(), payload, static_cast<size_t>(stored));
    } else {
        uLongf produced = static_cast<uLongf>(payload_.size());
        if (uncompress(payload_.data(), &produced, payload, static_cast<uLong>(stored)) != Z_OK) {
            payload_.clear();
            return 0;
        }
        payload_.resize(produced);
    }
    payloadLength_ = static_cast<int32_t>(payload_.size());
    parseChunks(payload_.data(), payloadLength_);
    return 0;
}

int CResourceChunkFile::ReadResourceChunk(const char* key, IResourceDataStore& source)
{
    const uint8_t* data = nullptr;
    int32_t length = 0;
    if (!source.getData(key, &data, &length) || !data) {
        clear();
        return kRefused;
    }
    std::vector<uint8_t> copy(data, data + (length > 0 ? length : 0));
    return load(copy.data(), static_cast<int32_t>(copy.size()));
}

void CResourceChunkFile::parseChunks(const uint8_t* payload, int32_t length)
{
    items_.clear();
    int64_t position = 0;
    while (payload && length - position >= kChunkHeaderBytes &&
           std::memcmp(payload + position, kChunkTag, sizeof kChunkTag) == 0) {
        const uint8_t* chunk = payload + position;
        const int32_t headerLength = readResourceInt32(chunk + 264);
        const int32_t version = readResourceInt32(chunk + 268);
        const int32_t dataLength = readResourceInt32(chunk + 272);
        // The data always starts at 280, so a shorter header would overlap it, and a zero-sized
        // chunk would never advance.
        if (headerLength < kChunkHeaderBytes || dataLength < 0)
            break;
        const int64_t chunkSize = static_cast<int64_t>(headerLength) + dataLength;
        if (length - position < chunkSize || version > kVersion)
            break;
        ResourceChunkItem item{};
        const char* name = reinterpret_cast<const char*>(chunk + 5);
        std::memcpy(item.name, name, strnlen(name, kMaxChunkName));
        item.data = chunk + kChunkHeaderBytes;
        item.length = dataLength;
        items_.push_back(item);
        position += chunkSize;
    }
}

int32_t CResourceChunkFile::find(const char* name, const uint8_t** data) const
{
    if (data)
        *data = nullptr;
    if (!name)
        return 0;
    for (const ResourceChunkItem& item : items_) {
        if (std::strncmp(item.name, name, kMaxChunkName) == 0) {
            if (data)
                *data = item.data;
            return item.length;
        }
    }
    return 0;
}

const ResourceChunkItem* CResourceChunkFile::getItem(int index) const
{
    return index >= 0 && index < getItemCount() ? &items_[static_cast<size_t>(index)] : nullptr;
}

int32_t CResourceChunkFile::packBytes(const uint8_t* bytes, int32_t length, const uint8_t** packed)
{
    if (length < 0 || (!bytes && length > 0))
        length = 0;
    packed_.assign(static_cast<size_t>(length) + kHeaderBytes + 12, 0);
    uint8_t* header = packed_.data();
    std::memcpy(header, tag_, sizeof tag_);
    writeResourceInt32(header + 12, kHeaderBytes);
    writeResourceInt32(header + 16, kVersion);
    writeResourceInt32(header + 28, length);
    uint8_t* payload = header + kHeaderBytes;
    int32_t stored = length;
    bool compressed = false;
    if (compress_) {
        uLongf produced = static_cast<uLongf>(length) + 12;
        compressed = compress2(payload, &produced, bytes, static_cast<uLong>(length), 9) == Z_OK;
        if (compressed)
            stored = static_cast<int32_t>(produced);
    }
    if (!compressed && length > 0)
        std::memcpy(payload, bytes, static_cast<size_t>(length));
    writeResourceInt32(header + 20, compressed ? 1 : 0);
    writeResourceInt32(header + 24, stored);
    swapWordsForward(payload, stored);
    xorMaskBytes(payload, stored);
    packed_.resize(static_cast<size_t>(stored) + kHeaderBytes);
    if (packed)
        *packed = packed_.data();
    return stored + kHeaderBytes;
}

int32_t CResourceChunkFile::packPayload(const uint8_t** packed)
{
    if (packed)
        *packed = nullptr;
    if (payload_.empty())
        return 0;
    // packBytes replaces the packed buffer only, so the payload stays valid as its source.
    return packBytes(payload_.data(), payloadLength_, packed);
}

void CResourceChunkFile::storePacked(const char* key, IResourceDataStore& sink)
{
    const uint8_t* packed = nullptr;
    const int32_t length = packPayload(&packed);
    if (packed)
        sink.putData(key, packed, length);
}

}  // namespace Ostra
