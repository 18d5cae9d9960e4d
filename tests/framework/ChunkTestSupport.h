#pragma once

// Helpers for tests that build chunk fixtures byte by byte.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace chunktest {

using Bytes = std::vector<uint8_t>;

inline void putInt(Bytes& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

inline int32_t getInt(const Bytes& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<int32_t>(value);
}

// One zlib stream at level 9.
inline Bytes zlibCompress(const Bytes& plain)
{
    uLongf length = compressBound(plain.size());
    Bytes packed(length, 0);
    EXPECT_EQ(compress2(packed.data(), &length, plain.data(), plain.size(), 9), Z_OK);
    packed.resize(length);
    return packed;
}

// A heap copy of exactly the bytes, so the address sanitizer sees any read past them.
inline std::unique_ptr<uint8_t[]> exactCopy(const Bytes& bytes, size_t length)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length > 0 ? length : 1]);
    if (length > 0)
        std::memcpy(copy.get(), bytes.data(), length);
    return copy;
}

}  // namespace chunktest
