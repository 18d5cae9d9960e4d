#pragma once

// What the two resource container forms share: little-endian 32-bit fields, and the
// scrambling of stored archive entries and of the older chunk container's payload.

#include <cstdint>

#include "CORE/LittleEndian.h"

namespace Ostra {

// The containers' sizes and offsets are signed 32-bit fields.
inline int32_t readResourceInt32(const uint8_t* bytes) { return static_cast<int32_t>(Core::read_le32(bytes)); }
inline void writeResourceInt32(uint8_t* bytes, int32_t value) { Core::write_le32(bytes, static_cast<uint32_t>(value)); }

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
