#include "source/engine/filters/CTalkBandFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <vector>

#include "FilterModelTestSupport.h"
#include "source/engine/filters/CVAOnePoleFilter.h"

using namespace filtermodeltest;

namespace {

using Complex = std::complex<double>;

// The ladder as the bilinear transform of its analogue form: stage L = 1/(1 + s), input
// u = x / (1 + k L^4) with k = (r - 1) 4/9, and the mix of the ladder mode.
Complex ladder(int mode, double resonance, double cutoffHz, double hz)
{
    const double fc = std::clamp(cutoffHz, 10.0, 22000.0);
    const Complex L = 1.0 / (1.0 + prewarpedS(hz, fc));
    const Complex u = 1.0 / (1.0 + (resonance - 1.0) * 4.0 / 9.0 * std::pow(L, 4));
    switch (mode) {
    case 0: return u * L;
    case 3: return u * std::pow(L, 4);
    case 4: return u * (1.0 - L);
    case 7: return u * std::pow(1.0 - L, 4);
    case 23: return u * std::pow(1.0 - 2.0 * L, 4);
    default: return 0.0;
    }
}

// The talk band's responses from its three ladders.
double expectedGain(int mode, double fe, double d, double r, double hz)
{
    const double lo = fe / std::exp2(3.0 * d);
    const double hi = fe * std::exp2(3.0 * d);
    const double pass = r * (0.8 + 0.2 * std::clamp(20.0 * d, 0.0, 1.0));
    const double x = (r - 1.0) / 9.0;
    const auto stop = [x](double edge, double full) { return 1.0 + 9.0 * x * (0.1 + 0.9 * std::clamp(edge / full, 0.0, 1.0)); };
    switch (mode) {
    case 8: return std::abs(ladder(0, pass, hi, hz) * ladder(4, pass, lo, hz));
    case 9: return 1.4 * std::abs(ladder(3, pass / 1.1, hi, hz) * ladder(7, pass, lo, hz));
    case 18: return std::abs(ladder(0, stop(lo, 500), lo, hz) + ladder(4, stop(hi, 500), hi, hz));
    case 19: return 1.4 * std::abs(ladder(3, stop(lo, 200), lo, hz) + ladder(23, 1.0, hi, hz) * ladder(7, stop(hi, 200), hi, hz));
    default: return 0.0;
    }
}

constexpr double kCentre = 1000.0;
constexpr float kOctaveBand = 1.0f / 3.0f;  // one octave either side: 500 Hz to 2 kHz

}  // namespace

TEST(CTalkBandFilter, ResponsesMatchTheirLadderEquations)
{
    const double frequencies[] = {31.25, 62.5, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0};
    for (int mode : {8, 9, 18, 19}) {
        for (float resonance : {1.0f, 4.0f}) {
            for (float d : {0.0f, kOctaveBand, 1.0f}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " r " << resonance << " d " << d);
                CTalkBandFilter filter;
                program(filter, float(kCentre), resonance, mode, d);
                for (double hz : frequencies) {
                    const double expected = expectedGain(mode, kCentre, d, resonance, hz);
                    // The sine measure is exact to about 0.1 %; the absolute term covers deep notches.
                    EXPECT_NEAR(sineGain(filter, hz), expected, 2e-3 * expected + 2e-4) << hz << " Hz";
                }
            }
        }
    }
}

TEST(CTalkBandFilter, BandPassesAndStopsSpanThreeOctavesOfDriveEitherSide)
{
    struct Row {
        int mode;
        double slope;  // dB per octave outside the band
    };
    for (const Row row : {Row{8, 6.0}, Row{9, 24.0}}) {
        SCOPED_TRACE(row.mode);
        CTalkBandFilter filter;
        program(filter, float(kCentre), 1.0f, row.mode, kOctaveBand);
        // The centre loses a little to both skirts (2 dB, and 5 dB with the steeper ones).
        const double centre = toDecibels(sineGain(filter, kCentre));
        EXPECT_GT(centre, -6.0);
        EXPECT_LT(centre, 0.5);
        // Far below the lower and above the upper edge the skirts fall at the ladder slopes.
        EXPECT_NEAR(toDecibels(sineGain(filter, 62.5) / sineGain(filter, 31.25)), row.slope, 0.4);
        // (Two and three octaves above, where the prewarp has not yet steepened the skirt.)
        EXPECT_NEAR(toDecibels(sineGain(filter, 4000.0) / sineGain(filter, 8000.0)), row.slope, 0.05 * row.slope + 0.5);
        // The band itself: its edges sit within a few dB of the centre.
        EXPECT_GT(toDecibels(sineGain(filter, 500.0)), centre - 6.0);
        EXPECT_GT(toDecibels(sineGain(filter, 2000.0)), centre - 6.0);
    }
    for (int mode : {18, 19}) {
        SCOPED_TRACE(mode);
        CTalkBandFilter filter;
        program(filter, float(kCentre), 1.0f, mode, 1.0f);
        const double notch = toDecibels(sineGain(filter, kCentre));
        EXPECT_LT(notch, toDecibels(sineGain(filter, 40.0)) - 12.0);
        EXPECT_LT(notch, toDecibels(sineGain(filter, 20000.0)) - 12.0);
    }
}

TEST(CTalkBandFilter, WithoutDriveTheNarrowBandPassIsTwoOnePolesInSeries)
{
    // At resonance 1.25 the ladders' resonance 1.25 x 0.8 is 1: no feedback, so each ladder is
    // its first stage alone.
    CTalkBandFilter filter;
    program(filter, 700.0f, 1.25f, 8, 0.0f);
    CVAOnePoleFilter highPass;
    CVAOnePoleFilter lowPass;
    program(highPass, 700.0f, 1.0f, CVAOnePoleFilter::kModeHighPass);
    program(lowPass, 700.0f, 1.0f, 0);
    const std::vector<float> input = testsupport::noise(4096, 21);
    const std::vector<float> out = render(filter, input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(out[i], lowPass.process(highPass.process(input[i])), 1e-6f) << i;
}

TEST(CTalkBandFilter, OtherModesAreSilent)
{
    for (int mode : {0, 1, 3, 20, 25}) {
        SCOPED_TRACE(mode);
        CTalkBandFilter filter;
        program(filter, 1000.0f, 5.0f, mode, 0.5f);
        const std::vector<float> out = render(filter, testsupport::noise(1024, 2));
        EXPECT_TRUE(testsupport::isSilent(out, 0.0f));
    }
}

TEST(CTalkBandFilter, GainCurves)
{
    struct Row {
        int mode;
        float r;
        float additive;  // 1 + 1.9952624 r for the band-passes
        float balanced;  // v = 1 - 2(1 - r)/(2 - r); -2v dB (18), -4v dB - 2 dB (19)
    };
    const Row rows[] = {
        {8, 0.0f, 1.0f, 1.0f},         {8, 0.5f, 1.9976312f, 1.0f},   {9, 1.0f, 2.9952624f, 1.0f},
        {18, 0.0f, 1.0f, 1.0f},        {18, 1.0f, 1.0f, 0.7943282f},  {18, 0.5f, 1.0f, 0.9261187f},
        {19, 0.0f, 1.0f, 0.7943282f},  {19, 1.0f, 1.0f, 0.5011872f},  {20, 0.7f, 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " " << row.r);
        CTalkBandFilter filter;
        filter.setMode(row.mode);
        EXPECT_NEAR(filter.getAdditiveGain(row.r), row.additive, 1e-6f);
        EXPECT_NEAR(filter.getBalancedGain(row.r), row.balanced, 1e-6f);
    }
}

TEST(CTalkBandFilter, ThirdLadderKeepsItsStateAndUnitResonance)
{
    CTalkBandFilter filter;
    program(filter, 1000.0f, 10.0f, 19, 0.5f);
    EXPECT_EQ(filter.getLadder(2).resonance, 1.0f);
    EXPECT_EQ(filter.getLadder(2).mode, 23);
    const std::vector<float> input = testsupport::noise(512, 4);
    render(filter, input);
    // Ladders 1 and 2 restart, the all-pass runs on: the same input gives another output.
    filter.reset();
    const std::vector<float> again = render(filter, input);
    CTalkBandFilter fresh;
    program(fresh, 1000.0f, 10.0f, 19, 0.5f);
    EXPECT_NE(render(fresh, input), again);
}
