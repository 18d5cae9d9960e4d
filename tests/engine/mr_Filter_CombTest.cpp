#include "source/engine/filters/mr_Filter_Comb.h"

#include <gtest/gtest.h>

#include <memory>

#include "FilterModelTestSupport.h"
#include "support/PageWriteCounter.h"

using namespace filtermodeltest;

namespace {

// Frames at which the rendered impulse response has its local maxima above the threshold.
std::vector<size_t> echoes(const std::vector<float>& out, float threshold)
{
    std::vector<size_t> at;
    for (size_t i = 1; i + 1 < out.size(); ++i)
        if (out[i] > threshold && out[i] >= out[i - 1] && out[i] > out[i + 1])
            at.push_back(i);
    return at;
}

}  // namespace

TEST(mr_Filter_Comb, KeyedAt441HzRecirculatesEvery100Samples)
{
    mr_Filter_Comb<0> filter;
    program(filter, 441.0f, 10.0f, 19, 0.0f);
    EXPECT_NEAR(filter.getFeedback(), 0.999f, 1e-6f);
    const std::vector<float> out = render(filter, testsupport::impulse(1200));
    // The damping stage near Nyquist rings at a small level beside each echo; the echoes
    // themselves stay near half the input (the compensation takes 0.4995).
    const std::vector<size_t> at = echoes(out, 0.25f);
    ASSERT_GE(at.size(), 10u);
    // The first arrival is one sample short of the period: the feedback takes the damped
    // output of the sample before.
    EXPECT_EQ(at[0], 99u);
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_EQ(at[i] - at[i - 1], 100u) << i;
    EXPECT_NEAR(out[99], 0.5005f, 1e-4f);
    // Feedback 0.999 less about 1 % spread by the damping stage and the DC blocker per pass.
    EXPECT_NEAR(out[199] / out[99], 0.999f, 0.02f);
}

TEST(mr_Filter_Comb, VariantsDetuneInOppositeDirections)
{
    mr_Filter_Comb<0> up;
    mr_Filter_Comb<1> down;
    program(up, 441.0f, 10.0f, 19, 1.0f);
    program(down, 441.0f, 10.0f, 19, 1.0f);
    EXPECT_NEAR(up.getPitch(), 441.0 * 1.05946302 / 22050.0, 1e-6);
    EXPECT_NEAR(down.getPitch(), 441.0 / 1.05946302 / 22050.0, 1e-6);
}

TEST(mr_Filter_Comb, LowPitchIsLimitedToA4095SampleLoop)
{
    mr_Filter_Comb<0> filter;
    program(filter, 5.0f, 10.0f, 19, 0.0f);
    const std::vector<float> out = render(filter, testsupport::impulse(8400));
    const std::vector<size_t> at = echoes(out, 0.05f);
    ASSERT_GE(at.size(), 2u);
    EXPECT_EQ(at[1] - at[0], 4095u);
}

TEST(mr_Filter_Comb, ResonanceMapsToBipolarFeedback)
{
    struct Row {
        float resonance;
        float feedback;
    };
    for (const Row& row : {Row{1.0f, -0.999f}, Row{5.5f, 0.0f}, Row{10.0f, 0.999f}}) {
        SCOPED_TRACE(row.resonance);
        mr_Filter_Comb<0> filter;
        program(filter, 441.0f, row.resonance, 19, 0.0f);
        EXPECT_NEAR(filter.getFeedback(), row.feedback, 1e-5f);
    }
    // Negative feedback: the second echo flips sign.
    mr_Filter_Comb<0> filter;
    program(filter, 441.0f, 1.0f, 19, 0.0f);
    const std::vector<float> out = render(filter, testsupport::impulse(300));
    EXPECT_GT(out[99], 0.2f);
    EXPECT_LT(out[199], -0.1f);
}

TEST(mr_Filter_Comb, DampingModesDarkenTheLoop)
{
    // Each pass through a stronger damping low-pass loses more of an impulse's top.
    double previous = 1e9;
    for (int32_t word : {0, 3, 6, 9}) {
        SCOPED_TRACE(word);
        mr_Filter_Comb<0> filter;
        filter.setUserWord(word);
        program(filter, 441.0f, 10.0f, 19, 0.0f);
        const std::vector<float> out = render(filter, testsupport::impulse(1100));
        const double tail = testsupport::rms(std::vector<float>(out.begin() + 900, out.end()));
        EXPECT_LT(tail, previous);
        previous = tail;
    }
}

TEST(mr_Filter_Comb, StaysFiniteAndBoundedOnLoudNoise)
{
    for (int32_t word : {0, 10, 11}) {
        SCOPED_TRACE(word);
        mr_Filter_Comb<1> filter;
        filter.setUserWord(word);
        program(filter, 20000.0f, 10.0f, 19, 1.0f);
        const std::vector<float> out = render(filter, testsupport::noise(8192, 2, 4.0f));
        EXPECT_TRUE(testsupport::allFinite(out));
        // The clipped loop signal bounds the output by input plus one.
        EXPECT_LT(testsupport::peak(out), 6.0f);
    }
}

// Every filter bank carries a key comb pair, so a fresh line must cost no memory; a reset
// after sound must still clear all of it, or the old loop would ring on.
TEST(mr_Filter_Comb, FreshLinesCommitNoMemoryAndResetClearsTheWholeLoop)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    std::vector<std::unique_ptr<mr_Filter_Comb<0>>> fresh;
    long pagesWritten = 0;
    {
        testsupport::PageWriteCounter counter;
        for (int i = 0; i < 320; ++i)
            fresh.push_back(std::make_unique<mr_Filter_Comb<0>>());
        for (auto& filter : fresh)
            filter->reset();
        pagesWritten = counter.pagesWritten();
    }
    EXPECT_LT(double(pagesWritten) * 4096 / 1e6, 1.5)
        << pagesWritten << " pages written; zeroing 320 lines would write about 5.3 MB";

    mr_Filter_Comb<0> filter;
    program(filter, 5.0f, 10.0f, 19, 0.0f);
    const std::vector<float> rung = render(filter, testsupport::noise(8400, 7));
    ASSERT_GT(testsupport::peak(rung), 0.1f);
    filter.reset();
    program(filter, 5.0f, 10.0f, 19, 0.0f);
    const std::vector<float> after = render(filter, std::vector<float>(8400, 0.0f));
    EXPECT_TRUE(testsupport::isSilent(after, 1e-12f));
}
