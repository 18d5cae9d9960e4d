#include "CORE/CompressedBlob.h"

#include <cstring>
#include <vector>
#include <zlib.h>

namespace Core {

namespace {

enum class BlobKind { kNone, kCompressed, kStored };

uint32_t read_u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void write_u32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

BlobKind kind_of(const uint8_t* header)
{
    if (read_u32(header + 4) != kBlobHeaderBytes)
        return BlobKind::kNone;
    if (std::memcmp(header, "ZROC", 4) == 0)
        return BlobKind::kCompressed;
    if (std::memcmp(header, "zroc", 4) == 0)
        return BlobKind::kStored;
    return BlobKind::kNone;
}

}  // namespace

void* compress_blob(void* buffer, uint32_t& length)
{
    const uLong bound = compressBound(length);
    std::vector<uint8_t> blob(kBlobHeaderBytes + bound);
    std::memcpy(blob.data(), "ZROC", 4);
    write_u32(blob.data() + 4, kBlobHeaderBytes);
    write_u32(blob.data() + 8, length);
    write_u32(blob.data() + 12, length);
    uLongf packed = bound;
    if (compress2(blob.data() + kBlobHeaderBytes, &packed, static_cast<const Bytef*>(buffer), length, 9) != Z_OK)
        return buffer;
    write_u32(blob.data() + 12, static_cast<uint32_t>(packed));
    const uint64_t blobLength = kBlobHeaderBytes + uint64_t(packed);
    if (blobLength <= length) {
        std::memcpy(buffer, blob.data(), blobLength);
        length = static_cast<uint32_t>(blobLength);
    }
    return buffer;
}

uint32_t blob_uncompressed_size(const void* header)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(header);
    return kind_of(bytes) == BlobKind::kNone ? 0 : read_u32(bytes + 8);
}

int expand_blob(const void* blob, uint32_t compressed_length, void* destination, uint32_t& destination_length)
{
    const uint8_t* header = static_cast<const uint8_t*>(blob);
    const BlobKind kind = kind_of(header);
    if (kind == BlobKind::kNone)
        return Z_DATA_ERROR;
    const uint32_t uncompressed = read_u32(header + 8);
    if (uncompressed > destination_length)
        return Z_BUF_ERROR;
    if (kind == BlobKind::kStored) {
        // Stored bytes must lie within the blob the caller holds.
        if (uncompressed > compressed_length)
            return Z_DATA_ERROR;
        std::memcpy(destination, header + kBlobHeaderBytes, uncompressed);
        return Z_OK;
    }
    uLongf produced = destination_length;
    const int result = uncompress(static_cast<Bytef*>(destination), &produced, header + kBlobHeaderBytes, compressed_length);
    destination_length = static_cast<uint32_t>(produced);
    return result;
}

BlobReader::~BlobReader()
{
    if (stream_)
        inflateEnd(stream_);
    delete stream_;
}

bool BlobReader::open(const void* blob, uint32_t compressed_length)
{
    const uint8_t* header = static_cast<const uint8_t*>(blob);
    if (stream_ || kind_of(header) != BlobKind::kCompressed)
        return false;
    stream_ = new z_stream{};
    stream_->next_in = const_cast<Bytef*>(header + kBlobHeaderBytes);
    stream_->avail_in = compressed_length;
    if (inflateInit(stream_) != Z_OK) {
        delete stream_;
        stream_ = nullptr;
        return false;
    }
    left_ = read_u32(header + 8);
    result_ = Z_OK;
    return true;
}

uint32_t BlobReader::read(void* destination, uint32_t length)
{
    if (!stream_ || result_ != Z_OK)
        return 0;
    // Never beyond the header's size: that is the whole buffer expand_blob would fill.
    const uint32_t wanted = length < left_ ? length : left_;
    stream_->next_out = static_cast<Bytef*>(destination);
    stream_->avail_out = wanted;
    while (stream_->avail_out > 0 && result_ == Z_OK)
        result_ = inflate(stream_, Z_NO_FLUSH);
    const uint32_t produced = wanted - stream_->avail_out;
    left_ -= produced;
    return produced;
}

bool BlobReader::finish()
{
    if (!stream_)
        return false;
    // The rest, limited to the header's size; a stream that needs more room than that, or more
    // input than there is, is damaged.
    uint8_t scratch[4096];
    while (result_ == Z_OK) {
        const uint32_t room = left_ < sizeof scratch ? left_ : static_cast<uint32_t>(sizeof scratch);
        stream_->next_out = scratch;
        stream_->avail_out = room;
        result_ = inflate(stream_, Z_NO_FLUSH);
        left_ -= room - stream_->avail_out;
        if (result_ == Z_BUF_ERROR)
            break;
    }
    return result_ == Z_STREAM_END;
}

}  // namespace Core
