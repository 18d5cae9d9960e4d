#pragma once

// MD5 message digests (RFC 1321): a caller-owned context for streaming, and helpers for whole
// texts and files. Hexadecimal forms are 32 lower-case digits and a terminator.

#include <cstdint>

// The running state of one digest. After MD5Final only `digest` holds anything; the context is
// reused after a new MD5Init.
struct MD5Context {
    uint32_t state[4];
    uint32_t count[2];  // message bits so far, low word first, modulo 2^64
    uint8_t buffer[64];
    uint8_t digest[16];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* data, uint32_t length);
// Pads, writes the digest and clears state, bit count and buffer.
void MD5Final(MD5Context* context);
void MD5Transform(MD5Context* context, const uint8_t block[64]);

// The digest of a NUL-terminated text as hexadecimal into out (at least 33 bytes).
void MD5HexDigest(const char* text, char* out);
// The same as a new text freed with free(); null when memory runs out.
char* MD5StringHex(const char* text);
// The 16 digest bytes of a NUL-terminated text.
void MD5String(const char* text, uint8_t out[16]);
// The digest of a file's bytes as a new hexadecimal text freed with free(); null when the file
// cannot be opened. A read error ends the input early.
char* MD5FileHex(const char* path);
char* MD5DigestToHex(const uint8_t digest[16]);

// Words to little-endian bytes and back; nLength counts bytes and must be a multiple of 4.
void MD5Encode(uint8_t* out, const uint32_t* words, uint32_t nLength);
void MD5Decode(uint32_t* out, const uint8_t* bytes, uint32_t nLength);
