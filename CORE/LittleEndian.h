#pragma once

// 16- and 32-bit words of the stored formats, which are little-endian and unpadded, read and written
// at any alignment.

#include <bit>
#include <cstdint>
#include <cstring>

namespace Core {

static_assert(std::endian::native == std::endian::little, "the stored formats are written in host order");

inline uint16_t read_le16(const uint8_t* p)
{
    uint16_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline uint32_t read_le32(const uint8_t* p)
{
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline void write_le32(uint8_t* p, uint32_t w) { std::memcpy(p, &w, sizeof w); }

}  // namespace Core
