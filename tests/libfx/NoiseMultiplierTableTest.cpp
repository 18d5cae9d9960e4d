#include "libFX/NoiseMultiplierTable.h"

#include <gtest/gtest.h>

#include <set>

using libFX::kNoiseMultiplierTable;

TEST(NoiseMultiplierTable, BeginsWithTheFixedMultipliers)
{
    EXPECT_EQ(kNoiseMultiplierTable[0], 0x9E3779B1u);
    EXPECT_EQ(kNoiseMultiplierTable[1], 0xFFE6CC59u);
    EXPECT_EQ(kNoiseMultiplierTable[2], 0x2109F6DDu);
    EXPECT_EQ(kNoiseMultiplierTable[3], 0x43977AB5u);
}

TEST(NoiseMultiplierTable, EveryEntryGivesAFullPeriodGenerator)
{
    std::set<uint32_t> seen;
    for (uint32_t m : kNoiseMultiplierTable) {
        // With the increment 1, a multiplier of 1 mod 4 gives the period 2^32 (Hull-Dobell).
        EXPECT_EQ(m % 4u, 1u) << std::hex << m;
        seen.insert(m);
    }
    EXPECT_EQ(seen.size(), size_t(libFX::kNumNoiseMultipliers));
}

TEST(NoiseMultiplierTable, GeneratorsFromTheTableSpreadOverTheRange)
{
    // The high 16 bits of each generator's output drive the noise: each of 16 equal bins should
    // get close to a 16th of 65,536 draws (more than 7 standard deviations off would fail).
    for (uint32_t m : kNoiseMultiplierTable) {
        uint32_t state = 12345u;
        int bins[16] = {};
        for (int i = 0; i < 65536; ++i) {
            ++bins[state >> 28];
            state = state * m + 1u;
        }
        for (int count : bins)
            EXPECT_NEAR(count, 4096, 450) << std::hex << m;
    }
}
