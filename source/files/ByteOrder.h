#pragma once

// Sample and header words of the sound file formats, read from unaligned bytes in either byte
// order (the 32-bit little-endian word is CORE/LittleEndian.h's). Signed results are the two's
// complement of the stored width.

#include <bit>
#include <cstdint>

#include "CORE/LittleEndian.h"

namespace Core {

inline uint16_t read_u16le(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint16_t read_u16be(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t read_u32be(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline int16_t read_s16le(const uint8_t* p) { return int16_t(read_u16le(p)); }
inline int16_t read_s16be(const uint8_t* p) { return int16_t(read_u16be(p)); }
inline int32_t read_s32le(const uint8_t* p) { return int32_t(read_le32(p)); }
inline int32_t read_s32be(const uint8_t* p) { return int32_t(read_u32be(p)); }

// 24-bit values, sign-extended.
inline int32_t read_s24le(const uint8_t* p)
{
    return int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >> 8;
}
inline int32_t read_s24be(const uint8_t* p)
{
    return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8)) >> 8;
}

inline float read_f32le(const uint8_t* p) { return std::bit_cast<float>(read_le32(p)); }
inline float read_f32be(const uint8_t* p) { return std::bit_cast<float>(read_u32be(p)); }

inline void write_u16le(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// True when the four bytes spell the chunk or form id.
inline bool is_four_cc(const uint8_t* p, const char* id)
{
    return p[0] == uint8_t(id[0]) && p[1] == uint8_t(id[1]) && p[2] == uint8_t(id[2]) && p[3] == uint8_t(id[3]);
}

}  // namespace Core
