/*
 * Checks how an LFO's rate value, normally 0 to 1, becomes a frequency in free and tempo-synced
 * modes, and what it turns into when the mode changes. The tests begin with the division table, go
 * on to the step from a value to a table column and to the frequency built on it, and end with the
 * conversions, which rest on all of these. Expected numbers come from plain arithmetic on beats
 * and tempo, so a changed table entry can show up in several tests.
 */
#include "source/modmatrix/LFORateLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Written as the same float quotient d / 11 that the conversions return, because results are
// compared with it by EXPECT_EQ.
constexpr float kQuarter = 7.0f / 11.0f;  // division 7, "1/4"

TEST(LFORateLaw, DivisionTableKinds)
{
    for (int32_t d = 0; d < kLFONumDivisions; ++d) {
        SCOPED_TRACE(d);
        // Row 0 is the reference: row 1 must be two thirds of it and row 2 one and a half times.
        // Thirds are rounded in float, so only that comparison gets a tolerance of a few units in
        // the last place.
        const float normal = kLFODivisionBeats[0][d];
        EXPECT_FLOAT_EQ(kLFODivisionBeats[1][d], normal * 2.0f / 3.0f);
        EXPECT_EQ(kLFODivisionBeats[2][d], normal * 1.5f);
        EXPECT_EQ(std::string(kLFODivisionLabels[1][d]), std::string(kLFODivisionLabels[0][d]) + "T");
        EXPECT_EQ(std::string(kLFODivisionLabels[2][d]), std::string(kLFODivisionLabels[0][d]) + "D");
        // One cycle per beat group up to a quarter; faster divisions group a beat's cycles.
        EXPECT_EQ(kLFOCyclesPerBeat[d], normal >= 1.0f ? 1 : static_cast<int32_t>(1.0f / normal));
    }
    // Fixed points are needed because the loop only ties the rows to row 0 and would miss an error
    // they share. A 1/64 is 0.0625 beats, so its triplet is 0.0416667 and its dotted form 0.09375.
    EXPECT_EQ(kLFODivisionBeats[0][0], 64.0f);
    EXPECT_EQ(kLFODivisionBeats[0][3], 12.0f);
    EXPECT_EQ(kLFODivisionBeats[1][0], 42.666668f);
    EXPECT_EQ(kLFODivisionBeats[1][11], 0.041666668f);
    EXPECT_EQ(kLFODivisionBeats[2][11], 0.09375f);
    EXPECT_STREQ(lfoDivisionLabel(kLFORateSyncNormal, 0), "16/1");
    EXPECT_STREQ(lfoDivisionLabel(kLFORateSyncNormal, 3), "3/1");
    EXPECT_STREQ(lfoDivisionLabel(kLFORateSyncTriplet, 7), "1/4T");
    EXPECT_STREQ(lfoDivisionLabel(kLFORateSyncDotted, 11), "1/64D");
}

TEST(LFORateLaw, DivisionIndexIsLimited)
{
    struct Row {
        float value;
        int32_t division;
    };
    // 11 r + 0.02 absorbs the rounding of d / 11.
    const Row rows[] = {{0.0f, 0},  {1.0f / 11.0f, 1}, {kQuarter, 7}, {0.9f, 9},       {10.0f / 11.0f, 10},
                        {1.0f, 11}, {-0.5f, 0},        {1.5f, 11},    {1e30f, 11},     {-1e30f, 0},
                        {kNaN, 0},  {std::numeric_limits<float>::infinity(), 11}};
    // The sum is cut off, not rounded: 0.9 gives 9.9 + 0.02 = 9.92 and stays at 9. The limits have
    // to apply before the conversion to an integer, since 1e30, infinity and NaN have no int32_t
    // value.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(lfoDivisionIndex(row.value), row.division);
    }
    for (int32_t d = 0; d < kLFONumDivisions; ++d)
        EXPECT_EQ(lfoDivisionIndex(static_cast<float>(d) / 11.0f), d);
}

TEST(LFORateLaw, RatesOfTheFourModes)
{
    struct Row {
        const char* name;
        int32_t mode;
        float value;
        double hz;
        // 0 in free mode. The synced modes share the count of the plain division, so 1/64T and
        // 1/64D keep the 16 of 1/64 although their beats differ.
        int32_t cyclesPerBeat;
    };
    // Free rows follow 100 r^3, so 0.5 gives 12.5 Hz. Synced rows are tempo / (60 * beats): at 120
    // BPM a 1/4 runs at 2 Hz, its triplet at 2 / (2/3) = 3 Hz and its dotted form at 2 / 1.5 = 4/3
    // Hz.
    const Row rows[] = {
        {"free half", kLFORateFree, 0.5f, 12.5, 0},
        {"free full", kLFORateFree, 1.0f, 100.0, 0},
        {"free zero", kLFORateFree, 0.0f, 0.0, 0},
        {"1/4", kLFORateSyncNormal, kQuarter, 2.0, 1},
        {"1/4T", kLFORateSyncTriplet, kQuarter, 3.0, 1},
        {"1/4D", kLFORateSyncDotted, kQuarter, 4.0 / 3.0, 1},
        {"16/1", kLFORateSyncNormal, 0.0f, 0.03125, 1},
        {"16/1T", kLFORateSyncTriplet, 0.0f, 120.0 / (60.0 * 42.666668), 1},
        {"1/64", kLFORateSyncNormal, 1.0f, 32.0, 16},
        {"1/64T", kLFORateSyncTriplet, 1.0f, 48.0, 16},
        {"1/64D", kLFORateSyncDotted, 1.0f, 32.0 / 1.5, 16},
        {"1/8", kLFORateSyncNormal, 8.0f / 11.0f, 4.0, 2},
        {"unknown mode runs free", 7, 0.5f, 12.5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LFORate rate = lfoRateForMode(row.mode, row.value, 120.0, 44100.0);
        // The triplet beats are single-precision thirds: about 1e-7 relative.
        EXPECT_NEAR(rate.hz, row.hz, row.hz * 1e-6 + 1e-12);
        EXPECT_EQ(rate.cyclesPerBeat, row.cyclesPerBeat);
        // The sample rate cancels out.
        EXPECT_NEAR(lfoRateForMode(row.mode, row.value, 120.0, 48000.0).hz, rate.hz, rate.hz * 1e-12);
    }
    EXPECT_NEAR(lfoRateForMode(kLFORateSyncNormal, kQuarter, 90.0, 44100.0).hz, 1.5, 1e-9);
}

// A tempo that is not positive and finite counts as 120 BPM, in the law and in the conversion.
TEST(LFORateLaw, TempoWithoutAValueCountsAs120)
{
    for (double tempo : {0.0, -5.0, static_cast<double>(kNaN), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(tempo);
        // Relies on the three synced modes being consecutive integers.
        for (int32_t mode = kLFORateSyncNormal; mode <= kLFORateSyncDotted; ++mode) {
            for (float value : {0.0f, kQuarter, 1.0f}) {
                const LFORate rate = lfoRateForMode(mode, value, tempo, 44100.0);
                EXPECT_TRUE(std::isfinite(rate.hz));
                EXPECT_EQ(rate.hz, lfoRateForMode(mode, value, 120.0, 44100.0).hz);
                EXPECT_EQ(convertLfoRateForMode(mode, kLFORateFree, value, static_cast<float>(tempo)),
                          convertLfoRateForMode(mode, kLFORateFree, value, 120.0f));
            }
            // 0.27 is 100 * 0.27^3 = 1.97 Hz, close to the 2 Hz of a 1/4 at 120 BPM, so the
            // division found depends on the tempo used.
            EXPECT_EQ(convertLfoRateForMode(kLFORateFree, mode, 0.27f, static_cast<float>(tempo)),
                      convertLfoRateForMode(kLFORateFree, mode, 0.27f, 120.0f));
        }
    }
}

TEST(LFORateLaw, ConversionBetweenFreeAndSynced)
{
    const float twoHz = std::cbrt(0.02f);  // 100 r^3 = 2
    // The result is the d / 11 of the nearest division, not a scaled input: 2 Hz at 120 BPM is one
    // cycle per beat, column 7.
    EXPECT_EQ(convertLfoRateForMode(kLFORateFree, kLFORateSyncNormal, twoHz, 120.0f), kQuarter);
    EXPECT_FLOAT_EQ(convertLfoRateForMode(kLFORateSyncNormal, kLFORateFree, kQuarter, 120.0f), twoHz);
    // 3 Hz is "1/4T": 14,700 samples per cycle.
    EXPECT_EQ(convertLfoRateForMode(kLFORateFree, kLFORateSyncTriplet, std::cbrt(0.03f), 120.0f), kQuarter);
    // 100 Hz is above every division: the fastest wins.
    for (int32_t mode = kLFORateSyncNormal; mode <= kLFORateSyncDotted; ++mode)
        EXPECT_EQ(convertLfoRateForMode(kLFORateFree, mode, 1.0f, 120.0f), 1.0f) << mode;
    // "16/1" is one cycle in 1,411,200 samples, 0.03125 Hz.
    const float slowest = convertLfoRateForMode(kLFORateSyncNormal, kLFORateFree, 0.0f, 120.0f);
    EXPECT_NEAR(slowest, 0.0679f, 1e-4);
    EXPECT_FLOAT_EQ(100.0f * slowest * slowest * slowest, 0.03125f);
    // 0 Hz is nearest to the slowest division.
    EXPECT_EQ(convertLfoRateForMode(kLFORateFree, kLFORateSyncNormal, 0.0f, 120.0f), 0.0f);

    // Free -> synced -> free lands on the chosen division's rate, truncated to whole samples.
    for (float value : {0.1f, 0.33f, 0.5f, 0.8f}) {
        SCOPED_TRACE(value);
        const float synced = convertLfoRateForMode(kLFORateFree, kLFORateSyncDotted, value, 133.0f);
        const float back = convertLfoRateForMode(kLFORateSyncDotted, kLFORateFree, synced, 133.0f);
        const int32_t d = lfoDivisionIndex(synced);
        // Samples per cycle at 44100 Hz. At 133 BPM these are not whole: a 1/4D takes 1.5 * 44100
        // * 60 / 133 = 29842.1 samples and counts as 29842, so the free rate is slightly off the
        // exact division.
        const double cycle = std::trunc(kLFODivisionBeats[2][d] * 44100.0 * 60.0 / 133.0);
        EXPECT_NEAR(100.0 * std::pow(back, 3.0), 44100.0 / cycle, 1e-4 * 44100.0 / cycle);
    }
}

TEST(LFORateLaw, ConversionKeepsOrClearsTheValueOtherwise)
{
    struct Row {
        int32_t from, to;
        float value, result;
    };
    // Between synced modes the value names the same column, so it is kept, as it is from free to
    // free and from a synced mode to the unknown mode 9. A source mode outside the four, here 4 or
    // -1, has no rate to carry over and gives 0.
    const Row rows[] = {
        {kLFORateSyncNormal, kLFORateSyncTriplet, 0.3f, 0.3f}, {kLFORateSyncDotted, kLFORateSyncNormal, 0.77f, 0.77f},
        {kLFORateSyncTriplet, kLFORateSyncTriplet, 0.5f, 0.5f}, {kLFORateSyncNormal, 9, 0.4f, 0.4f},
        {kLFORateFree, kLFORateFree, 0.6f, 0.6f},               {4, kLFORateFree, 0.5f, 0.0f},
        {-1, kLFORateSyncNormal, 0.5f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        EXPECT_EQ(convertLfoRateForMode(row.from, row.to, row.value, 120.0f), row.result);
    }
}

}  // namespace
