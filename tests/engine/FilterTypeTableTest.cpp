/*
 * Checks the filter type table through its lookups: by normalised value, by identifier and by row,
 * and then the option lists that a row refers to with resoModeList. A type number is a row
 * position, so the result of findFilterTypeById can go straight into getFilterType, and -1 means
 * no match. The last test runs a minimal filter model, where cutoff and shift are set first and
 * updateCoefficients then works out effectiveCutoff.
 */
#include "source/engine/filters/FilterTypeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "source/engine/filters/CBasicFilter.h"

TEST(FilterTypeTable, TypeNumbersFromNormalisedValues)
{
    struct Row {
        float value;
        int32_t type;
    };
    // Values are cut down to a type, not rounded: 0.99 * 47 = 46.53 gives 46. The huge values have
    // to be limited before the conversion, since turning a float beyond the int range into an int
    // is undefined in C++. NaN has no place in the range and ends at 0.
    const Row rows[] = {{0.0f, 0}, {0.99f, 46}, {1.0f, 47}, {5.0f / 47.0f, 5}, {-3.0f, 0}, {12.0f, 47},
                        {1e30f, 47}, {-1e30f, 0}, {std::nanf(""), 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(filterTypeFromNormalized(row.value), row.type);
    }
    // Fractions of 47 are mostly inexact in float, so a plain cut could come back as n - 1; each
    // type has to survive the round trip.
    for (int32_t n = 0; n < kNumFilterTypes; ++n)
        EXPECT_EQ(filterTypeFromNormalized(normalizedFromFilterType(n)), n);
}

TEST(FilterTypeTable, FindsTypesByWholeCaseSensitiveIdentifier)
{
    EXPECT_EQ(findFilterTypeById("MOOG-LP4"), 5);
    EXPECT_EQ(findFilterTypeById("COMBX"), 47);
    EXPECT_EQ(findFilterTypeById("OnePole-LP"), 0);
    // A wrong case, a prefix and an extension of MOOG-LP4 all miss. The miss is -1 because 0 is a
    // real row.
    for (const char* unknown : {"moog-lp4", "MOOG-LP", "MOOG-LP44", "", "NOPE"})
        EXPECT_EQ(findFilterTypeById(unknown), -1) << unknown;
    EXPECT_EQ(findFilterTypeById(nullptr), -1);
}

TEST(FilterTypeTable, RowsAreDistinctAndCarryValidCodes)
{
    ASSERT_EQ(getNumFilterTypes(), 48);
    std::set<std::string> ids;
    std::set<int32_t> keys;
    for (int32_t n = 0; n < kNumFilterTypes; ++n) {
        const filter_type_t& row = getFilterTypeTable()[n];
        SCOPED_TRACE(row.id);
        // insert gives false for a value already in the set, so a duplicate fails at its second
        // row, which the trace names.
        EXPECT_TRUE(ids.insert(row.id).second);
        EXPECT_TRUE(keys.insert(row.bankKey).second);
        EXPECT_NE(std::strchr(row.menuPath, '|'), nullptr);
        EXPECT_TRUE(row.envelopeTarget == 1 || row.envelopeTarget == 2);
        EXPECT_EQ(row.resoModeList, n == 47 ? 1 : 0);
    }
    // The talk and talk-box types move the additional value with the envelope.
    for (const char* id : {"TALK-BP2", "TALK-BS2", "KDR-TALKBOX"})
        EXPECT_EQ(getFilterType(findFilterTypeById(id)).envelopeTarget, 2) << id;
}

TEST(FilterTypeTable, OnlyTheKeyCombOffersDampingModes)
{
    EXPECT_EQ(countFilterModeOptions(0), 2);
    EXPECT_STREQ(getFilterModeOptions(0)[0], "Reso additive\nRESO +");
    EXPECT_STREQ(getFilterModeOptions(0)[1], "Reso balanced\nRESO =");
    EXPECT_EQ(countFilterModeOptions(1), 12);
    EXPECT_STREQ(getFilterModeOptions(1)[0], "DAMP 1x");
    EXPECT_STREQ(getFilterModeOptions(1)[9], "DAMP 10x");
    EXPECT_STREQ(getFilterModeOptions(1)[11], "ZONED 2");
    // An index without a list gets an answer too: null for the options, 0 for the count.
    EXPECT_EQ(getFilterModeOptions(2), nullptr);
    EXPECT_EQ(countFilterModeOptions(-1), 0);
    EXPECT_STREQ(PostProcessNames[0], "DIST");
    EXPECT_STREQ(PostProcessNames[1], "DIST2");
    EXPECT_STREQ(PostProcessNames[2], "COMB");
}

TEST(FilterTypeTable, ModeLabelIsTheFirstLineOfTheValuesOption)
{
    struct Row {
        const char* name;
        int32_t list;
        float value;
        size_t capacity;
        const char* expected;
    };
    // The value is an option index, not a normalised value: 9.0 picks the tenth option. The
    // capacity includes the terminator, so 5 leaves room for four letters.
    const Row rows[] = {
        {"first line only", 0, 0.0f, 64, "Reso additive"},
        {"just under a step counts as the step", 0, 0.985f, 64, "Reso balanced"},
        {"below a step stays on the one before", 0, 0.97f, 64, "Reso additive"},
        {"above the list takes its last option", 0, 7.0f, 64, "Reso balanced"},
        {"below the list takes its first", 1, -3.0f, 64, "DAMP 1x"},
        {"a single-line option", 1, 9.0f, 64, "DAMP 10x"},
        {"cut to the capacity", 0, 1.0f, 5, "Reso"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char text[64];
        // With the buffer full of x, a label copied without its terminator would show up as extra
        // letters.
        std::memset(text, 'x', sizeof text);
        copyFilterModeLabel(row.list, row.value, text, row.capacity);
        EXPECT_STREQ(text, row.expected);
    }
    // A list without options leaves the text as it was.
    char untouched[8] = "keep";
    copyFilterModeLabel(2, 0.0f, untouched, sizeof untouched);
    EXPECT_STREQ(untouched, "keep");
}

TEST(FilterTypeTable, MenusListTheKeyCombBetweenCombAndRate)
{
    // COMBX is the last row of the table, so its place in the menu has to come from menuOrder and
    // not from the row position.
    const int32_t comb = findFilterTypeById("COMB");
    const int32_t combx = findFilterTypeById("COMBX");
    const int32_t rate = findFilterTypeById("RATE");
    EXPECT_LT(getFilterType(comb).menuOrder, getFilterType(combx).menuOrder);
    EXPECT_LT(getFilterType(combx).menuOrder, getFilterType(rate).menuOrder);
}

namespace {

struct PlainModel : CBasicFilter {
    float process(float in) override { return in; }
};

}  // namespace

TEST(CBasicFilter, EffectiveCutoffIsShiftedAndLimited)
{
    struct Row {
        float cutoff;
        float shift;
        float effective;
    };
    // The limits apply after the shift: 10000 * 2^(24/12) = 40000 is held at 22000, and 20 *
    // 2^(-24/12) = 5 is raised to 10.
    const Row rows[] = {{10000.0f, 24.0f, 22000.0f}, {20.0f, -24.0f, 10.0f}, {1000.0f, 12.0f, 2000.0f},
                        {1000.0f, -12.0f, 500.0f},   {5.0f, 0.0f, 10.0f},   {30000.0f, 0.0f, 22000.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.cutoff) + " shifted " + std::to_string(row.shift));
        PlainModel model;
        model.cutoff = row.cutoff;
        model.setCutoffShift(row.shift);
        model.updateCoefficients();
        EXPECT_NEAR(model.effectiveCutoff, row.effective, row.effective * 1e-6);
    }
    // No shift: exactly the cutoff, with no rounding through 2^0.
    PlainModel model;
    model.cutoff = 1234.567f;
    model.updateCoefficients();
    EXPECT_EQ(model.effectiveCutoff, 1234.567f);
    EXPECT_EQ(semitonesToRatio(0.0f), 1.0f);
}
