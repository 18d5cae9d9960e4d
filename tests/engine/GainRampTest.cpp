#include "source/engine/dsp/GainRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

std::vector<float> ones(size_t n) { return std::vector<float>(n, 1.0f); }

}  // namespace

TEST(GainRamp, RampStartsAtStartAndStopsOneStepShortOfEnd)
{
    std::vector<float> buffer = ones(4);
    ApplyGainRamp(buffer.data(), 0.0f, 1.0f, 4);
    EXPECT_EQ(buffer, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));

    struct Row {
        float start;
        float end;
        int n;
    };
    const Row rows[] = {{0.2f, 0.9f, 1}, {1.0f, 0.0f, 3}, {0.5f, 2.0f, 7}, {0.8f, 0.3f, 64}, {0.0f, 1.0f, 63},
                        {-1.0f, 1.0f, 33}};
    for (const Row& row : rows) {
        SCOPED_TRACE("from " + std::to_string(row.start) + " to " + std::to_string(row.end) + " over " +
                     std::to_string(row.n));
        std::vector<float> gains = ones(size_t(row.n));
        ApplyGainRamp(gains.data(), row.start, row.end, row.n);
        EXPECT_EQ(gains.front(), row.start);
        // Single-precision evaluation: within a few float steps of the exact line.
        const double last = row.start + (double(row.end) - row.start) * (row.n - 1) / row.n;
        EXPECT_NEAR(gains.back(), last, 1e-6);
        const double increment = (double(row.end) - row.start) / row.n;
        for (int i = 1; i < row.n; ++i)
            EXPECT_NEAR(gains[size_t(i)] - gains[size_t(i) - 1], increment, 1e-6) << i;
    }
}

TEST(GainRamp, ConstantGainScalesEverySample)
{
    const std::vector<float> input = testsupport::noise(37, 11);
    std::vector<float> halved = input;
    ApplyGainRamp(halved.data(), 0.5f, 0.5f, int(halved.size()));
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(halved[i], input[i] * 0.5f);

    std::vector<float> unity = input;
    ApplyGainRamp(unity.data(), 1.0f, 1.0f, int(unity.size()));
    EXPECT_EQ(std::memcmp(unity.data(), input.data(), input.size() * sizeof(float)), 0);
}

TEST(GainRamp, EmptyBlocksChangeNothing)
{
    const std::vector<float> input = testsupport::noise(8, 3);
    for (int n : {0, -4}) {
        std::vector<float> left = input;
        std::vector<float> right = input;
        ApplyGainRamp(left.data(), 0.0f, 1.0f, n);
        ApplyGainRampStereo(left.data(), right.data(), 0.3f, 0.7f, n);
        ApplyGainRampStereo(left.data(), right.data(), 0.0f, 0.0f, n);
        EXPECT_EQ(left, input);
        EXPECT_EQ(right, input);
    }
}

// A level that changes from block to block reaches each new value without a step: the end of
// one ramp and the start of the next are one increment apart, like every neighbour in a block.
TEST(GainRamp, ConsecutiveBlocksJoinWithoutAStep)
{
    const float levels[] = {0.0f, 1.0f, 0.25f, 0.25f, 0.9f};
    for (int block : {1, 5, 16, 64}) {
        SCOPED_TRACE(block);
        std::vector<float> gains;
        for (size_t k = 0; k + 1 < std::size(levels); ++k) {
            std::vector<float> part = ones(size_t(block));
            ApplyGainRamp(part.data(), levels[k], levels[k + 1], block);
            gains.insert(gains.end(), part.begin(), part.end());
        }
        // The steepest ramp moves by 1 / block per sample.
        EXPECT_LE(testsupport::largestJump(gains), 1.0f / float(block) + 1e-6f);
        for (size_t k = 0; k + 1 < std::size(levels); ++k)
            EXPECT_EQ(gains[k * size_t(block)], levels[k]);
    }
}

TEST(GainRamp, StereoRampsBothChannelsAlike)
{
    const std::vector<float> input = testsupport::noise(29, 8);
    for (float end : {0.1f, 0.6f}) {
        std::vector<float> mono = input;
        ApplyGainRamp(mono.data(), 0.6f, end, 29);
        std::vector<float> left = input;
        std::vector<float> right = input;
        ApplyGainRampStereo(left.data(), right.data(), 0.6f, end, 29);
        EXPECT_EQ(left, mono);
        EXPECT_EQ(right, mono);
    }
}

TEST(GainRamp, OverlappingStereoBuffersGetBothGains)
{
    // The right channel starts three samples into the left one: the shared samples are scaled
    // by the gain of their left index and of their right index.
    const std::vector<float> input = testsupport::noise(20, 21);
    std::vector<float> buffer = input;
    const int n = 17;
    ApplyGainRampStereo(buffer.data(), buffer.data() + 3, 0.2f, 1.0f, n);
    const auto gain = [&](int i) { return 0.2 + 0.8 * i / n; };
    for (int i = 0; i < 20; ++i) {
        double expected = input[size_t(i)];
        if (i < n)
            expected *= gain(i);
        if (i >= 3)
            expected *= gain(i - 3);
        EXPECT_NEAR(buffer[size_t(i)], expected, 1e-6) << i;
    }
}
