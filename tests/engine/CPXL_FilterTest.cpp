/*
 * Compares the gain measured through CPXL_Filter with closed-form responses, mode by mode. Most
 * cases program a filter with cutoff, resonance, mode and drive, look up the design-table entries
 * it picked, and build the expected gain from Butterworth sections at those frequencies. Resonance
 * is modelled as peaking filters for the modes below 25 and as a feedback loop for 25 and 26. The
 * remaining cases step single samples to watch the peaks move, or read gain curves directly.
 */
#include "source/engine/filters/CPXL_Filter.h"

#include <gtest/gtest.h>

#include <vector>

#include "FilterTestSupport.h"
#include "PXLTestSupport.h"

using namespace filtermodeltest;
using pxltest::Complex;

namespace {

constexpr float kCutoff = 1000.0f;
// The edges sit at the cutoff divided and multiplied by 2^(3d), so d = 1/3 gives 500 and 2000 Hz
// around 1000 Hz.
constexpr float kOctaveBand = 1.0f / 3.0f;  // band edges one octave either side

// The order is that of one Butterworth section. Two run in series, so order 1 falls by 12 dB per
// octave and order 2 by 24.
struct ModeRow {
    const char* name;
    int32_t mode;
    int order;
};

const ModeRow kModes[] = {
    {"LP12", 1, 1},  {"LP24", 3, 2},  {"HP12", 5, 1},  {"HP24", 7, 2},  {"BP12", 8, 1},
    {"BP24", 9, 2},  {"BS12", 18, 1}, {"BS24", 19, 2}, {"RS12", 25, 1}, {"RS24", 26, 2},
};

// Takes the frequency of the entry the table settled on, not the one asked for, so that the
// distance between the two does not count as a gain error.
double designHz(CPXL_Filter& filter, int32_t table)
{
    return CDesignTableFilter::entryFrequency(filter.getDesignTable(table).getTableIndex());
}

// The response without resonance, from the sections the two design tables hold.
double expectedGain(CPXL_Filter& filter, const ModeRow& row, double hz)
{
    using pxltest::butterworth;
    const int n = row.order;
    const double f1 = designHz(filter, 0);
    const double f2 = designHz(filter, 1);
    switch (row.mode) {
    case 5:
    case 7: return std::norm(butterworth(n, true, f1, hz));
    // A band pass has its upper edge in table 0, as the low pass, and its lower edge in table 1,
    // as the high pass. Band stops hold the edges the other way round.
    case 8:
    case 9: return std::norm(butterworth(n, false, f1, hz)) * std::norm(butterworth(n, true, f2, hz));
    case 18:
    case 19: {
        // The part above the stop band is an allpass minus the squared low pass at the upper edge.
        // It stays complex until the lower part is added, since the two overlap and their phases
        // decide the depth of the notch.
        const Complex above = pxltest::butterworthAllpass(n, f2, hz) - std::pow(butterworth(n, false, f2, hz), 2);
        return std::abs(std::pow(butterworth(n, false, f1, hz), 2) + above);
    }
    // Modes 25 and 26 land here too: at resonance 1 their feedback is zero and a plain low-pass
    // pair is left.
    default: return std::norm(butterworth(n, false, f1, hz));
    }
}

bool isBand(int32_t mode) { return mode == 8 || mode == 9 || mode == 18 || mode == 19; }

}  // namespace

TEST(CPXL_Filter, EachModeShowsItsPassBandAndSlopes)
{
    for (const ModeRow& row : kModes) {
        SCOPED_TRACE(row.name);
        CPXL_Filter filter;
        // Resonance 1 is an amount of 0, 5.5 is 0.5 and 10 is 1, so this leaves the bare slopes.
        program(filter, kCutoff, 1.0f, row.mode, isBand(row.mode) ? kOctaveBand : 0.0f);
        // Each design table runs at the frequency it was given.
        const bool band = isBand(row.mode);
        const double first = row.mode == 8 || row.mode == 9 ? 2000.0 : (band ? 500.0 : kCutoff);
        EXPECT_NEAR(filter.getDesignTable(0).getCutoff(), first, 1.0);
        if (band) {
            EXPECT_NEAR(filter.getDesignTable(1).getCutoff(), row.mode < 18 ? 500.0 : 2000.0, 1.0);
        }

        for (double hz : {62.5, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0}) {
            const double expected = expectedGain(filter, row, hz);
            // The fixed 2e-5 carries the deep stop band, where a purely relative limit would
            // shrink to almost nothing.
            EXPECT_NEAR(sineGain(filter, hz), expected, 2e-3 * expected + 2e-5) << hz << " Hz";
        }
        // Attenuation one and two octaves out, rising by about the slope per octave.
        const double slope = 12.0 * row.order;
        // Direction is +1 for upwards and -1 for downwards: an edge of 500 Hz with -1 probes 250
        // and 125 Hz. An ideal 12 dB pair alone gives 1/5 and 1/17 there, -14.0 and -24.6 dB, and
        // the difference of 10.6 dB just clears the lower limit of 10.2.
        const auto octaveDrop = [&](double edge, double direction) {
            const double one = toDecibels(sineGain(filter, edge * std::exp2(direction)));
            const double two = toDecibels(sineGain(filter, edge * std::exp2(2.0 * direction)));
            EXPECT_LT(one, -0.85 * slope) << edge * std::exp2(direction);
            EXPECT_GT(one - two, 0.85 * slope);
            // (The prewarp steepens the upper skirts a little.)
            EXPECT_LT(one - two, 1.15 * slope);
        };
        const double passband = toDecibels(sineGain(filter, row.mode == 5 || row.mode == 7 ? 4.0 * kCutoff
                                                                  : (band && row.mode < 18 ? kCutoff : kCutoff / 4.0)));
        // (Two octaves inside, a 12 dB pair still gives half a decibel.)
        EXPECT_GT(passband, band ? -4.0 : -0.6);
        if (row.mode == 5 || row.mode == 7) {
            octaveDrop(kCutoff, -1.0);
        } else if (row.mode == 8 || row.mode == 9) {
            octaveDrop(500.0, -1.0);
            octaveDrop(2000.0, 1.0);
        } else if (band) {
            // Band stops: open again two octaves outside the edges, closed in the middle.
            EXPECT_GT(toDecibels(sineGain(filter, 8000.0)), -0.5);
            EXPECT_LT(toDecibels(sineGain(filter, kCutoff)), -6.0);
        } else {
            octaveDrop(kCutoff, 1.0);
        }
    }
}

TEST(CPXL_Filter, ResonancePeaksRiseToTheirGainTimesThirtySixDecibels)
{
    // d = 0.05 keeps the edges close (901 and 1110 Hz), where the band gains are 0.9 and 0.7 of
    // the resonance amount; the two peaks overlap, which the reference includes.
    const float d = 0.05f;
    const double lo = kCutoff / std::exp2(3.0 * d);
    const double hi = kCutoff * std::exp2(3.0 * d);
    for (const ModeRow& row : kModes) {
        if (row.mode >= 25)
            continue;
        SCOPED_TRACE(row.name);
        const double q = row.order == 1 ? 8.0 : 5.0;
        const double passGain = 0.6 + 0.4 * std::min(15.0 * d, 1.0);
        const double stopGain = 0.4 + 0.6 * std::min(10.0 * d, 1.0);
        // The two filters differ only in resonance: dividing their gains cancels the slopes and
        // leaves the peaks.
        CPXL_Filter flat;
        CPXL_Filter resonant;
        const float drive = isBand(row.mode) ? d : 0.0f;
        program(flat, kCutoff, 1.0f, row.mode, drive);
        program(resonant, kCutoff, 10.0f, row.mode, drive);
        EXPECT_EQ(resonant.getResonanceAmount(), 1.0f);
        std::vector<double> at = {kCutoff};
        if (isBand(row.mode))
            at = {lo, hi};
        for (double hz : at) {
            Complex peaks = 1.0;
            if (isBand(row.mode)) {
                const double g = (row.mode < 18 ? passGain : stopGain) * 36.0;
                peaks = pxltest::peaking(lo, q, g, hz) * pxltest::peaking(hi, q, g, hz);
            } else {
                peaks = pxltest::peaking(kCutoff, q, 36.0, hz);
            }
            EXPECT_NEAR(toDecibels(sineGain(resonant, hz) / sineGain(flat, hz)), toDecibels(std::abs(peaks)), 0.1)
                << hz << " Hz";
        }
    }
}

TEST(CPXL_Filter, PeaksCloseTenPercentPerUpdateOnceEveryFortyFourSamples)
{
    CPXL_Filter filter;
    program(filter, kCutoff, 1.0f, 1);
    // These samples get the design after the reset out of the way. Without them the new targets
    // would be taken over at once, with no glide to watch.
    for (int i = 0; i < 10; ++i)
        filter.process(0.0f);
    EXPECT_NEAR(filter.getPeak(0).getCurrentGain(), 0.0f, 1e-12f);
    filter.resonance = 10.0f;
    filter.cutoff = 4000.0f;
    filter.updateCoefficients();
    std::vector<size_t> updates;
    float gain = filter.getPeak(0).getCurrentGain();
    // A window of 44 x 12 samples holds exactly twelve updates, wherever in its interval the
    // filter starts.
    for (size_t n = 0; n < 44 * 12; ++n) {
        filter.process(0.0f);
        if (filter.getPeak(0).getCurrentGain() != gain) {
            gain = filter.getPeak(0).getCurrentGain();
            updates.push_back(n);
            // After the first update the gain is 0.1 and the frequency 1300 Hz, after the second
            // 0.19 and 1570 Hz.
            const double remaining = std::pow(0.9, double(updates.size()));
            ASSERT_NEAR(gain, 1.0 - remaining, 1e-5);
            ASSERT_NEAR(filter.getPeak(0).getCurrentFrequency(), 4000.0 - 3000.0 * remaining, 0.01);
        }
    }
    ASSERT_EQ(updates.size(), 12u);
    for (size_t i = 1; i < updates.size(); ++i)
        EXPECT_EQ(updates[i] - updates[i - 1], 44u);
    // The first update comes within one interval.
    EXPECT_LT(updates[0], 44u);
}

TEST(CPXL_Filter, ResetDesignsThePeaksAtTheirTargetsOnTheFirstSample)
{
    CPXL_Filter filter;
    program(filter, kCutoff, 5.5f, 3);
    filter.process(0.0f);
    // A smoothed step of 10 % from zero would give 0.05 here.
    EXPECT_EQ(filter.getPeak(0).getCurrentGain(), 0.5f);
    EXPECT_EQ(filter.getPeak(0).getCurrentFrequency(), kCutoff);
}

TEST(CPXL_Filter, FeedbackLowPassWithoutResonanceHasNoFeedback)
{
    for (int32_t mode : {25, 26}) {
        SCOPED_TRACE(mode);
        CPXL_Filter filter;
        program(filter, 700.0f, 1.0f, mode);
        EXPECT_EQ(filter.getDesignTable(0).getFeedbackAmount(), 0.0f);
        // The reference: the table entry's section run twice, nothing fed back.
        const double* entry = CDesignTableFilter::getTableEntry(filter.getDesignTable(0).getTable(),
                                                                filter.getDesignTable(0).getTableIndex());
        using D = CDesignTableFilter;
        double b0[2] = {entry[D::kEntryB0], entry[D::kEntryB0]}, b1[2] = {entry[D::kEntryB1], entry[D::kEntryB1]},
               b2[2] = {entry[D::kEntryB2], entry[D::kEntryB2]}, a1[2] = {entry[D::kEntryA1], entry[D::kEntryA1]},
               a2[2] = {entry[D::kEntryA2], entry[D::kEntryA2]};
        double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
        const std::vector<float> input = testsupport::noise(4096, 12);
        const std::vector<double> wide(input.begin(), input.end());
        const std::vector<double> expected = filtertest::runSections(2, b0, b1, b2, a1, a2, x1, x2, y1, y2, wide);
        const std::vector<float> out = render(filter, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR(out[i], expected[i], 1e-6) << i;

    }
}

TEST(CPXL_Filter, FeedbackLowPassFollowsItsLoopEquation)
{
    // H / (1 + 0.88 k G z^-1 H): the output fed back one sample late, against the pair H.
    for (const ModeRow& row : kModes) {
        if (row.mode < 25)
            continue;
        for (float resonance : {4.0f, 10.0f}) {
            for (float cutoff : {300.0f, 2500.0f}) {
                SCOPED_TRACE(testing::Message() << row.name << " r " << resonance << " fc " << cutoff);
                CPXL_Filter filter;
                program(filter, cutoff, resonance, row.mode);
                const CDesignTableFilter& table = filter.getDesignTable(0);
                const double loop = 0.88 * double(table.getFeedbackAmount()) * double(table.getFeedbackGain());
                EXPECT_GT(loop, 0.4);  // strong enough to show in the response
                const double design = designHz(filter, 0);
                for (double hz : {20.0, 0.5 * cutoff, double(cutoff), 2.0 * cutoff, 4.0 * cutoff}) {
                    const Complex h = std::pow(pxltest::butterworth(row.order, false, design, hz), 2);
                    // One sample of delay changes only the phase, but inside the loop that alters
                    // the height and place of the peak.
                    const Complex delay = std::polar(1.0, -2.0 * M_PI * hz / kRate);
                    const double expected = std::abs(h / (1.0 + loop * delay * h));
                    EXPECT_NEAR(sineGain(filter, hz), expected, 3e-3 * expected + 2e-5) << hz << " Hz";
                }
            }
        }
    }
}

TEST(CPXL_Filter, GainCurvesAndSmoothing)
{
    struct Row {
        int32_t mode;
        float r;
        float balanced;
        float additive;
    };
    // The balanced gains fall linearly in decibels with r: mode 26 is at -6 dB for 1 and at -1.5
    // dB for 0.25. Mode 30 has no row in kModes and gives the same gains as mode 1.
    const Row rows[] = {
        {1, 1.0f, 0.3981072f, 1.0f},   {7, 0.5f, 0.6309573f, 1.0f},  {8, 1.0f, 0.2511886f, 1.0f},
        {19, 0.5f, 0.5011872f, 1.0f},  {25, 1.0f, 1.0f, 2.4125376f}, {25, 0.5f, 1.0f, 1.7522053f},
        {26, 1.0f, 0.5011872f, 2.7179084f}, {26, 0.25f, 0.8413951f, 1.5913940f}, {30, 1.0f, 0.3981072f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " " << row.r);
        CPXL_Filter filter;
        filter.setMode(row.mode);
        EXPECT_NEAR(filter.getBalancedGain(row.r), row.balanced, 1e-6f);
        EXPECT_NEAR(filter.getAdditiveGain(row.r), row.additive, 1e-6f);
        EXPECT_EQ(filter.getCutoffSmoothing(), 0.075f);
    }
}

TEST(CPXL_Filter, OtherModesPassTheInput)
{
    CPXL_Filter filter;
    // Mode 2 has no row in kModes. The samples must come back equal although resonance and drive
    // are set.
    program(filter, kCutoff, 6.0f, 2, 0.5f);
    const std::vector<float> input = testsupport::noise(1024, 6);
    EXPECT_EQ(render(filter, input), input);
}
