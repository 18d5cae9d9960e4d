#pragma once

// What the two resource container forms share: little-endian 32-bit fields, and the
// scrambling of stored archive entries and of the older chunk container's payload.

#include <cstdint>

namespace Ostra {

inline int32_t readResourceInt32(const uint8_t* bytes)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

inline void writeResourceInt32(uint8_t* bytes, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<uint8_t>(bits >> (8 * k));
}

// Bytes at even offsets are XORed with A, bytes at odd offsets with B.
constexpr uint8_t kResourceMaskA = 0x6B;
constexpr uint8_t kResourceMaskB = 0xB6;

// Applies (and, applied again, undoes) the mask bytes over a block, counting from its start.
void xorMaskBytes(uint8_t* bytes, int64_t length);

// Reverses the 4 bytes of every window at the even offsets 0, 2, 4, ... that lie wholly inside
// the block, in that order; the windows overlap. swapWordsBackward undoes it.
void swapWordsForward(uint8_t* bytes, int64_t length);
void swapWordsBackward(uint8_t* bytes, int64_t length);

}  // namespace Ostra
