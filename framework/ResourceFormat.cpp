#include "framework/ResourceFormat.h"

#include <algorithm>

namespace Ostra {

namespace {

void reverseWord(uint8_t* word)
{
    std::swap(word[0], word[3]);
    std::swap(word[1], word[2]);
}

}  // namespace

void xorMaskBytes(uint8_t* bytes, int64_t length)
{
    for (int64_t k = 0; k < length; ++k)
        bytes[k] ^= (k & 1) ? kResourceMaskB : kResourceMaskA;
}

void swapWordsForward(uint8_t* bytes, int64_t length)
{
    for (int64_t offset = 0; offset + 4 <= length; offset += 2)
        reverseWord(bytes + offset);
}

void swapWordsBackward(uint8_t* bytes, int64_t length)
{
    // The last window of the forward pass starts at the largest even offset <= length - 4.
    for (int64_t offset = (length / 2) * 2 - 4; offset >= 0 && length - offset > 3; offset -= 2)
        reverseWord(bytes + offset);
}

}  // namespace Ostra
