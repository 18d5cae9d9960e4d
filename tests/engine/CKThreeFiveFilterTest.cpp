/*
 * Compares the filter's measured sine gains with a two-pole analog model and checks its DC
 * rejection. Each case programs a fresh filter, so no state carries over; the last argument of
 * program picks the response, 1 for low-pass and 5 for high-pass.
 */
#include "source/engine/filters/CKThreeFiveFilter.h"

#include <gtest/gtest.h>

#include "FilterModelTestSupport.h"

using namespace filtermodeltest;

TEST(CKThreeFiveFilter, LowPassFollowsTheTwoPolePrototype)
{
    const double cutoff = 1500.0;
    for (float resonance : {1.0f, 5.0f, 8.0f}) {
        // Maps resonance 1 to 10 onto k from 0.01 to 2, where the damping 2 - k would vanish.
        // Resonance 8 gives k = 1.558, so the gain at the cutoff is 1 / 0.442, about 7.1 dB.
        const double k = (resonance - 1.0) * 1.99 / 9.0 + 0.01;
        for (double hz : {150.0, 1500.0, 3000.0, 6000.0}) {
            SCOPED_TRACE("resonance " + std::to_string(resonance) + " at " + std::to_string(hz) + " Hz");
            CKThreeFiveFilter filter;
            program(filter, float(cutoff), resonance, 1);
            const std::complex<double> s = prewarpedS(hz, cutoff);
            const double expected = std::abs(1.0 / (s * s + (2.0 - k) * s + 1.0));
            EXPECT_NEAR(toDecibels(sineGain(filter, hz)), toDecibels(expected), 0.05);
        }
    }
}

TEST(CKThreeFiveFilter, HighPassRejectsDcAndPassesHighs)
{
    for (float resonance : {1.0f, 6.0f}) {
        SCOPED_TRACE(resonance);
        CKThreeFiveFilter filter;
        program(filter, 500.0f, resonance, 5);
        const std::vector<float> out = render(filter, std::vector<float>(16384, 1.0f));
        EXPECT_LT(std::fabs(out.back()), 1e-4f);
        EXPECT_NEAR(toDecibels(sineGain(filter, 15000.0)), 0.0, 0.5);
        EXPECT_LT(toDecibels(sineGain(filter, 125.0)), -10.0);
    }
}

TEST(CKThreeFiveFilter, ResonanceOneRunsAtOneHundredthAndCompensates)
{
    CKThreeFiveFilter filter;
    program(filter, 1000.0f, 1.0f, 1);
    // Internal k = 0.01 and output gain 1/k = 100 cancel: the pass band stays at unity.
    EXPECT_NEAR(toDecibels(sineGain(filter, 50.0)), 0.0, 0.05);
}
