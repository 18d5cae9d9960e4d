#pragma once

// A byte range compressed in place behind a 16-byte header, and its reader. Layout, all
// little-endian: magic "ZROC" (zlib content) or "zroc" (stored content), header length 16,
// uncompressed size, content length, then the content.

#include <cstdint>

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

}  // namespace Core
