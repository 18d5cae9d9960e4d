#include "source/game/data/ChordTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "source/game/data/NoteNames.h"

namespace {

using Zapfield::ChordTable;

size_t nameCount(const ChordTable& table)
{
    return std::accumulate(table.begin(), table.end(), size_t(0),
                           [](size_t sum, const Zapfield::ChordGroup& group) { return sum + group.size(); });
}

std::vector<size_t> groupSizes(const ChordTable& table)
{
    std::vector<size_t> sizes;
    for (const auto& group : table)
        sizes.push_back(group.size());
    return sizes;
}

TEST(NoteNamesTest, TheNotationsDifferOnlyAtTheTwoHighestPitchClasses)
{
    const std::vector<std::string> us(std::begin(Zapfield::noteNamesUS), std::end(Zapfield::noteNamesUS));
    const std::vector<std::string> eu(std::begin(Zapfield::noteNamesEU), std::end(Zapfield::noteNamesEU));
    EXPECT_EQ(us, (std::vector<std::string>{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}));
    EXPECT_EQ(eu, (std::vector<std::string>{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "B", "H"}));
    const std::vector<std::string> types(std::begin(Zapfield::chordTypeNames), std::end(Zapfield::chordTypeNames));
    EXPECT_EQ(types, (std::vector<std::string>{"min", "maj", "---", "---", "maj7", "min7", "maj7", "min7"}));
}

struct TableShapeCase {
    const char* name;
    const ChordTable* us;
    const ChordTable* eu;
    std::vector<size_t> sizes;
    size_t names;
};

void PrintTo(const TableShapeCase& row, std::ostream* out) { *out << row.name; }

const TableShapeCase kTableShapes[] = {
    {"Wave",
     &Zapfield::waveChordsUS,
     &Zapfield::waveChordsEU,
     {4, 7, 12, 10, 16, 19, 11, 14, 14, 16, 24, 30, 35, 37, 41, 43, 45, 47, 50, 52, 57},
     584},
    {"Boss", &Zapfield::bossChordsUS, &Zapfield::bossChordsEU, {7, 13, 26, 36, 41}, 123},
};

class ChordTableShapeTest : public ::testing::TestWithParam<TableShapeCase> {};

TEST_P(ChordTableShapeTest, BothNotationsHaveTheGroupSizesAndEveryEuEntryIsTheRenamedUsEntry)
{
    const TableShapeCase& row = GetParam();
    EXPECT_EQ(groupSizes(*row.us), row.sizes);
    EXPECT_EQ(groupSizes(*row.eu), row.sizes);
    EXPECT_EQ(nameCount(*row.us), row.names);
    ASSERT_EQ(row.us->size(), row.eu->size());
    for (size_t g = 0; g < row.us->size(); ++g) {
        ASSERT_EQ((*row.us)[g].size(), (*row.eu)[g].size());
        for (size_t i = 0; i < (*row.us)[g].size(); ++i) {
            const std::string& us = (*row.us)[g][i];
            const std::string& eu = (*row.eu)[g][i];
            EXPECT_EQ(eu, Zapfield::toEuNotation(us)) << "group " << g + 1 << " entry " << i;
            EXPECT_LE(us.size(), 5u) << us;
            EXPECT_LE(eu.size(), 5u) << eu;
        }
    }
}

// Every name starts with a note name of its notation, and its root is that note's position.
TEST_P(ChordTableShapeTest, TheRootOfEveryEntryIsItsFirstNotesPositionInItsNotation)
{
    const TableShapeCase& row = GetParam();
    const struct {
        const ChordTable* table;
        const std::string* names;
        const char* layout;
    } notations[] = {{row.us, Zapfield::noteNamesUS, "US"}, {row.eu, Zapfield::noteNamesEU, "EU"}};
    for (const auto& notation : notations) {
        for (const auto& group : *notation.table) {
            for (const std::string& name : group) {
                // The longest note name that begins the entry: "C#" before "C".
                int expected = -1;
                for (int pc = 0; pc < Zapfield::kNoteNameCount; ++pc) {
                    const std::string& note = notation.names[pc];
                    if (name.compare(0, note.size(), note) == 0 &&
                        (expected < 0 || note.size() > notation.names[expected].size()))
                        expected = pc;
                }
                ASSERT_GE(expected, 0) << name;
                EXPECT_EQ(Zapfield::chordRoot(name, notation.layout), expected) << notation.layout << " " << name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, ChordTableShapeTest, ::testing::ValuesIn(kTableShapes),
                         [](const auto& info) { return std::string(info.param.name); });

struct GroupEntryCase {
    const char* name;
    const ChordTable* table;
    int group;  // counted from 1, as the game shows waves
    const char* entry;
    int occurrences;
};

void PrintTo(const GroupEntryCase& row, std::ostream* out) { *out << row.name; }

const GroupEntryCase kGroupEntries[] = {
    {"WaveGroup10UsHoldsBmaj", &Zapfield::waveChordsUS, 10, "Bmaj", 1},
    {"WaveGroup10EuHoldsHmaj", &Zapfield::waveChordsEU, 10, "Hmaj", 1},
    {"WaveGroup10EuHasNoBmaj", &Zapfield::waveChordsEU, 10, "Bmaj", 0},
    {"WaveGroup21UsHoldsGPlusASharp", &Zapfield::waveChordsUS, 21, "G+A#", 1},
    {"WaveGroup21EuHoldsGPlusB", &Zapfield::waveChordsEU, 21, "G+B", 1},
    {"WaveGroup21EuIntervalOnBIsOnH", &Zapfield::waveChordsEU, 21, "C+H", 1},
    {"WaveGroup10HoldsFminTwice", &Zapfield::waveChordsUS, 10, "Fmin", 2},
    {"WaveGroup11HoldsFminTwice", &Zapfield::waveChordsUS, 11, "Fmin", 2},
    {"WaveGroup12HoldsFminNotAtAll", &Zapfield::waveChordsUS, 12, "Fmin", 0},
    {"WaveGroup1HoldsNoG", &Zapfield::waveChordsUS, 1, "G", 0},
    {"BossGroup4EuSharpRootOfBmin", &Zapfield::bossChordsEU, 4, "Bmin", 1},
    {"BossGroup4EuHmin", &Zapfield::bossChordsEU, 4, "Hmin", 1},
    {"BossGroup5HoldsEverySeventh", &Zapfield::bossChordsUS, 5, "Amaj7", 1},
};

class ChordGroupEntryTest : public ::testing::TestWithParam<GroupEntryCase> {};

TEST_P(ChordGroupEntryTest, TheGroupHoldsTheEntryAsOftenAsWritten)
{
    const GroupEntryCase& row = GetParam();
    const auto& group = (*row.table)[size_t(row.group - 1)];
    EXPECT_EQ(std::count(group.begin(), group.end(), row.entry), row.occurrences);
}

INSTANTIATE_TEST_SUITE_P(Entries, ChordGroupEntryTest, ::testing::ValuesIn(kGroupEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChordTablesTest, GroupsKeepTheirOrder)
{
    EXPECT_EQ(Zapfield::waveChordsUS[0], (Zapfield::ChordGroup{"C", "D", "E", "F"}));
    const auto& group21 = Zapfield::waveChordsUS[20];
    EXPECT_EQ(group21[21], "Cmaj");  // after the 12 notes and 9 intervals, the first of the chromatic triads
    EXPECT_EQ(group21[22], "Cmin");
    EXPECT_EQ(std::vector<std::string>(group21.end() - 4, group21.end()),
              (std::vector<std::string>{"F+G#", "G+A#", "C#+F#", "F#+A"}));
    const auto& group15 = Zapfield::waveChordsUS[14];
    EXPECT_EQ(group15.back(), "F#maj");
    EXPECT_EQ(Zapfield::bossChordsUS[3].back(), "A#min");
}

struct RenameCase {
    const char* us;
    const char* eu;
};

TEST(ChordTablesTest, RenamesEveryNoteNameOfAName)
{
    const RenameCase cases[] = {
        {"A#maj", "Bmaj"}, {"Bmin", "Hmin"}, {"C+A#", "C+B"}, {"C+B", "C+H"}, {"G+A#", "G+B"},
        {"A#", "B"},       {"B", "H"},       {"Amin7", "Amin7"}, {"A#+B", "B+H"}, {"Bmaj7", "Hmaj7"},
        {"C#+F#", "C#+F#"},
    };
    for (const RenameCase& row : cases)
        EXPECT_EQ(Zapfield::toEuNotation(row.us), row.eu) << row.us;
}

struct RootCase {
    const char* name;
    const char* layout;
    int root;
};

TEST(ChordTablesTest, ChordRootReadsTheFirstNoteAndBDependsOnTheLayout)
{
    const RootCase cases[] = {
        {"Bmaj", "US", 11}, {"Bmaj", "EU", 10}, {"Hmaj", "EU", 11}, {"Hmaj", "US", 11}, {"A#min", "US", 10},
        {"C#+F#", "EU", 1}, {"G#", "US", 8},    {"F+A", "US", 5},   {"D", "EU", 2},     {"E+C", "US", 4},
        // Only exactly "EU" lowers B.
        {"B", "eu", 11},    {"B", "", 11},
        // Not a note name.
        {"", "US", -1},     {"X", "US", -1},    {"+C", "US", -1},
    };
    for (const RootCase& row : cases)
        EXPECT_EQ(Zapfield::chordRoot(row.name, row.layout), row.root) << row.name << " " << row.layout;
}

}  // namespace
