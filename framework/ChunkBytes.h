#pragma once

#include <bit>
#include <cstdint>

namespace Ostra {

// Deflate expands at most about 1032:1. A compressed chunk that announces more unpacked bytes
// than its stream could ever give is refused before anything is allocated for it.
constexpr int64_t kMaxInflateRatio = 1032;

inline bool couldInflateTo(int64_t storedBytes, int64_t unpackedBytes)
{
    return unpackedBytes <= storedBytes * kMaxInflateRatio;
}

// Little-endian 32-bit fields of the framework's chunk formats, independent of host byte order.
inline int32_t readChunkInt32(const uint8_t* bytes)
{
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(value);
}

inline void writeChunkInt32(uint8_t* bytes, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    bytes[0] = static_cast<uint8_t>(bits);
    bytes[1] = static_cast<uint8_t>(bits >> 8);
    bytes[2] = static_cast<uint8_t>(bits >> 16);
    bytes[3] = static_cast<uint8_t>(bits >> 24);
}

inline float readChunkFloat(const uint8_t* bytes)
{
    return std::bit_cast<float>(static_cast<uint32_t>(readChunkInt32(bytes)));
}

inline void writeChunkFloat(uint8_t* bytes, float value)
{
    writeChunkInt32(bytes, static_cast<int32_t>(std::bit_cast<uint32_t>(value)));
}

}  // namespace Ostra
