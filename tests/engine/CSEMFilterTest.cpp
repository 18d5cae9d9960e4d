/*
 * Compares the filter's measured gain with second-order state-variable transfer functions, and
 * pins its DC rejection, its pass-through mode and the mapping from resonance to quality. The
 * response cases program a fresh filter per frequency, so no state carries over from one
 * measurement to the next.
 */
#include "source/engine/filters/CSEMFilter.h"

#include <gtest/gtest.h>

#include "FilterModelTestSupport.h"

using namespace filtermodeltest;

TEST(CSEMFilter, OutputsFollowTheStateVariablePrototype)
{
    struct Row {
        const char* name;
        int32_t mode;
        float resonance;
    };
    const Row rows[] = {{"LP", 1, 1.0f}, {"LP resonant", 1, 4.0f}, {"HP", 5, 1.0f},
                        {"BP", 8, 2.0f}, {"BS", 18, 1.0f}};
    const double cutoff = 2000.0;
    for (const Row& row : rows) {
        // Resonance 1 to 10 maps linearly to Q 0.5 to 25; resonance 4 gives about 8.67.
        const double Q = (row.resonance - 1.0) * 24.5 / 9.0 + 0.5;
        const double R = 1.0 / (2.0 * Q);
        // Both lists include the cutoff, where the low-pass gain equals Q: 0.5, or about -6 dB, at
        // resonance 1.
        const double lowSide[] = {200.0, 2000.0, 4000.0, 8000.0};
        const double highSide[] = {15000.0, 2000.0, 1000.0, 500.0};
        for (double hz : row.mode == 5 ? highSide : lowSide) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(hz) + " Hz");
            CSEMFilter filter;
            program(filter, float(cutoff), row.resonance, row.mode);
            const std::complex<double> s = prewarpedS(hz, cutoff);
            const std::complex<double> d = s * s + 2.0 * R * s + 1.0;
            std::complex<double> h;
            switch (row.mode) {
            case 1: h = 1.0 / d; break;
            case 5: h = s * s / d; break;
            case 8: h = s / d; break;
            // Mode 18 lands here. Its gain tends to 0.3 far below the cutoff and 0.7 far above.
            default: h = (0.7 * s * s + 0.3) / d; break;
            }
            EXPECT_NEAR(toDecibels(sineGain(filter, hz)), toDecibels(std::abs(h)), 0.05);
        }
    }
}

TEST(CSEMFilter, HighPassRejectsDc)
{
    CSEMFilter filter;
    program(filter, 200.0f, 1.0f, 5);
    const std::vector<float> out = render(filter, std::vector<float>(8192, 1.0f));
    EXPECT_LT(std::fabs(out.back()), 1e-5f);
}

TEST(CSEMFilter, OtherModesPassTheirInput)
{
    CSEMFilter filter;
    program(filter, 1000.0f, 5.0f, 3);
    const std::vector<float> input = testsupport::noise(256, 4);
    const std::vector<float> out = render(filter, input);
    // The added 1e-19 matters only for samples near zero; larger floats absorb it.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], input[i] + 1e-19f);
}

TEST(CSEMFilter, ResonanceSpansQualityHalfToTwentyFive)
{
    CSEMFilter filter;
    filter.setResonance(1.0f);
    EXPECT_FLOAT_EQ(filter.quality, 0.5f);
    filter.setResonance(10.0f);
    EXPECT_FLOAT_EQ(filter.quality, 25.0f);
}
