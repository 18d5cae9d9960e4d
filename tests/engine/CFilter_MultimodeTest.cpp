/*
 * Compares a multimode filter model with a closed-form cutoff law and with the slopes expected of
 * its modes. Filters are set up through program(), whose last two integer-and-cutoff choices are
 * the mode and the normalised cutoff, then driven by noise, sines or a constant. The response
 * tests derive their probe frequencies from stepFrequency() too, so an edit to that formula moves
 * the probes as well as the expected cutoffs.
 */
#include "source/engine/filters/CFilter_Multimode.h"

#include <gtest/gtest.h>

#include "FilterModelTestSupport.h"

using namespace filtermodeltest;

namespace {

// The model's own law: f = 220 * 2^((128 c' - 60.3) / 12) Hz with c' = (shift - 0.5) / 127 + x.
double stepFrequency(double normalized, double shift = 0.0)
{
    // With x = 0.5 and no shift, c is 0.4961, the exponent 0.266 and the result about 264.6 Hz.
    // There is no clamp here, so compare with the filter only below 4900 Hz.
    const double c = (shift - 0.5) / 127.0 + normalized;
    return 220.0 * std::pow(2.0, (128.0 * c - 60.3) / 12.0);
}

}  // namespace

TEST(CFilter_Multimode, CutoffLawIsClampedAt4900Hz)
{
    CFilter_Multimode filter;
    struct Row {
        float normalized;
        float shift;
    };
    for (const Row& row : std::initializer_list<Row>{{0.3f, 0.0f}, {0.5f, 0.0f}, {0.6f, 12.0f}, {0.8f, 0.0f}}) {
        SCOPED_TRACE(row.normalized);
        filter.setCutoffShift(row.shift);
        program(filter, 1000.0f, 1.0f, 1, 0.0f, row.normalized);
        EXPECT_NEAR(filter.getStepFrequency(), stepFrequency(row.normalized, row.shift),
                    1e-4 * stepFrequency(row.normalized, row.shift));
    }
    filter.setCutoffShift(0.0f);
    program(filter, 1000.0f, 1.0f, 1, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(filter.getStepFrequency(), 4900.0f);

    // Above the clamp the rendered output no longer changes with the cutoff.
    CFilter_Multimode a;
    CFilter_Multimode b;
    // By the law 0.9 asks for about 5093 Hz and 1.0 for about 10.7 kHz. Both exceed 4900 Hz, so
    // the two renders must match exactly.
    program(a, 1000.0f, 3.0f, 3, 0.0f, 0.9f);
    program(b, 1000.0f, 3.0f, 3, 0.0f, 1.0f);
    const std::vector<float> input = testsupport::noise(2048, 21);
    EXPECT_EQ(render(a, input), render(b, input));
}

TEST(CFilter_Multimode, BandStateStaysInsideUnitRangeUnderLoudInput)
{
    for (int32_t mode : {1, 3, 5, 8, 18}) {
        SCOPED_TRACE(mode);
        CFilter_Multimode filter;
        program(filter, 1000.0f, 10.0f, mode, 0.0f, 0.55f);
        const std::vector<float> input = testsupport::noise(4096, 17, 8.0f);
        float largest = 0.0f;
        std::vector<float> out(input.size());
        for (size_t i = 0; i < input.size(); ++i) {
            out[i] = filter.process(input[i]);
            // Tracked per sample, because a check after the loop would miss an excursion that had
            // already decayed.
            largest = std::max(largest, std::fabs(filter.getBandState()));
        }
        EXPECT_LE(largest, 1.0f);
        EXPECT_TRUE(testsupport::allFinite(out));
    }
}

TEST(CFilter_Multimode, ResponsesPassAndRejectWhereTheirModesSay)
{
    // Normalised 0.45 gives f of about 150 Hz; the iterated steps put the corner near 4 f.
    const float normalized = 0.45f;
    const double corner = 4.0 * stepFrequency(normalized);
    struct Row {
        const char* name;
        int32_t mode;
        double passHz;
        double stopHz;
        double minimumStopLoss;  // dB between pass and stop frequency
    };
    // Two octaves past the corner an ideal 12 dB/octave slope loses about 24 dB and a 24 dB one
    // about 48, hence the limits of 20 and 40.
    const Row rows[] = {
        {"LP12", 1, corner / 16.0, corner * 4.0, 20.0}, {"LP24", 3, corner / 16.0, corner * 4.0, 40.0},
        {"HP12", 5, corner * 16.0, corner / 4.0, 20.0}, {"HP24", 7, corner * 16.0, corner / 4.0, 40.0},
        {"BP12", 8, corner, corner * 16.0, 10.0},        {"NT12", 18, corner / 16.0, corner, 20.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFilter_Multimode filter;
        program(filter, 1000.0f, 1.0f, row.mode, 0.0f, normalized);
        const double pass = sineGain(filter, row.passHz);
        const double stop = sineGain(filter, row.stopHz);
        // The high-passes' pass band lies near Nyquist, where the held input of the iterated
        // steps costs up to 2 dB.
        if (row.mode != 8) {
            EXPECT_NEAR(toDecibels(pass), 0.0, 2.0);
        }
        // The ratio cancels the absolute level, so this check also holds for mode 8, whose pass
        // gain is not pinned to 0 dB.
        EXPECT_GT(toDecibels(pass / stop), row.minimumStopLoss);
    }
}

TEST(CFilter_Multimode, LowPassKeepsDcAndHighPassRejectsIt)
{
    CFilter_Multimode low;
    CFilter_Multimode high;
    program(low, 1000.0f, 1.0f, 1, 0.0f, 0.5f);
    program(high, 1000.0f, 1.0f, 5, 0.0f, 0.5f);
    const std::vector<float> dc(8192, 0.5f);
    // Only the last sample counts: by then the start-up transient has died away.
    EXPECT_NEAR(render(low, dc).back(), 0.5f, 1e-4f);
    EXPECT_LT(std::fabs(render(high, dc).back()), 1e-4f);
}

TEST(CFilter_Multimode, SecondSectionSteepensTheSlope)
{
    CFilter_Multimode one;
    CFilter_Multimode two;
    program(one, 1000.0f, 1.0f, 1, 0.0f, 0.45f);
    program(two, 1000.0f, 1.0f, 3, 0.0f, 0.45f);
    // Two octaves above the corner, where a second section should add far more than the 10 dB
    // asked for.
    const double hz = 4.0 * 4.0 * stepFrequency(0.45);
    EXPECT_GT(toDecibels(sineGain(one, hz) / sineGain(two, hz)), 10.0);
}
