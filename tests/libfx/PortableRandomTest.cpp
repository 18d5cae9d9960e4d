/*
 * Checks the portable generator, whose whole state is the caller's uint32_t advanced by each step,
 * and how a draw from it becomes a vinyl noise seed and multiplier.
 */
#include "libFX/PortableRandom.h"

#include <gtest/gtest.h>

#include <set>

#include "libFX/NoiseMultiplierTable.h"
#include "libFX/libFXVinylSimulator.h"

TEST(PortableRandom, FollowsThePortableSequenceFromSeedOne)
{
    // The first draws of the C standard's example generator from seed 1.
    uint32_t state = libFX::kPortableRandomSeed;
    const int32_t expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (int32_t value : expected)
        EXPECT_EQ(libFX::portableRandomStep(state), value);
}

TEST(PortableRandom, StaysWithinItsRangeAndCoversIt)
{
    uint32_t state = 12345;
    int32_t lowest = libFX::kPortableRandomMax;
    int32_t highest = 0;
    std::set<int32_t> seen;
    for (int i = 0; i < 200000; ++i) {
        const int32_t v = libFX::portableRandomStep(state);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        seen.insert(v);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, libFX::kPortableRandomMax);
    // 200,000 draws over 32,768 values average about 6 each, so by chance some 70 values stay
    // unseen; the bound leaves room for that.
    EXPECT_GT(seen.size(), 32000u);
}

TEST(PortableRandom, VinylNoiseSeedFromADraw)
{
    uint32_t seed = 0;
    uint32_t multiplier = 0;
    libFX::libFXVinylSimulator::seedFromDraw(16838, seed, multiplier);
    // The draw modulo 64 picks the factor (16838 % 64 = 6), and the product, wrapped to 32 bits,
    // picks the multiplier the same way.
    EXPECT_EQ(seed, 16838u * libFX::kNoiseMultiplierTable[16838 % 64]);
    EXPECT_EQ(multiplier, libFX::kNoiseMultiplierTable[seed % 64]);
    // Draw 1 picks the second constant of the table.
    libFX::libFXVinylSimulator::seedFromDraw(1, seed, multiplier);
    EXPECT_EQ(seed, 0xFFE6CC59u);
    EXPECT_EQ(multiplier, libFX::kNoiseMultiplierTable[0xFFE6CC59u % 64]);
}
