/*
 * Holds the fixed chord types and the lookups on them. Each row of kTypes joins a name and its
 * intervals to an inversion table, which several rows may share when their notes move the same
 * way. The lookups go by row number or by exact name, and findChordType turns a name into the text
 * to display. The data is constant, so the returned rows and table texts stay valid for the whole
 * run.
 */
#include "source/engine/chords/ChordTypeTable.h"

#include <cstring>

namespace {

// Each table: line 0, the three upward steps, line 4, the three downward steps.
constexpr InversionTable kDyads = {
    {0, 0, 0, 0, 0, 0, 0},       {12, 0, 0, 0, 0, 1, 0},    {12, 12, 0, 0, 0, 0, 0},     {24, 12, 0, 0, 0, 1, 0},
    {0, 0, 0, 0, 0, 0, 0},       {0, -12, 0, 0, 0, -1, 0},  {-12, -12, 0, 0, 0, 0, 0},   {-12, -24, 0, 0, 0, -1, 0},
};
constexpr InversionTable kTriads = {
    {0, 0, 0, 0, 0, 0, 0},       {12, 0, 0, 0, 0, 1, 0},     {12, 12, 0, 0, 0, 2, 0},
    {12, 12, 12, 0, 0, 0, 0},    {0, 0, 0, 0, 0, 0, 0},      {0, 0, -12, 0, 0, -1, 0},
    {0, -12, -12, 0, 0, -2, 0},  {-12, -12, -12, -12, -12, 0, 0},
};
constexpr InversionTable kMajorPlus = {
    {0, 0, 0, 0, 0, 0, 0},       {4, 3, 5, 4, 0, 0, 0},      {7, 8, 9, 7, 0, 0, 0},
    {12, 12, 12, 12, 0, 0, 0},   {0, 0, 0, 0, 0, 0, 0},      {-5, -4, -3, -5, 0, 0, 0},
    {-8, -9, -7, -8, 0, 0, 0},   {-12, -12, -12, -12, 0, 0, 0},
};
constexpr InversionTable kMinorPlus = {
    {0, 0, 0, 0, 0, 0, 0},       {3, 4, 5, 3, 0, 0, 0},      {7, 9, 8, 7, 0, 0, 0},
    {12, 12, 12, 12, 0, 0, 0},   {0, 0, 0, 0, 0, 0, 0},      {-5, -3, -4, -5, 0, 0, 0},
    {-9, -8, -7, -9, 0, 0, 0},   {-12, -12, -12, -12, 0, 0, 0},
};
constexpr InversionTable kThirdPlusMajor = {
    {0, 0, 0, 0, 0, 0, 0},       {4, 8, 4, 0, 0, 1, 0},      {12, 12, 12, 0, 0, 0, 0},
    {16, 20, 16, 0, 0, 1, 0},    {0, 0, 0, 0, 0, 0, 0},      {-8, -4, -8, 0, 0, -1, 0},
    {-12, -12, -12, 0, 0, 0, 0}, {-20, -16, -20, 0, 0, -1, 0},
};
constexpr InversionTable kThirdPlusMinor = {
    {0, 0, 0, 0, 0, 0, 0},       {3, 9, 3, 0, 0, 1, 0},      {12, 12, 12, 0, 0, 0, 0},
    {15, 21, 15, 0, 0, 1, 0},    {0, 0, 0, 0, 0, 0, 0},      {-9, -3, -9, 0, 0, -1, 0},
    {-12, -12, -12, 0, 0, 0, 0}, {-21, -15, -21, 0, 0, -1, 0},
};
constexpr InversionTable kFifthPlus = {
    {0, 0, 0, 0, 0, 0, 0},       {7, 5, 7, 0, 0, 1, 0},      {12, 12, 12, 0, 0, 0, 0},
    {19, 17, 19, 0, 0, 1, 0},    {0, 0, 0, 0, 0, 0, 0},      {-5, -7, -5, 0, 0, -1, 0},
    {-12, -12, -12, 0, 0, 0, 0}, {-17, -19, -17, 0, 0, -1, 0},
};
constexpr InversionTable kFourthPlus = {
    {0, 0, 0, 0, 0, 0, 0},       {5, 7, 5, 0, 0, 1, 0},      {12, 12, 12, 0, 0, 0, 0},
    {17, 19, 17, 0, 0, 1, 0},    {0, 0, 0, 0, 0, 0, 0},      {-7, -5, -7, 0, 0, -1, 0},
    {-12, -12, -12, 0, 0, 0, 0}, {-19, -17, -19, 0, 0, -1, 0},
};
constexpr InversionTable kSevenths = {
    {0, 0, 0, 0, 0, 0, 0},        {12, 0, 0, 0, 0, 1, 0},       {12, 12, 0, 0, 0, 2, 0},
    {12, 12, 12, 12, 0, 0, 0},    {0, 0, 0, 0, 0, 0, 0},        {0, 0, -12, -12, 0, -2, 0},
    {0, -12, -12, -12, 0, -3, 0}, {-12, -12, -12, -24, 0, -1, 0},
};
// Both notes move together, so the distance between them is kept at each step.
constexpr InversionTable kOctaves = {
    {0, 0, 0, 0, 0, 0, 0},       {12, 12, 0, 0, 0, 0, 0},    {24, 24, 0, 0, 0, 0, 0},
    {36, 36, 0, 0, 0, 0, 0},     {0, 0, 0, 0, 0, 0, 0},      {-12, -12, 0, 0, 0, 0, 0},
    {-24, -24, 0, 0, 0, 0, 0},   {-36, -36, 0, 0, 0, 0, 0},
};
constexpr InversionTable kSingle = {
    {0, 0, 0, 0, 0, 0, 0},       {12, 0, 0, 0, 0, 0, 0},     {24, 0, 0, 0, 0, 0, 0},
    {36, 0, 0, 0, 0, 0, 0},      {0, 0, 0, 0, 0, 0, 0},      {-12, 0, 0, 0, 0, 0, 0},
    {-24, 0, 0, 0, 0, 0, 0},     {-36, 0, 0, 0, 0, 0, 0},
};
constexpr InversionTable kAddNine = {
    {0, 0, 0, 0, 0, 0, 3},       {4, 3, 5, 0, 0, 2, 3},      {7, 8, 9, 12, 0, 1, 3},
    {12, 12, 12, 12, 0, 0, 3},   {0, 0, 0, 0, 0, 0, 3},      {-5, -4, -3, 0, 0, 1, 3},
    {-8, -9, -7, -12, 0, 2, 3},  {-12, -12, -12, -12, 0, 0, 3},
};
constexpr InversionTable kMinorAddNine = {
    {0, 0, 0, 0, 0, 0, 3},       {3, 4, 5, 0, 0, 2, 3},      {7, 9, 8, 12, 0, 1, 3},
    {12, 12, 12, 12, 0, 0, 3},   {0, 0, 0, 0, 0, 0, 3},      {-5, -3, -4, 0, 0, 1, 3},
    {-9, -8, -7, -12, 0, 2, 3},  {-12, -12, -12, -12, 0, 0, 3},
};

// The quality is stored per row, not worked out from the intervals, so rows without a third, such
// as 5th and sus4, need one as well and are entered as major.
constexpr int32_t kMaj = 1;
constexpr int32_t kMin = 2;

// Order matters: the recognition keeps the first row with the highest score.
const ChordType kTypes[ChordTypes::kNumTypes] = {
    {"2nd", {0, 2}, 2, kMaj, "2nd", &kDyads},
    {"5th", {0, 7}, 2, kMaj, "", &kDyads},
    {"4th", {0, 5}, 2, kMaj, "", &kDyads},
    {"3rd maj", {0, 4}, 2, kMaj, "", &kDyads},
    {"3rd min", {0, 3}, 2, kMin, "", &kDyads},
    {"maj", {0, 4, 7}, 3, kMaj, "", &kTriads},
    {"min", {0, 3, 7}, 3, kMin, "", &kTriads},
    {"maj+", {0, 4, 7, 12}, 4, kMaj, "", &kMajorPlus},
    {"min+", {0, 3, 7, 12}, 4, kMin, "", &kMinorPlus},
    {"dim", {0, 3, 6}, 3, kMin, "", &kTriads},
    {"b5", {0, 4, 6}, 3, kMaj, "", &kTriads},
    {"aug", {0, 4, 8}, 3, kMaj, "", &kTriads},
    {"sus4", {0, 5, 7}, 3, kMaj, "", &kTriads},
    {"sus2", {0, 2, 7}, 3, kMaj, "", &kTriads},
    {"majm7-3", {0, 4, 11}, 3, kMaj, "maj7+", &kTriads},
    {"maj7-3", {0, 4, 10}, 3, kMaj, "maj7", &kTriads},
    {"3rd+ maj", {0, 4, 12}, 3, kMaj, "", &kThirdPlusMajor},
    {"3rd+ min", {0, 3, 12}, 3, kMin, "", &kThirdPlusMinor},
    {"5th+", {0, 7, 12}, 3, kMaj, "", &kFifthPlus},
    {"4th+", {0, 5, 12}, 3, kMaj, "", &kFourthPlus},
    {"majm7", {0, 4, 7, 11}, 4, kMaj, "maj7+", &kSevenths},
    {"maj7", {0, 4, 7, 10}, 4, kMaj, "maj7", &kSevenths},
    {"min7", {0, 3, 7, 10}, 4, kMin, "min7", &kSevenths},
    {"minm7", {0, 3, 7, 11}, 4, kMin, "min7+", &kSevenths},
    {"min7-3", {0, 3, 10}, 3, kMin, "min7", &kTriads},
    {"minm7-3", {0, 3, 11}, 3, kMin, "min7+", &kTriads},
    {"7sus2", {0, 2, 7, 10}, 4, kMaj, "", &kSevenths},
    {"7sus4", {0, 5, 7, 10}, 4, kMaj, "", &kSevenths},
    {"maj6", {0, 4, 7, 9}, 4, kMaj, "", &kSevenths},
    {"min6", {0, 3, 7, 9}, 4, kMin, "", &kSevenths},
    {"6th maj", {0, 9}, 2, kMaj, "", &kDyads},
    {"6th min", {0, 8}, 2, kMin, "", &kDyads},
    {"7th maj", {0, 11}, 2, kMaj, "", &kDyads},
    {"7th min", {0, 10}, 2, kMin, "", &kDyads},
    {"oct 1", {0, 12}, 2, kMaj, "", &kOctaves},
    {"oct 2", {0, 24}, 2, kMaj, "", &kOctaves},
    {"tritone", {0, 6}, 2, kMin, "", &kDyads},
    {"single", {0}, 1, kMaj, nullptr, &kSingle},
    {"dim7", {0, 3, 6, 9}, 4, kMin, "", &kSevenths},
    {"add9", {0, 4, 7, 14}, 4, kMaj, "", &kAddNine},
    {"madd9", {0, 3, 7, 14}, 4, kMin, "", &kMinorAddNine},
};

}  // namespace

namespace ChordTypes {

const char* const kRootNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const kLowerRootNames[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

// An index outside the table, including the -1 that find returns for an unknown name, yields the
// maj row, so the reference is valid for any index.
const ChordType& row(int32_t index) { return kTypes[index >= 0 && index < kNumTypes ? index : kMajorRow]; }

int32_t find(const char* name)
{
    if (!name)
        return -1;
    // The comparison is exact and case-sensitive: "min7" is found, "Min7" is not.
    for (int32_t i = 0; i < kNumTypes; ++i)
        if (std::strcmp(kTypes[i].name, name) == 0)
            return i;
    return -1;
}

// Values other than 2 read as major.
const char* qualityText(int32_t quality) { return quality == kMin ? "min" : "maj"; }

}  // namespace ChordTypes

// "majm7" gives its suffix "maj7+", "sus4" has an empty suffix and gives "sus4", and "single" has
// none and gives an empty text. An unknown name comes back as the caller's own pointer, so that
// result lives only as long as the caller's text.
const char* findChordType(const char* name)
{
    const int32_t index = ChordTypes::find(name);
    if (index < 0)
        return name ? name : "";
    const char* suffix = kTypes[index].suffix;
    if (!suffix)
        return "";
    return suffix[0] ? suffix : kTypes[index].name;
}
