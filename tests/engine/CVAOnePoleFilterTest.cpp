#include "source/engine/filters/CVAOnePoleFilter.h"

#include <gtest/gtest.h>

#include "FilterModelTestSupport.h"

using namespace filtermodeltest;

TEST(CVAOnePoleFilter, LowAndHighPassFollowTheOnePolePrototype)
{
    struct Row {
        int32_t mode;
        double cutoff;
        double hz;
    };
    const Row rows[] = {{0, 1000, 100},  {0, 1000, 1000}, {0, 1000, 2000}, {0, 1000, 4000},
                        {4, 1000, 10000}, {4, 1000, 1000}, {4, 1000, 500},  {4, 1000, 250}, {0, 22000, 15000}};
    for (const Row& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " at " + std::to_string(row.hz) + " Hz");
        CVAOnePoleFilter filter;
        program(filter, float(row.cutoff), 1.0f, row.mode);
        const std::complex<double> s = prewarpedS(row.hz, row.cutoff);
        const double expected = std::abs(row.mode == 4 ? s / (1.0 + s) : 1.0 / (1.0 + s));
        // Float state and a measurement over whole periods: within 0.02 dB.
        EXPECT_NEAR(toDecibels(sineGain(filter, row.hz)), toDecibels(expected), 0.02);
    }
}

TEST(CVAOnePoleFilter, HighPassBlocksDc)
{
    CVAOnePoleFilter filter;
    program(filter, 100.0f, 1.0f, CVAOnePoleFilter::kModeHighPass);
    const std::vector<float> out = render(filter, std::vector<float>(22050, 1.0f));
    EXPECT_NEAR(out.front(), 1.0f, 1e-2f);
    // The state stops creeping once its steps fall below one float step of 1, which leaves
    // about 4e-6 at 100 Hz.
    EXPECT_LT(std::fabs(out.back()), 1e-5f);
}

TEST(CVAOnePoleFilter, StaysStableAtTheCutoffLimit)
{
    CVAOnePoleFilter filter;
    program(filter, 40000.0f, 1.0f, 0);
    EXPECT_FLOAT_EQ(filter.effectiveCutoff, 22000.0f);
    const std::vector<float> out = render(filter, testsupport::noise(4096, 7));
    EXPECT_TRUE(testsupport::allFinite(out));
    EXPECT_LT(testsupport::peak(out), 2.0f);
}
