#include "CORE/MD5.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "CORE/CFastFile.h"

namespace {

constexpr uint32_t kSteps[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

const uint8_t kPadding[64] = {0x80};

uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void writeHex(const uint8_t digest[16], char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    out[32] = 0;
}

char* newHexText(const uint8_t digest[16])
{
    char* text = static_cast<char*>(std::malloc(33));
    if (text)
        writeHex(digest, text);
    return text;
}

}  // namespace

void MD5Encode(uint8_t* out, const uint32_t* words, uint32_t nLength)
{
    assert(nLength % 4 == 0);
    for (uint32_t i = 0; i < nLength / 4; ++i) {
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = uint8_t(words[i] >> (8 * b));
    }
}

void MD5Decode(uint32_t* out, const uint8_t* bytes, uint32_t nLength)
{
    assert(nLength % 4 == 0);
    for (uint32_t i = 0; i < nLength / 4; ++i) {
        const uint8_t* p = bytes + 4 * i;
        out[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
}

void MD5Init(MD5Context* context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->count[0] = context->count[1] = 0;
}

void MD5Transform(MD5Context* context, const uint8_t block[64])
{
    uint32_t x[16];
    MD5Decode(x, block, 64);
    uint32_t a = context->state[0], b = context->state[1], c = context->state[2], d = context->state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int word;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            word = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * i) % 16;
            break;
        }
        const uint32_t rotated = rotateLeft(a + f + x[word] + kSteps[i], kRotations[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    context->state[0] += a;
    context->state[1] += b;
    context->state[2] += c;
    context->state[3] += d;
    // The message words are not left on the stack.
    std::memset(x, 0, sizeof(x));
}

void MD5Update(MD5Context* context, const void* data, uint32_t length)
{
    const uint8_t* input = static_cast<const uint8_t*>(data);
    uint32_t index = (context->count[0] >> 3) & 0x3F;
    context->count[0] += length << 3;
    if (context->count[0] < (length << 3))
        ++context->count[1];
    context->count[1] += length >> 29;

    const uint32_t room = 64 - index;
    uint32_t i = 0;
    if (length >= room) {
        std::memcpy(context->buffer + index, input, room);
        MD5Transform(context, context->buffer);
        for (i = room; i + 63 < length; i += 64)
            MD5Transform(context, input + i);
        index = 0;
    }
    if (length > i)
        std::memcpy(context->buffer + index, input + i, length - i);
}

void MD5Final(MD5Context* context)
{
    uint8_t bits[8];
    MD5Encode(bits, context->count, 8);
    const uint32_t index = (context->count[0] >> 3) & 0x3F;
    const uint32_t padding = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding, padding);
    MD5Update(context, bits, 8);
    MD5Encode(context->digest, context->state, 16);
    std::memset(context->state, 0, sizeof(context->state));
    std::memset(context->count, 0, sizeof(context->count));
    std::memset(context->buffer, 0, sizeof(context->buffer));
}

void MD5String(const char* text, uint8_t out[16])
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, text, uint32_t(std::strlen(text)));
    MD5Final(&context);
    std::memcpy(out, context.digest, 16);
}

void MD5HexDigest(const char* text, char* out)
{
    uint8_t digest[16];
    MD5String(text, digest);
    writeHex(digest, out);
}

char* MD5StringHex(const char* text)
{
    uint8_t digest[16];
    MD5String(text, digest);
    return newHexText(digest);
}

char* MD5DigestToHex(const uint8_t digest[16]) { return newHexText(digest); }

char* MD5FileHex(const char* path)
{
    Core::CFastFile file;
    if (!path || !file.open_path(path, Core::CFastFile::kShareRead))
        return nullptr;
    MD5Context context;
    MD5Init(&context);
    uint8_t chunk[1024];
    while (const uint64_t got = file.read(chunk, sizeof(chunk)))
        MD5Update(&context, chunk, uint32_t(got));
    file.close();
    MD5Final(&context);
    return newHexText(context.digest);
}
