#include "source/engine/wavetable/SmoothTableSeam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A rising ramp: its seam is a jump from +1 back to -1.
std::vector<float> ramp(int length)
{
    std::vector<float> values(length);
    for (int i = 0; i < length; ++i)
        values[i] = -1.0f + 2.0f * float(i) / float(length - 1);
    return values;
}

float seamJump(const std::vector<float>& values) { return std::fabs(values.front() - values.back()); }

}  // namespace

TEST(SmoothTableSeam, SmoothsTheSeamAndLeavesTheMiddleAlone)
{
    const std::vector<float> original = ramp(2048);
    std::vector<float> values = original;
    smoothTableSeam(values.data(), 2048, 1.0f);
    EXPECT_LT(seamJump(values), 0.1f * seamJump(original));
    for (int i = 400; i < 2048 - 400; ++i)
        ASSERT_EQ(values[i], original[i]) << i;
    // The crossfade reaches the original gradually: no new jump where it ends.
    float largest = 0.0f;
    for (int i = 1; i < 2048; ++i)
        largest = std::max(largest, std::fabs(values[i] - values[i - 1]));
    EXPECT_LT(largest, 0.05f);
}

TEST(SmoothTableSeam, AmountZeroAndUnsupportedLengthsChangeNothing)
{
    const std::vector<float> original = ramp(2048);
    std::vector<float> values = original;
    // Amount 0 gives every stage a gain of 1: each output is its input.
    smoothTableSeam(values.data(), 2048, 0.0f);
    EXPECT_EQ(values, original);

    std::vector<float> tooLong = ramp(kMaxSeamTableLength + 1);
    const std::vector<float> before = tooLong;
    smoothTableSeam(tooLong.data(), int(tooLong.size()), 1.0f);
    EXPECT_EQ(tooLong, before);
}
