/*
 * Holds the vectorised peak measurement and the gain multiply that measures as it writes against
 * plain scalar loops. Both tests run a table of awkward sample lists and seeded noise, and compare
 * results as bit patterns, so a wrong zero sign or a differing NaN fails as well.
 */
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
    // With four lanes these lengths leave three samples over, none, one, and none again after many
    // rounds.
    for (int32_t length : {63, 64, 65, 256})
        cases.push_back(testsupport::noise(size_t(length), uint32_t(length), 0.9f));
    // 67 = 16 * 4 + 3 puts the spike into the leftover samples, and its negative sign requires the
    // absolute value there too.
    std::vector<float> spikeAtEnd(67, 0.25f);
    spikeAtEnd.back() = -0.99f;
    cases.push_back(spikeAtEnd);

    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const std::vector<float>& samples = cases[c];
        const float peak = peakSkippingNaN(samples.data(), int32_t(samples.size()));
        // Compared as floats, 0.0 and -0.0 would pass as equal and two NaNs would never match.
        EXPECT_EQ(std::bit_cast<uint32_t>(peak), std::bit_cast<uint32_t>(testsupport::peak(samples)));
    }
}

// The fused multiply writes each product as a plain multiply would, and answers the products'
// peak as peakSkippingNaN measures it afterwards, for a constant gain and for a gain curve.
TEST(PeakLevel, ScalingInPlaceAnswersThePeakOfTheProducts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> cases = {
        {},
        {-0.5f},
        {nan, -0.25f, 0.125f, nan, -0.75f},
        {0.5f, -inf, 0.25f, nan, 0.5f, 0.0f, -0.0f},
        {1e-40f, -3e-41f, 2e-45f, 0.0f, 5e-39f},
    };
    for (int32_t length : {3, 63, 64, 65})
        cases.push_back(testsupport::noise(size_t(length), uint32_t(length) + 7u, 0.9f));
    // A zero gain turns the infinite sample into NaN and the negative zero gain flips the signs of
    // zeros; 0.37 keeps the denormals denormal, and 3e38 comes close to the largest float.
    for (const float gain : {0.0f, -0.0f, 0.37f, -1.5f, 3e38f}) {
        for (size_t c = 0; c < cases.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "case " << c << " gain " << gain);
            const std::vector<float>& input = cases[c];
            const int32_t n = int32_t(input.size());
            std::vector<float> curve(input.size());
            // Falls in a straight line from the gain to gain / n: for five samples and 0.37, from
            // 0.37 down to 0.074. An empty list skips the loop, so nothing is divided by zero.
            for (int32_t i = 0; i < n; ++i)
                curve[size_t(i)] = gain * float(n - i) / float(n);
            for (const bool ramp : {false, true}) {
                std::vector<float> expected = input;
                for (int32_t i = 0; i < n; ++i)
                    expected[size_t(i)] *= ramp ? curve[size_t(i)] : gain;
                std::vector<float> scaled = input;
                // The gain is passed along with the curve too, but the expected products use the
                // curve alone, so the function must not apply both.
                const float peak = scaleMeasuringPeak(scaled.data(), ramp ? curve.data() : nullptr, gain, n);
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(scaled[size_t(i)]), std::bit_cast<uint32_t>(expected[size_t(i)]))
                        << "sample " << i << (ramp ? " of the curve" : "");
                EXPECT_EQ(std::bit_cast<uint32_t>(peak), std::bit_cast<uint32_t>(testsupport::peak(expected)));
            }
        }
    }
}
