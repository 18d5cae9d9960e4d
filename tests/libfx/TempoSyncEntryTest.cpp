/*
 * Checks the tempo-sync lists and the conversion of their entries, and of plain division numbers,
 * to milliseconds. BuildTempoSyncLabels turns an array of divisions and a set of flags into a
 * list, which is compared with the tables below or passed by index to TempoSyncEntryToMs. Factors
 * count in bars of four beats, so factor 1 at 120 BPM lasts 2000 ms. tempoSyncToMs needs no list
 * and numbers its divisions in an order of its own.
 */
#include "libFX/TempoSyncEntry.h"

#include <gtest/gtest.h>

#include <string>

using libFX::TempoSyncEntry;
using libFX::TempoSyncList;

namespace {

struct EntryCase {
    const char* label;
    const char* shortLabel;
    double factor;
    // One flag bit per set: 2 for plain, 4 for triplet (T), 8 for dotted (D).
    int32_t kind;
};

// Factors of the display table are rounded to a few digits; 1e-3 covers them.
constexpr double kShownDigits = 1e-3;

// The order matters, since the tests below address entries by index: 11 plain entries at 0 to 10,
// the triplets at 11 to 21, the dotted at 22 to 32, each set from longest to shortest.
const EntryCase kLongList[] = {
    {"32 Bars", "32/1", 32, 2},     {"24 Bars", "24/1", 24, 2},     {"16 Bars", "16/1", 16, 2},
    {"8 Bars", "8/1", 8, 2},        {"4 Bars", "4/1", 4, 2},        {"2 Bars", "2/1", 2, 2},
    {"1 Bar", "1/1", 1, 2},         {"1/2", "1/2", 0.5, 2},         {"1/4", "1/4", 0.25, 2},
    {"1/8", "1/8", 0.125, 2},       {"1/16", "1/16", 0.0625, 2},
    {"32T Bars", "32/1T", 21.333, 4}, {"24T Bars", "24/1T", 16, 4},  {"16T Bars", "16/1T", 10.667, 4},
    {"8T Bars", "8/1T", 5.333, 4},  {"4T Bars", "4/1T", 2.667, 4},  {"2T Bars", "2/1T", 1.333, 4},
    {"1T Bar", "1/1T", 0.667, 4},   {"1/2T", "1/2T", 0.333, 4},     {"1/4T", "1/4T", 0.167, 4},
    {"1/8T", "1/8T", 0.0833, 4},    {"1/16T", "1/16T", 0.0417, 4},
    {"32D Bars", "32/1D", 48, 8},   {"24D Bars", "24/1D", 36, 8},   {"16D Bars", "16/1D", 24, 8},
    {"8D Bars", "8/1D", 12, 8},     {"4D Bars", "4/1D", 6, 8},      {"2D Bars", "2/1D", 3, 8},
    {"1D Bar", "1/1D", 1.5, 8},     {"1/2D", "1/2D", 0.75, 8},      {"1/4D", "1/4D", 0.375, 8},
    {"1/8D", "1/8D", 0.1875, 8},    {"1/16D", "1/16D", 0.09375, 8},
};

// Six divisions per set, here from shortest to longest, with the sets again in the order plain,
// triplet, dotted.
const EntryCase kShortList[] = {
    {"1/32", "1/32", 0.03125, 2},   {"1/16", "1/16", 0.0625, 2},    {"1/8", "1/8", 0.125, 2},
    {"1/4", "1/4", 0.25, 2},        {"1/2", "1/2", 0.5, 2},         {"1 Bar", "1/1", 1, 2},
    {"1/32T", "1/32T", 0.0208, 4},  {"1/16T", "1/16T", 0.0417, 4},  {"1/8T", "1/8T", 0.0833, 4},
    {"1/4T", "1/4T", 0.167, 4},     {"1/2T", "1/2T", 0.333, 4},     {"1T Bar", "1/1T", 0.667, 4},
    {"1/32D", "1/32D", 0.046875, 8}, {"1/16D", "1/16D", 0.09375, 8}, {"1/8D", "1/8D", 0.1875, 8},
    {"1/4D", "1/4D", 0.375, 8},     {"1/2D", "1/2D", 0.75, 8},      {"1D Bar", "1/1D", 1.5, 8},
};

template <size_t N>
void expectList(const TempoSyncList& list, const EntryCase (&expected)[N])
{
    // A fatal check, because the loop indexes the list up to N and would read past the end of a
    // shorter one.
    ASSERT_EQ(list.size(), N);
    for (size_t i = 0; i < N; ++i) {
        SCOPED_TRACE("index " + std::to_string(i) + " " + expected[i].label);
        EXPECT_STREQ(list[i].label, expected[i].label);
        EXPECT_STREQ(list[i].shortLabel, expected[i].shortLabel);
        EXPECT_NEAR(list[i].factor, expected[i].factor, kShownDigits);
        EXPECT_EQ(list[i].kind, expected[i].kind);
    }
}

TempoSyncList longList()
{
    TempoSyncList list;
    libFX::BuildTempoSyncLabels(list, libFX::kLongTempoSyncDivisions, libFX::kAllTempoSyncSets);
    return list;
}

}  // namespace

TEST(TempoSyncEntry, LongListHasEveryLabelAndFactor)
{
    expectList(longList(), kLongList);
}

TEST(TempoSyncEntry, ShortListHasEveryLabelAndFactor)
{
    TempoSyncList list;
    // 14 is 2 + 4 + 8, all three sets.
    libFX::BuildTempoSyncLabels(list, libFX::kShortTempoSyncDivisions, 14);
    expectList(list, kShortList);
}

TEST(TempoSyncEntry, TripletAndDottedFactorsAreExactMultiples)
{
    const TempoSyncList list = longList();
    // Tighter than the table comparison: a triplet is 2/3 of its division and a dotted entry 1.5
    // times, so 32 bars dotted gives 48.
    EXPECT_DOUBLE_EQ(list[11].factor, 32.0 * 0.6666666666666666);
    EXPECT_DOUBLE_EQ(list[22].factor, 48.0);
    EXPECT_DOUBLE_EQ(list[21].factor, 0.0625 * 0.6666666666666666);
}

TEST(TempoSyncEntry, FlagsSelectTheSetsAndTheListIsRebuiltFromEmpty)
{
    TempoSyncList list = longList();
    // The list still holds 33 entries here, so a size of 6 shows that building replaces them
    // instead of appending.
    libFX::BuildTempoSyncLabels(list, libFX::kShortTempoSyncDivisions, TempoSyncEntry::kDotted);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_STREQ(list[0].label, "1/32D");
    EXPECT_STREQ(list[5].label, "1D Bar");

    libFX::BuildTempoSyncLabels(list, libFX::kShortTempoSyncDivisions, TempoSyncEntry::kPlain | TempoSyncEntry::kDotted);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_STREQ(list[6].label, "1/32D");

    libFX::BuildTempoSyncLabels(list, nullptr, 14);
    EXPECT_TRUE(list.empty());

    // A negative value ends the divisions: only 2 is read, once for each of the three sets, and
    // the 4 behind it adds nothing.
    const float stopsAtNegative[] = {2.0f, -1.0f, 4.0f};
    libFX::BuildTempoSyncLabels(list, stopsAtNegative, 14);
    EXPECT_EQ(list.size(), 3u);
}

TEST(TempoSyncEntry, EntryLengthsInMilliseconds)
{
    const TempoSyncList list = longList();
    EXPECT_DOUBLE_EQ(libFX::TempoSyncEntryToMs(list, 6, 120.0), 2000.0);
    // The factor is taken in single precision: 2/3 rounded to float.
    EXPECT_NEAR(libFX::TempoSyncEntryToMs(list, 17, 120.0), 1333.333, 1e-3);
    // -1 and 33 lie just outside the valid indices 0 to 32; both give the length of one bar.
    EXPECT_DOUBLE_EQ(libFX::TempoSyncEntryToMs(list, -1, 120.0), 2000.0);
    EXPECT_DOUBLE_EQ(libFX::TempoSyncEntryToMs(list, 33, 120.0), 2000.0);
    // Entry 10 is 1/16: a bar at 60 BPM lasts 4000 ms, and 4000 * 0.0625 = 250.
    EXPECT_DOUBLE_EQ(libFX::TempoSyncEntryToMs(list, 10, 60.0), 250.0);
    EXPECT_DOUBLE_EQ(libFX::TempoSyncEntryToMsScaled(list, 6, 120.0, 500.0), 1000.0);
    // A tempo of 0 stays finite (taken as 1 BPM).
    EXPECT_DOUBLE_EQ(libFX::TempoSyncEntryToMs(list, 6, 0.0), 240000.0);
}

struct DivisionCase {
    uint32_t division;
    float tempo;
    float ms;
};

TEST(TempoSyncEntry, DivisionLengthsInMilliseconds)
{
    // Divisions 0 to 5 run from 1/32 up to one bar, 6 to 11 are the same dotted and 12 to 17 the
    // triplets, so dotted comes before triplet, unlike in the lists. Division 9 is 500 * 1.5 =
    // 750. From 18 on the result is 100 ms at either tempo tried. Tempo 0 counts as 1 BPM: 240000
    // / 32 = 7500.
    const DivisionCase cases[] = {
        {0, 120, 62.5f},   {1, 120, 125},    {2, 120, 250},     {3, 120, 500},   {4, 120, 1000},
        {5, 120, 2000},    {6, 120, 93.75f}, {9, 120, 750},     {11, 120, 3000}, {12, 120, 41.6667f},
        {15, 120, 333.333f}, {17, 120, 1333.33f}, {0, 0, 7500}, {18, 120, 100},  {1000, 90, 100},
        {3, 60, 1000},
    };
    for (const DivisionCase& c : cases) {
        SCOPED_TRACE("division " + std::to_string(c.division) + " at " + std::to_string(c.tempo));
        // Single-precision arithmetic: a relative 1e-5 covers it and the table's rounding.
        EXPECT_NEAR(libFX::tempoSyncToMs(c.division, c.tempo), c.ms, c.ms * 1e-5f);
    }
}
