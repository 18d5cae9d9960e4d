/*
 * Checks chords as data: their ids, their notes, and the table of chord types behind them. A type
 * name and a key go through parseChordName, which takes the intervals and the inversion table from
 * the matching row; shiftOctave then moves the notes by one line of that table. Exact row numbers
 * and shared tables are pinned as well, so inserting or reordering rows makes these tests fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "source/engine/chords/CChord.h"
#include "source/engine/chords/ChordTypeTable.h"

namespace {

// Copies the notes out, so the result does not depend on the chord living on.
std::vector<int32_t> notesOf(const CChordNotes& chord)
{
    int32_t count = 0;
    const int32_t* notes = chord.getNotes(&count);
    return std::vector<int32_t>(notes, notes + count);
}

TEST(CChord, EmptyChordHasTheSeedIdAndNothingElse)
{
    const CChord chord;
    EXPECT_EQ(chord.getChordId(), 5381);
    EXPECT_EQ(chord.getNoteCount(), 0);
    EXPECT_STREQ(chord.getFullName(), "");
    EXPECT_EQ(chord.getQuality(), 0);
    EXPECT_EQ(chord.getInversionTable(), nullptr);
}

TEST(CChord, IdIsTheCaseBlindHashOfTheFullName)
{
    // 5381, then x 33 + each lower-case character, wrapping at 32 bits.
    EXPECT_EQ(CChord::computeId("Cmaj"), 2090153376);
    EXPECT_EQ(CChord::computeId("cmaj"), 2090153376);
    EXPECT_EQ(CChord::computeId("C#min7"), CChord::computeId("c#min7"));
    EXPECT_NE(CChord::computeId("cmaj"), CChord::computeId("cmin"));
}

TEST(CChordNotes, ParseChordNameBuildsTheRowOnTheKey)
{
    const CChord major = CChordNotes::parseChordName("maj", 60);
    EXPECT_STREQ(major.getFullName(), "cmaj");
    EXPECT_STREQ(major.getShortName(), "maj");
    EXPECT_EQ(notesOf(major), (std::vector<int32_t>{60, 64, 67}));
    // The parsed name starts with a small c and the recognised one with a capital, and the
    // case-blind hash gives both the same id.
    EXPECT_EQ(major.getChordId(), 2090153376) << "same id as the recognised Cmaj";
    EXPECT_EQ(major.getQuality(), 1);
    // No played keys were examined to build this chord, hence 0.
    EXPECT_EQ(major.getKeysLookedAt(), 0);
    ASSERT_NE(major.getInversionTable(), nullptr);

    // Key -1 has to wrap to the twelfth root name, b. A plain remainder in C++ would give -1 and
    // not 11. The notes themselves stay below zero.
    const CChord below = CChordNotes::parseChordName("min7", -1);
    EXPECT_STREQ(below.getFullName(), "bmin7");
    EXPECT_EQ(notesOf(below), (std::vector<int32_t>{-1, 2, 6, 9}));
    EXPECT_EQ(below.getQuality(), 2);

    // A name without a row gives the empty chord, whose id is the bare seed of the hash.
    const CChord unknown = CChordNotes::parseChordName("xyz", 60);
    EXPECT_TRUE(unknown.isEmpty());
    EXPECT_EQ(unknown.getChordId(), 5381);
    EXPECT_TRUE(CChordNotes::parseChordName(nullptr, 60).isEmpty());
}

TEST(CChordNotes, FindChordTypeGivesTheDisplayText)
{
    struct Row {
        const char* name;
        const char* expected;
    } rows[] = {
        {"majm7", "maj7+"}, {"maj", "maj"},      {"single", ""},     {"xyz", "xyz"},   {"2nd", "2nd"},
        {"maj7-3", "maj7"}, {"minm7-3", "min7+"}, {"min7-3", "min7"}, {"dim7", "dim7"}, {"majm7-3", "maj7+"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(findChordType(row.name), row.expected);
    }
}

TEST(CChordNotes, ShiftOctaveAppliesTheLineOfTheStep)
{
    struct Row {
        int32_t step;
        int32_t line;
    } rows[] = {{1, 1}, {-2, 6}, {5, 3}, {-9, 7}, {3, 3}, {-1, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        // shiftOctave changes the notes in place, so each row starts from a newly parsed chord.
        CChord chord = CChordNotes::parseChordName("maj7", 60);  // four notes, the sevenths' table
        const InversionTable& table = *chord.getInversionTable();
        const int32_t* applied = chord.shiftOctave(row.step);
        // Compares addresses: the result is the table's own line and not a copy.
        EXPECT_EQ(applied, table[row.line]) << "the line applied comes back";
        const int32_t base[4] = {60, 64, 67, 70};
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(chord.getNote(i), base[i] + table[row.line][i]);
    }
    CChord chord = CChordNotes::parseChordName("maj", 60);
    const int32_t* neutral = chord.shiftOctave(0);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(neutral[i], 0);
    EXPECT_EQ(notesOf(chord), (std::vector<int32_t>{60, 64, 67}));
    // The arpeggiator's values travel in the last two ints.
    EXPECT_EQ(CChordNotes::parseChordName("add9", 0).shiftOctave(-2)[5], 2);
    EXPECT_EQ(CChordNotes::parseChordName("add9", 0).shiftOctave(-2)[6], 3);
}

TEST(CChordNotes, TransposeSortsAndPrintNotesSpellsTheNames)
{
    const int32_t notes[3] = {67, 60, 64};
    CChord chord(3, 3, notes, "Cmaj", "Cmaj", 1, nullptr);
    chord.transpose(1);
    // The notes went in as 67, 60, 64, so the ascending result shows that transposing also sorts.
    EXPECT_EQ(notesOf(chord), (std::vector<int32_t>{61, 65, 68}));

    char text[32];
    chord.printNotes(text, sizeof(text), ' ', ChordTypes::kRootNames);
    EXPECT_STREQ(text, "C# F G#");
    // A separator of 0 means none, and the names run together.
    chord.printNotes(text, sizeof(text), 0, ChordTypes::kRootNames);
    EXPECT_STREQ(text, "C#FG#");
    // Four bytes hold three characters and the terminator.
    chord.printNotes(text, 4, ' ', ChordTypes::kRootNames);
    EXPECT_STREQ(text, "C# ") << "cut to the buffer, still terminated";

    const int32_t wide[4] = {5, -3, 12, 0};
    CChord unsorted(4, 4, wide, "x", "x", 1, nullptr);
    unsorted.sortNotes();
    EXPECT_EQ(notesOf(unsorted), (std::vector<int32_t>{-3, 0, 5, 12}));
}

TEST(ChordTypeTable, RowsKeepTheirOrderIntervalsAndSharedTables)
{
    ASSERT_EQ(ChordTypes::find("2nd"), 0);
    EXPECT_EQ(ChordTypes::find("maj"), 5);
    EXPECT_EQ(ChordTypes::find("majm7"), 20);
    EXPECT_EQ(ChordTypes::find("single"), 37);
    EXPECT_EQ(ChordTypes::find("madd9"), 40);
    EXPECT_EQ(ChordTypes::find("nope"), -1);
    for (int32_t r = 0; r < ChordTypes::kNumTypes; ++r) {
        SCOPED_TRACE(ChordTypes::row(r).name);
        // Intervals count from the root, so a row has to start at 0 for its chord to stand on the
        // key.
        EXPECT_EQ(ChordTypes::row(r).intervals[0], 0);
        ASSERT_NE(ChordTypes::row(r).inversions, nullptr);
    }
    // The triads share one table, the sevenths another; add9 keeps its own.
    EXPECT_EQ(ChordTypes::row(5).inversions, ChordTypes::row(25).inversions);
    EXPECT_EQ(ChordTypes::row(20).inversions, ChordTypes::row(38).inversions);
    EXPECT_NE(ChordTypes::row(39).inversions, ChordTypes::row(40).inversions);
    const InversionTable& triads = *ChordTypes::row(5).inversions;
    // The last line down lowers five notes by an octave and leaves the last two ints at 0, since
    // those are not note offsets.
    const int32_t lastDown[7] = {-12, -12, -12, -12, -12, 0, 0};
    EXPECT_TRUE(std::equal(lastDown, lastDown + 7, triads[7]));
    const InversionTable& addNine = *ChordTypes::row(39).inversions;
    EXPECT_EQ(addNine[0][6], 3);
    EXPECT_EQ(addNine[4][6], 3);
    EXPECT_EQ(addNine[2][3], 12);
}

}  // namespace
