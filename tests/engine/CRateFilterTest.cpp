#include "source/engine/filters/CRateFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FilterModelTestSupport.h"
#include "source/modmatrix/CLFOGenerator.h"
#include "source/modmatrix/SharedRandomGenerator.h"

using namespace filtermodeltest;

namespace {

// Lengths of the runs of equal output samples, without the first and the last (cut off).
std::vector<size_t> holdRuns(const std::vector<float>& out)
{
    std::vector<size_t> runs;
    size_t start = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i] != out[i - 1]) {
            if (start > 0)
                runs.push_back(i - start);
            start = i;
        }
    }
    return runs;
}

// The model reads only the normalised cutoff; the Hz value is what the bank would also write.
void programRate(CRateFilter& filter, float normalizedCutoff, float resonance, float shift = 0.0f)
{
    filter.setCutoffShift(shift);
    program(filter, 1000.0f, resonance, 20, 0.0f, normalizedCutoff);
}

}  // namespace

TEST(CRateFilter, FullCutoffWithoutJitterPassesTheSignal)
{
    for (float shift : {0.0f, 12.0f}) {
        SCOPED_TRACE(shift);
        CRateFilter filter;
        // With +12 semitones a normalised cutoff of 0.5 reaches the top as well.
        programRate(filter, shift == 0.0f ? 1.0f : 0.5f, 1.0f, shift);
        EXPECT_EQ(filter.getPhaseIncrement(), 1.0);
        const std::vector<float> input = testsupport::noise(4096, 3);
        EXPECT_EQ(render(filter, input), input);
    }
}

TEST(CRateFilter, HoldLengthFollowsTheNormalisedCutoff)
{
    struct Row {
        float cutoff;
        double increment;  // (1 - 15u / (14u + 1)) 0.99 + 0.01 with u = 1 - cutoff
    };
    const Row rows[] = {{0.0f, 0.01}, {0.25f, 0.0315217}, {0.5f, 0.071875}, {0.9f, 0.38125}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cutoff);
        CRateFilter filter;
        programRate(filter, row.cutoff, 1.0f);
        EXPECT_NEAR(filter.getPhaseIncrement(), row.increment, 1e-4);
        EXPECT_NEAR(filter.getHoldRate(), 44100.0f * row.cutoff, 1e-2f);
        const std::vector<float> input = testsupport::noise(20000, 11);
        const std::vector<float> out = render(filter, input);
        // Every sample either repeats the held one or is the input taken at that moment.
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_TRUE(out[i] == out[i - 1] || out[i] == input[i]) << i;
        // Without jitter the clock is regular: each run is 1/increment samples, rounded.
        const double expected = 1.0 / row.increment;
        for (size_t run : holdRuns(out))
            ASSERT_NEAR(double(run), expected, 1.0);
    }
}

TEST(CRateFilter, FirstSampleAfterResetIsTaken)
{
    CRateFilter filter;
    programRate(filter, 0.0f, 1.0f);
    const std::vector<float> input = testsupport::noise(250, 5);
    std::vector<float> out = render(filter, input);
    EXPECT_EQ(out[0], input[0]);
    EXPECT_EQ(out[1], input[0]);
    // Mid-hold, a reset takes the very next sample.
    filter.reset();
    EXPECT_EQ(filter.process(0.75f), 0.75f);
    EXPECT_EQ(filter.process(-0.5f), 0.75f);
}

TEST(CRateFilter, SharedGeneratorFollowsItsSeed)
{
    const uint32_t s = 123457;
    CRateFilter::sharedGenerator().seedFromTick(s);
    uint32_t state = s * kLFORandomMultipliers[s % 64];
    const uint32_t multiplier = kLFORandomMultipliers[state % 64];
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CRateFilter::drawSharedRandom(), float(state >> 16) / 65535.0f);
        state = state * multiplier + 1;
    }
}

TEST(CRateFilter, JitteredClockRepeatsWithTheSameSeed)
{
    const std::vector<float> input = testsupport::noise(8192, 17);
    const auto renderSeeded = [&](uint32_t seed, float resonance) {
        CRateFilter::sharedGenerator().seedFromTick(seed);
        CRateFilter filter;
        programRate(filter, 0.5f, resonance);
        return render(filter, input);
    };
    const std::vector<float> first = renderSeeded(4242, 10.0f);
    EXPECT_EQ(renderSeeded(4242, 10.0f), first);
    EXPECT_NE(renderSeeded(4243, 10.0f), first);
    // The jitter moves the sampling instants away from the regular clock of resonance 1. At
    // the lowest rate (holds of 100 samples) the smoothed jitter spreads the holds by a few
    // samples, where the regular clock only rounds.
    EXPECT_NE(renderSeeded(4242, 1.0f), first);
    const auto spread = [](const std::vector<float>& out) {
        const std::vector<size_t> runs = holdRuns(out);
        const auto [shortest, longest] = std::minmax_element(runs.begin(), runs.end());
        return *longest - *shortest;
    };
    const auto renderSlowest = [&](float resonance) {
        CRateFilter::sharedGenerator().seedFromTick(99);
        CRateFilter filter;
        programRate(filter, 0.0f, resonance);
        return render(filter, testsupport::noise(30000, 23));
    };
    EXPECT_LE(spread(renderSlowest(1.0f)), 1u);
    EXPECT_GE(spread(renderSlowest(10.0f)), 3u);
    EXPECT_TRUE(testsupport::allFinite(first));
}
