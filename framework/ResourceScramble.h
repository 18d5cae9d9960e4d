#pragma once

// The scrambling of the resource containers: stored archive entries and the older chunk
// container's payload share the two mask bytes.

#include <cstdint>

namespace Ostra {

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
