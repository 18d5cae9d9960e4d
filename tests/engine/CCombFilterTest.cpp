#include "source/engine/filters/CCombFilter.h"

#include <gtest/gtest.h>

#include <memory>

#include "FilterModelTestSupport.h"
#include "support/PageWriteCounter.h"

using namespace filtermodeltest;

TEST(CCombFilter, HalfDriveWritesNothingSoTheInputPasses)
{
    CCombFilter filter;
    program(filter, 1000.0f, 10.0f, 20, 0.5f, 0.3f);
    const std::vector<float> input = testsupport::noise(4096, 8);
    EXPECT_EQ(render(filter, input), input);
}

TEST(CCombFilter, BottomCutoffDelaysTheNegatedImpulseBy150Samples)
{
    CCombFilter filter;
    program(filter, 1000.0f, 1.0f, 20, 0.0f, 0.0f);
    EXPECT_NEAR(filter.getDelay(), 150.01f, 1e-4f);
    const std::vector<float> out = render(filter, testsupport::impulse(400));
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    // The read trails the write by a sample: the echo straddles frames 151 and 152.
    EXPECT_NEAR(out[151], -0.99f, 1e-4f);
    EXPECT_NEAR(out[152], -0.01f, 1e-4f);
    for (size_t i = 1; i < out.size(); ++i) {
        if (i != 151 && i != 152) {
            ASSERT_EQ(out[i], 0.0f) << i;
        }
    }
}

TEST(CCombFilter, FullDriveFlipsTheEchoAndFeedbackRecirculates)
{
    CCombFilter filter;
    program(filter, 1000.0f, 10.0f, 20, 1.0f, 0.0f);
    const std::vector<float> out = render(filter, testsupport::impulse(700));
    // Polarity -1: the line holds -(0.95 y + x); y = x - line gives a positive echo that
    // recirculates with 0.95 per pass.
    EXPECT_GT(out[151], 0.9f);
    const float first = out[151] + out[152];
    float second = 0.0f;
    for (size_t i = 300; i < 310; ++i)
        second += out[i];
    EXPECT_NEAR(second / first, 0.95f, 0.02f);
}

TEST(CCombFilter, TopCutoffReadsThePreviousSample)
{
    CCombFilter filter;
    program(filter, 1000.0f, 1.0f, 20, 0.0f, 1.0f);
    EXPECT_NEAR(filter.getDelay(), 0.01f, 1e-6f);
    // Nearly y = x - x[n-1]: a steady input is cancelled.
    const std::vector<float> out = render(filter, std::vector<float>(3000, 1.0f));
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2500], 0.0f, 0.02f);
}

TEST(CCombFilter, WrapsItsLineWithoutAClick)
{
    // A steady sine across many wraps of the 1,024-sample line stays as continuous as its
    // input allows.
    CCombFilter filter;
    program(filter, 1000.0f, 5.0f, 20, 0.0f, 0.4f);
    const std::vector<float> out = render(filter, testsupport::sine(200.0, kRate, 5000, 0.5f));
    EXPECT_TRUE(testsupport::allFinite(out));
    EXPECT_LT(testsupport::largestJump(std::vector<float>(out.begin() + 2000, out.end())), 0.2f);
}

// Every filter bank holds a pair of combs that few presets select: built and reset, they must
// neither write nor read their lines; one that rang still comes back silent from a reset.
TEST(CCombFilter, FreshLinesCommitNoMemoryAndResetClearsWhatRang)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    std::vector<std::unique_ptr<CCombFilter>> fresh;
    long pagesWritten = 0;
    long pagesOnlyRead = 0;
    {
        testsupport::PageWriteCounter counter(testsupport::PageWriteCounter::Watch::readsAndWrites);
        for (int i = 0; i < 320; ++i)
            fresh.push_back(std::make_unique<CCombFilter>());
        for (auto& filter : fresh)
            filter->reset();
        pagesWritten = counter.pagesWritten();
        pagesOnlyRead = counter.pagesOnlyRead();
    }
    EXPECT_LT(double(pagesWritten) * 4096 / 1e6, 0.2) << pagesWritten << " pages written; 320 lines take 1.3 MB";
    EXPECT_LT(double(pagesOnlyRead) * 4096 / 1e6, 0.2) << pagesOnlyRead << " pages only read";

    CCombFilter filter;
    program(filter, 1000.0f, 10.0f, 20, 0.0f, 0.0f);
    const std::vector<float> rung = render(filter, testsupport::noise(3000, 5));
    ASSERT_GT(testsupport::peak(rung), 0.1f);
    filter.reset();
    program(filter, 1000.0f, 10.0f, 20, 0.0f, 0.0f);
    const std::vector<float> after = render(filter, std::vector<float>(3000, 0.0f));
    EXPECT_TRUE(testsupport::isSilent(after, 0.0f));
}
