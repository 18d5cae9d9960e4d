#pragma once

// A byte range compressed in place behind a 16-byte header, and its reader. Layout, all
// little-endian: magic "ZROC" (zlib content) or "zroc" (stored content), header length 16,
// uncompressed size, content length, then the content.

#include <cstdint>

struct z_stream_s;

namespace Core {

constexpr uint32_t kBlobHeaderBytes = 16;

// Replaces the length bytes by a "ZROC" blob (zlib level 9) when the blob is not longer, and
// sets length to the blob's; otherwise buffer and length stay. Returns the buffer.
void* compress_blob(void* buffer, uint32_t& length);

// The uncompressed size from a blob header, or 0 when the header is not one.
uint32_t blob_uncompressed_size(const void* header);

// zlib result code, 0 on success: -5 when the destination is too small, -3 for a header that is
// not a blob header or stored content that lies beyond the given length, else what zlib reports.
// compressed_length counts the bytes behind the header. A "ZROC" blob sets destination_length
// to the bytes produced; a "zroc" blob leaves it as it was.
int expand_blob(const void* blob, uint32_t compressed_length, void* destination, uint32_t& destination_length);

// A "ZROC" blob's content in pieces, so that a reader can put each piece where it belongs
// instead of expanding the whole content first. The blob must stay in place while it is read.
// Sound and damaged content read as expand_blob into a buffer of the header's size reads them.
class BlobReader {
public:
    BlobReader() = default;
    ~BlobReader();
    BlobReader(const BlobReader&) = delete;
    BlobReader& operator=(const BlobReader&) = delete;

    // False when the header is no "ZROC" blob's or the stream cannot start.
    bool open(const void* blob, uint32_t compressed_length);
    // The next bytes of the content; fewer than asked when it ends first, reaches the header's
    // size or is damaged.
    uint32_t read(void* destination, uint32_t length);
    // Reads the rest: whether the whole content expanded without fault within the header's size,
    // as expand_blob would have reported.
    bool finish();

private:
    z_stream_s* stream_ = nullptr;
    uint32_t left_ = 0;  // of the header's size
    int result_ = 0;
};

}  // namespace Core
