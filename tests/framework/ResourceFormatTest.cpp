/*
 * Pins down the two reversible byte scrambles of the resource format: reversal of overlapping
 * four-byte windows, and an XOR with two alternating masks. Data already packed can be read only
 * as long as both keep these results.
 */
#include "framework/ResourceFormat.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

TEST(ResourceFormat, WordReversalUndoesItselfForEveryLength)
{
    for (int64_t length = 0; length <= 11; ++length) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        // Gives each byte a different value, so any move shows.
        std::iota(bytes.begin(), bytes.end(), uint8_t(1));
        const std::vector<uint8_t> original = bytes;
        Ostra::swapWordsForward(bytes.data(), length);
        if (length >= 5) {
            EXPECT_NE(bytes, original);
        }
        // Undoing takes the windows from the last to the first: 4 3 6 5 1 2 becomes 4 3 2 1 5 6,
        // then 1 2 3 4 5 6.
        Ostra::swapWordsBackward(bytes.data(), length);
        EXPECT_EQ(bytes, original);
    }
}

TEST(ResourceFormat, WindowsOverlapAtEvenOffsets)
{
    // 6 bytes: window 0 gives 4 3 2 1 5 6, then window 2 reverses "2 1 5 6".
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    Ostra::swapWordsForward(bytes.data(), 6);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 3, 6, 5, 1, 2}));
    // Fewer than 4 bytes are left as they are.
    std::vector<uint8_t> three = {1, 2, 3};
    Ostra::swapWordsForward(three.data(), 3);
    EXPECT_EQ(three, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ResourceFormat, MasksAlternateFromTheBlockStart)
{
    // Zero bytes turn into the masks themselves under XOR.
    std::vector<uint8_t> bytes(5, 0);
    Ostra::xorMaskBytes(bytes.data(), 5);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{Ostra::kResourceMaskA, Ostra::kResourceMaskB, Ostra::kResourceMaskA,
                                           Ostra::kResourceMaskB, Ostra::kResourceMaskA}));
    // A second pass restores the data because it starts again with mask A.
    Ostra::xorMaskBytes(bytes.data(), 5);
    EXPECT_EQ(bytes, std::vector<uint8_t>(5, 0));
}
