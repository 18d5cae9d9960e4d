#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

// A block scaled in place and added into a bus, with the peak its pass answered: the record the
// amplifier's block passes are checked on.
struct ScaledBlock {
    std::vector<float> samples;
    std::vector<float> bus;
    float peak = 0.0f;
};

// Samples, bus and peak to the bit.
inline void expectSameScaledBits(const ScaledBlock& expected, const ScaledBlock& actual)
{
    for (size_t i = 0; i < expected.samples.size(); ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(actual.samples[i]), std::bit_cast<uint32_t>(expected.samples[i]))
            << "sample " << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(actual.bus[i]), std::bit_cast<uint32_t>(expected.bus[i])) << "bus " << i;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(actual.peak), std::bit_cast<uint32_t>(expected.peak));
}
