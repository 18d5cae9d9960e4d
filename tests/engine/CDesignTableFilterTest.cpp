/*
 * Checks a filter that takes its coefficients from shared tables indexed by cutoff, whose entries
 * are designed on first use. The helpers tune a filter and measure its steady-state gain with
 * sines; expected values come from a separate designer, from analytic Butterworth responses and
 * from a closed formula for the feedback gain. The design counter is static, so earlier tests
 * still show in it and only differences mean anything. After changing a cutoff, the tests call
 * update() before they read the entry or the coefficients.
 */
#include "source/engine/filters/CDesignTableFilter.h"

#include <gtest/gtest.h>

#include <vector>

#include "FilterTestSupport.h"
#include "PXLTestSupport.h"
#include "source/engine/filters/CIIRDesigner.h"

using namespace filtermodeltest;

namespace {

constexpr int32_t kSections = CIIRDesigner::kMaxSections;
using D = CDesignTableFilter;

// Runs a cascade's active sections in double precision, as the filter does.
std::vector<double> runPair(CDesignTableFilter& filter, const std::vector<double>& input)
{
    std::vector<double> out(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = filter.processPair(input[i]);
    return out;
}

double pairGain(CDesignTableFilter& filter, double hz)
{
    // One filter is measured at several frequencies, so the tail of the last sine must go; the
    // tuned coefficients stay.
    filter.reset();
    const size_t settle = 8192;
    const std::vector<double> input = filtertest::sineDouble(hz, kRate, settle + filtertest::wholePeriods(hz, kRate));
    return filtertest::rmsFrom(runPair(filter, input), settle) / filtertest::rmsFrom(input, settle);
}

void tune(CDesignTableFilter& filter, int32_t slope, int32_t response, double hz)
{
    filter.setSlope(slope);
    filter.setResponse(response);
    filter.setCutoff(hz);
    filter.update();
}

}  // namespace

TEST(CDesignTableFilter, EntriesAreDesignedOnceWithTheDesignerCoefficients)
{
    // Two filters at one cutoff design its entry once; a new cutoff designs one more.
    const int32_t before = CDesignTableFilter::getEntryDesignCount();
    CDesignTableFilter first(6);
    CDesignTableFilter second(8);
    for (CDesignTableFilter* filter : {&first, &second}) {
        filter->setCutoff(3217.0);
        filter->update();
    }
    const int32_t afterOne = CDesignTableFilter::getEntryDesignCount();
    EXPECT_LE(afterOne - before, 2) << "the default cutoff's entry and 3,217 Hz's";
    // 3,217 Hz is new to the table here, so at least one design must run; the default cutoff's
    // entry may already exist from an earlier test.
    EXPECT_GE(afterOne - before, 1);
    first.setCutoff(3217.0);
    first.update();
    EXPECT_EQ(CDesignTableFilter::getEntryDesignCount(), afterOne);
    first.setCutoff(17003.0);
    first.update();
    EXPECT_EQ(CDesignTableFilter::getEntryDesignCount(), afterOne + 1);

    EXPECT_EQ(CDesignTableFilter::entryFrequency(0), 0.0);
    // The index is not linear in hertz: its midpoint lies near 1 kHz, not 11 kHz, so entries sit
    // closer together at low cutoffs.
    EXPECT_NEAR(CDesignTableFilter::entryFrequency(1400), 1002.0, 0.5);
    EXPECT_NEAR(CDesignTableFilter::entryFrequency(2799), 21886.0, 1.0);
    struct Design {
        int32_t table;
        int order;
        int type;
    };
    const Design designs[] = {{CDesignTableFilter::kLowpassOrder1, 1, CIIRDesigner::kLowpass},
                              {CDesignTableFilter::kLowpassOrder2, 2, CIIRDesigner::kLowpass},
                              {CDesignTableFilter::kHighpassOrder1, 1, CIIRDesigner::kHighpass},
                              {CDesignTableFilter::kHighpassOrder2, 2, CIIRDesigner::kHighpass}};
    for (const Design& design : designs) {
        for (int32_t index : {0, 1, 700, 1400, 2799}) {
            SCOPED_TRACE(testing::Message() << "table " << design.table << " entry " << index);
            const double* entry = CDesignTableFilter::getTableEntry(design.table, index);
            CIIRDesigner designer;
            designer.setPrototypeMode(1);
            designer.setOrder(design.order);
            designer.setType(design.type);
            // No sample rate is set, so the reference uses a fresh designer's default; the exact
            // comparisons below need the table to be designed at that same rate.
            designer.setFrequency(CDesignTableFilter::entryFrequency(index));
            double b0[kSections] = {}, b1[kSections] = {}, b2[kSections] = {}, a1[kSections] = {}, a2[kSections] = {};
            designer.design(b0, b1, b2, a1, a2);
            EXPECT_EQ(entry[D::kEntryFrequency], CDesignTableFilter::entryFrequency(index));
            EXPECT_EQ(entry[D::kEntryB0], b0[0]);
            EXPECT_EQ(entry[D::kEntryB1], b1[0]);
            EXPECT_EQ(entry[D::kEntryB2], b2[0]);
            EXPECT_EQ(entry[D::kEntryA1], a1[0]);
            EXPECT_EQ(entry[D::kEntryA2], a2[0]);
            // One section is the whole design: an entry holds nothing else.
            for (int32_t s = 1; s < kSections; ++s) {
                EXPECT_EQ(b0[s], 0.0);
                EXPECT_EQ(b1[s], 0.0);
                EXPECT_EQ(b2[s], 0.0);
                EXPECT_EQ(a1[s], 0.0);
                EXPECT_EQ(a2[s], 0.0);
            }
            for (int32_t k = 0; k < CDesignTableFilter::kEntrySize; ++k)
                ASSERT_TRUE(std::isfinite(entry[k])) << k;
        }
    }
}

TEST(CDesignTableFilter, CutoffSelectsItsEntryByWholeHertz)
{
    CDesignTableFilter filter(6);
    struct Row {
        double hz;
        int32_t index;
    };
    // Negative cutoffs clamp to entry 0, and those beyond the top entry's 21,886 Hz to 2799, the
    // last index.
    const Row rows[] = {{0.0, 0}, {-50.0, 0}, {22050.0, 2799}, {40000.0, 2799},
                        {999.0, CDesignTableFilter::tableIndexOfCutoff(999.0)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hz);
        filter.setCutoff(row.hz);
        filter.update();
        EXPECT_EQ(filter.getTableIndex(), row.index);
    }
    // The fraction is cut off, not rounded: 999.9 becomes 999, and the entry is looked up from
    // that whole number.
    filter.setCutoff(999.9);
    filter.update();
    EXPECT_EQ(filter.getCutoff(), 999.0);
    EXPECT_EQ(filter.getTableIndex(), CDesignTableFilter::tableIndexOfCutoff(999.0));
    EXPECT_NE(filter.getTableIndex(), CDesignTableFilter::tableIndexOfCutoff(1010.0));
    // The entry's coefficients are what cascade A runs.
    const double* entry = CDesignTableFilter::getTableEntry(filter.getTable(), filter.getTableIndex());
    EXPECT_EQ(filter.getCascade(0).b0[0], entry[D::kEntryB0]);
    EXPECT_EQ(filter.getCascade(1).a1[0], entry[D::kEntryA1]);
    // A new filter has a section count of 2, yet this cascade runs one section: counts of 1 and 2
    // select the first-order or second-order design, and either fits one section.
    EXPECT_EQ(filter.getCascade(0).getActiveSections(), 1);
}

TEST(CDesignTableFilter, SlopeSetsTheSectionCountWithinTheLimit)
{
    CDesignTableFilter filter(6);
    EXPECT_EQ(filter.getSectionCount(), 2);
    struct Row {
        int32_t slope;
        int32_t sections;
    };
    // The rows run on one filter, so each starts from the count before it. -12 follows 24 and
    // leaves 2, so a negative slope keeps the count; 84 / 12 = 7 exceeds the limit of 6 and the
    // count stays there.
    const Row rows[] = {{12, 1}, {6, 1}, {0, 1}, {24, 2}, {-12, 2}, {72, 6}, {84, 6}, {12, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slope);
        filter.setSlope(row.slope);
        EXPECT_EQ(filter.getSectionCount(), row.sections);
    }
}

TEST(CDesignTableFilter, ResponsesAreTheButterworthSectionTwice)
{
    for (int order : {1, 2}) {
        for (int32_t response : {CDesignTableFilter::kLowpass, CDesignTableFilter::kHighpass}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " response " << response);
            CDesignTableFilter filter(6);
            tune(filter, 12 * order, response, 1000.0);
            // The cutoff snaps to a table entry, so the reference uses the entry's frequency
            // instead of the requested 1,000 Hz.
            const double design = CDesignTableFilter::entryFrequency(filter.getTableIndex());
            for (double hz : {125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
                const double expected = std::norm(pxltest::butterworth(order, response == 1, design, hz));
                // The absolute part of the tolerance matters deep in the stop band: a second-order
                // high-pass at 125 Hz gives about 1/4097 = 2.4e-4, whose relative part is only
                // 2.4e-7.
                EXPECT_NEAR(pairGain(filter, hz), expected, 1e-3 * expected + 1e-6) << hz << " Hz";
            }
        }
    }
}

TEST(CDesignTableFilter, AllpassCascadeCompletesTheLowPass)
{
    for (int order : {1, 2}) {
        SCOPED_TRACE(order);
        CDesignTableFilter filter(6);
        tune(filter, 12 * order, CDesignTableFilter::kLowpass, 2000.0);
        const double design = CDesignTableFilter::entryFrequency(filter.getTableIndex());
        for (double hz : {300.0, 2000.0, 9000.0}) {
            filter.reset();
            const size_t settle = 8192;
            const std::vector<double> input = filtertest::sineDouble(hz, kRate, settle + filtertest::wholePeriods(hz, kRate));
            std::vector<double> allpass(input.size());
            std::vector<double> complement(input.size());
            for (size_t i = 0; i < input.size(); ++i) {
                // Both paths take the same sample in the same frame; an offset between them would
                // spoil the subtraction.
                allpass[i] = filter.processAllpass(input[i]);
                complement[i] = allpass[i] - filter.processPair(input[i]);
            }
            const double in = filtertest::rmsFrom(input, settle);
            EXPECT_NEAR(filtertest::rmsFrom(allpass, settle) / in, 1.0, 1e-3) << hz;
            // Subtracted as complex values, because phase decides the result: at the cutoff the
            // allpass is 1 and the squared low-pass is 0.5 in phase with it, which leaves 0.5.
            const double expected = std::abs(pxltest::butterworthAllpass(order, design, hz) -
                                             std::pow(pxltest::butterworth(order, false, design, hz), 2));
            EXPECT_NEAR(filtertest::rmsFrom(complement, settle) / in, expected, 1e-3 * expected + 1e-6) << hz;
            // The complement of the squared low-pass is the squared high-pass.
            EXPECT_NEAR(expected, std::norm(pxltest::butterworth(order, true, design, hz)), 1e-9);
        }
    }
}

TEST(CDesignTableFilter, FeedbackGainFollowsAmountAndCutoff)
{
    struct Row {
        float amount;
        int32_t response;
        double hz;
    };
    const Row rows[] = {{0.0f, 0, 1000.0}, {1.0f, 0, 1000.0}, {0.125f, 0, 300.0},
                        {1.0f, 0, 20000.0}, {1.0f, 1, 1000.0}, {0.5f, 0, 5000.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.amount << " " << row.response << " " << row.hz);
        CDesignTableFilter filter(6);
        filter.setFeedbackAmount(row.amount);
        tune(filter, 12, row.response, row.hz);
        const double k = std::cbrt(double(row.amount));
        // The getter returns the cube root of the amount that was set: 0.125 reads back as 0.5.
        EXPECT_NEAR(filter.getFeedbackAmount(), k, 1e-6);
        const double m = 0.88 * k;
        // Only the low-pass gets this boost. It rises with the cutoff up to 750 Hz, then falls
        // linearly to nothing at 19 kHz, so the 20,000 Hz row has a factor of 1.0.
        const double h = row.response != 0 ? 1.0
                                           : 1.0 + (1.0 - std::clamp(row.hz / 19000.0, 0.0, 1.0)) *
                                                       std::pow(std::clamp(row.hz / 750.0, 0.0, 1.0), 2);
        // For amount 0.125 at 300 Hz, m = 0.44, the first factor is 1.44 - 0.872 = 0.568, h = 1 +
        // 0.984 * 0.16 = 1.157, and the gain is 0.657. An amount of 0 still gives a first factor
        // of 1, not 0.
        EXPECT_NEAR(filter.getFeedbackGain(), (1.0 + m - std::pow(m, 1.0 / 6.0)) * h, 1e-5);
    }
}
