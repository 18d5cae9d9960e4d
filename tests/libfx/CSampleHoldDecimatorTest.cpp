/*
 * Checks the two controls of CSampleHoldDecimator separately by holding the other at 1. Resolution
 * sets the number of levels that samples are truncated to, and rate sets how much a phase grows
 * per sample; a new input is taken when the phase completes a cycle, and the previous one is
 * repeated until then. Processing works in place, so each test compares the variable with what it
 * held before the call.
 */
#include "libFX/CSampleHoldDecimator.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"

using libFX::CSampleHoldDecimator;

namespace {

CSampleHoldDecimator makeDecimator(float resolution, float rate)
{
    CSampleHoldDecimator d;
    d.setResolution(resolution);
    d.setRate(rate);
    return d;
}

// Indices at which the held value changes, with an input that differs every sample.
std::vector<int> updateIndices(CSampleHoldDecimator& d, int frames)
{
    std::vector<int> at;
    for (int i = 0; i < frames; ++i) {
        float x = 0.001f * float(i + 1);
        d.processSample(x);
        // An unchanged value means the input was taken at this sample, while a held one is zero or
        // an earlier input. The exact comparison works only at resolution 1, where nothing is
        // truncated.
        if (x == 0.001f * float(i + 1))
            at.push_back(i);
    }
    return at;
}

}  // namespace

TEST(CSampleHoldDecimator, MappingValues)
{
    struct Case {
        float x;
        float levels;
        float increment;
    };
    const Case cases[] = {{1.0f, 16002.0f, 1.0f}, {0.5f, 33.87f, 0.0754f}, {0.0f, 2.0f, 0.012037f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const CSampleHoldDecimator d = makeDecimator(c.x, c.x);
        // Two decimals of the documented mapping values.
        EXPECT_NEAR(d.getLevels(), c.levels, 0.01f);
        EXPECT_NEAR(d.getPhaseIncrement(), c.increment, 0.0001f);
    }
}

TEST(CSampleHoldDecimator, FullResolutionAndRatePassesThrough)
{
    CSampleHoldDecimator d = makeDecimator(1.0f, 1.0f);
    const std::vector<float> in = testsupport::noise(500, 4);
    for (float x : in) {
        float y = x;
        d.processSample(y);
        // The comparison is exact, so full resolution may not truncate even to steps of 1 / 16002.
        ASSERT_EQ(y, x);
    }
}

TEST(CSampleHoldDecimator, TwoLevelsTruncateTowardZero)
{
    CSampleHoldDecimator d = makeDecimator(0.0f, 1.0f);
    struct Case {
        float in;
        float out;
    };
    // With two levels the step is 0.5: 0.99 x 2 = 1.98 truncates to 1 and returns as 0.5.
    const Case cases[] = {{0.49f, 0.0f}, {-0.49f, 0.0f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.99f, 0.5f},
                          {-0.99f, -0.5f}, {1.0f, 1.0f}, {-1.0f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        float x = c.in;
        d.processSample(x);
        EXPECT_EQ(x, c.out);
    }
}

TEST(CSampleHoldDecimator, NegativeFractionsRoundTowardZero)
{
    CSampleHoldDecimator d = makeDecimator(0.5f, 1.0f);
    const float step = 1.0f / d.getLevels();
    // Rounding down would turn -2.7 steps into -3; truncation gives -2, which mirrors the positive
    // case below.
    float x = -2.7f * step;
    d.processSample(x);
    EXPECT_NEAR(x, -2.0f * step, 1e-7f);
    float y = 2.7f * step;
    d.processSample(y);
    EXPECT_NEAR(y, 2.0f * step, 1e-7f);
}

TEST(CSampleHoldDecimator, SlowestRateHoldsFor84Then83Samples)
{
    CSampleHoldDecimator d = makeDecimator(1.0f, 0.0f);
    const std::vector<int> at = updateIndices(d, 84 * 40);
    ASSERT_GE(at.size(), 30u);
    // After 83 samples the phase is 83 x 0.012037 = 0.9991, and the 84th takes it to 1.0111. The
    // remainder of 0.0111 carries over, so the next hold needs only 83 samples.
    EXPECT_EQ(at[0], 83);  // the 84th sample
    int shortest = 1000, longest = 0;
    for (size_t i = 1; i < at.size(); ++i) {
        shortest = std::min(shortest, at[i] - at[i - 1]);
        longest = std::max(longest, at[i] - at[i - 1]);
    }
    EXPECT_EQ(shortest, 83);
    EXPECT_EQ(longest, 84);
    const double mean = double(at.back() - at.front()) / double(at.size() - 1);
    // 1 / 0.012037 = 83.08; a few dozen periods average to within a tenth.
    EXPECT_NEAR(mean, 83.08, 0.1);
}

TEST(CSampleHoldDecimator, HalfRateHoldsAbout13Samples)
{
    CSampleHoldDecimator d = makeDecimator(1.0f, 0.5f);
    const std::vector<int> at = updateIndices(d, 2000);
    const double mean = double(at.back() - at.front()) / double(at.size() - 1);
    EXPECT_NEAR(mean, 1.0 / 0.0754, 0.1);
}

TEST(CSampleHoldDecimator, StereoSharesOnePhaseAndResetClears)
{
    CSampleHoldDecimator d = makeDecimator(1.0f, 0.0f);
    // Nothing has been taken yet during the first 83 samples, so both channels give the initial
    // zero.
    for (int i = 0; i < 83; ++i) {
        float l = 0.3f, r = -0.4f;
        d.processStereo(l, r);
        ASSERT_EQ(l, 0.0f);
        ASSERT_EQ(r, 0.0f);
    }
    float l = 0.3f, r = -0.4f;
    d.processStereo(l, r);
    EXPECT_EQ(l, 0.3f);
    EXPECT_EQ(r, -0.4f);
    float m = 0.1f;
    d.processSample(m);
    EXPECT_EQ(m, 0.3f);  // mono holds the left value
    d.reset();
    // The output must be 0 rather than the 0.3 and -0.4 held before the reset.
    l = 0.2f;
    r = 0.2f;
    d.processStereo(l, r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
}
