#include "source/engine/dsp/PeakLevel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/TestSupport.h"

// The four-lane peak must be the meters' one-by-one running peak (testsupport::peak) to the bit
// whatever the length, the position of the largest sample, NaNs, infinities and negative zeros.
TEST(PeakLevel, FourLanesGiveTheRunningPeakToTheBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> cases = {
        {},
        {-0.0f},
        {-0.5f},
        {nan},
        {nan, -0.25f, 0.125f, nan, -0.75f},
        {0.1f, 0.2f, 0.3f, -0.9f, 0.4f, 0.5f, 0.6f, 0.7f, -0.8f},
        {nan, nan, nan, nan, nan, nan, nan, nan},
        {0.0f, -0.0f, 0.0f, -0.0f},
        {1e-40f, -3e-41f, 2e-45f, 0.0f, 5e-39f},  // denormals
        {0.5f, -inf, 0.25f, nan, 0.5f},
    };
    for (int32_t length : {63, 64, 65, 256})
        cases.push_back(testsupport::noise(size_t(length), uint32_t(length), 0.9f));
    std::vector<float> spikeAtEnd(67, 0.25f);
    spikeAtEnd.back() = -0.99f;
    cases.push_back(spikeAtEnd);

    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const std::vector<float>& samples = cases[c];
        const float peak = peakSkippingNaN(samples.data(), int32_t(samples.size()));
        EXPECT_EQ(std::bit_cast<uint32_t>(peak), std::bit_cast<uint32_t>(testsupport::peak(samples)));
    }
}
