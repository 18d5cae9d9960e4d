/*
 * Checks the text helpers: natural and plain comparison, replacing and removing characters,
 * abbreviation, letter case, formatting and small lookups. Functions that exist in several forms
 * run on the same rows, so their results must agree. Several expectations hold down unusual
 * results, such as characters that survive a removal or numbers that wrap, which callers may
 * depend on. Letter case concerns ASCII letters alone, and other bytes pass unchanged.
 */
#include "CORE/StringUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CoreTestSupport.h"

using coretest::sign;

namespace {

// Expectations are signs, not exact return values, because the comparisons promise an order and
// may return other magnitudes.
struct NaturalCase {
    const char* a;
    const char* b;
    int folded;  // expected sign with case folding
    int exact;   // expected sign without
};

// Digit runs compare as numbers, so "a9" comes before "a10" and "v1.9" before "v1.10". Leading
// zeros are ignored in "a01" against "a1": the two compare equal, so a sorted container using this
// order would treat them as one key. "x00" against "x0" still differs. Without folding 'B' (66)
// sorts before 'a' (97), with folding after it. The byte 0x80 sorts before 'a', as a negative char
// does.
const NaturalCase kNaturalCases[] = {
    {"Track 2", "track 10", -1, -1},
    {"a01", "a1", 0, 0},
    {"file01", "file1", 0, 0},
    {"abc", "abcd", -1, -1},
    {"abcd", "abc", 1, 1},
    {"b", "A1", 1, 1},
    {"B", "a", 1, -1},
    {"Abc", "abc", 0, -1},
    {"x0", "x5", -1, -1},
    {"x00", "x0", 1, 1},
    {"a10", "a9", 1, 1},
    {"a9", "a10", -1, -1},
    {"a2b", "a02c", -1, -1},
    {"v1.10", "v1.9", 1, 1},
    {"\x80", "a", -1, -1},
    {"", "", 0, 0},
    {"", "a", -1, -1},
    {"a", "", 1, 1},
};

}  // namespace

TEST(StringUtils, NaturalOrderAllFormsAgree)
{
    for (const NaturalCase& row : kNaturalCases) {
        SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
        const std::string a = row.a, b = row.b;
        // The range forms take the end as a pointer just past the last character.
        const char* ea = row.a + std::strlen(row.a);
        const char* eb = row.b + std::strlen(row.b);
        EXPECT_EQ(sign(Core::compare_natural_nocase(row.a, row.b)), row.folded);
        EXPECT_EQ(sign(Core::compare_natural_nocase_str(a, b)), row.folded);
        EXPECT_EQ(sign(Core::compare_natural_nocase_range(row.a, ea, row.b, eb)), row.folded);
        EXPECT_EQ(sign(Core::compare_natural(row.a, row.b)), row.exact);
        EXPECT_EQ(sign(Core::compare_natural_str(a, b)), row.exact);
        EXPECT_EQ(sign(Core::compare_natural_range(row.a, ea, row.b, eb)), row.exact);
    }
}

TEST(StringUtils, NaturalOrderExactValues)
{
    // Pins the exact value for a text that is the beginning of the other, which the sign checks
    // above leave open.
    EXPECT_EQ(Core::compare_natural_nocase("abc", "abcd"), -1);
    EXPECT_EQ(Core::compare_natural_nocase("x00", "x0"), 1);
    // Folding touches only A-Z: the two bytes of 'É' stay and differ from those of 'é'.
    EXPECT_NE(Core::compare_natural_nocase("\xC3\x89", "\xC3\xA9"), 0);
}

TEST(StringUtils, NaturalOrderRangesStopAtTheirEnds)
{
    const char text[] = "item12xyz";
    const char other[] = "ITEM1";
    // Only "item1" of the first text takes part, and the run "1" ends with the range.
    EXPECT_EQ(Core::compare_natural_nocase_range(text, text + 5, other, other + 5), 0);
    // One byte more turns the run into 12, which is greater than 1.
    EXPECT_GT(Core::compare_natural_nocase_range(text, text + 6, other, other + 5), 0);
}

TEST(StringUtils, NoCaseByteOrder)
{
    EXPECT_EQ(Core::compare_nocase_str("abc", "ABC"), 0);
    EXPECT_LT(Core::compare_nocase_str("abc", "ABD"), 0);
    // If one text is the beginning of the other, the result is exactly -1 or 1.
    EXPECT_EQ(Core::compare_nocase_str("ab", "abc"), -1);
    EXPECT_EQ(Core::compare_nocase_str("abc", "ab"), 1);
    // Unsigned bytes here, unlike the natural order.
    EXPECT_GT(Core::compare_nocase_str("\xE9", "a"), 0);
    // Plain byte order: '1' sorts before '9', whatever number the digits form.
    EXPECT_LT(Core::compare_nocase_str("a10", "a9"), 0);

    // Three characters match without regard to case, and the fourth decides with 'd' before 'x'. A
    // negative count sets no limit.
    EXPECT_EQ(Core::compare_nocase_prefix("ABCdef", "abcXYZ", 3), 0);
    EXPECT_LT(Core::compare_nocase_prefix("ABCdef", "abcXYZ", 4), 0);
    EXPECT_LT(Core::compare_nocase_prefix("ABCdef", "abcXYZ", -1), 0);
    EXPECT_EQ(Core::compare_nocase_prefix("ab", "abc", 2), 0);
    EXPECT_EQ(Core::compare_nocase_prefix("ab", "abc", 3), -1);
}

// The first argument is the prefix, so swapping the two changes the meaning: the result is 0 once
// the first text has ended. Otherwise it is the difference of the first unequal bytes, with the
// terminator counted as 0; "abc" against "ab" therefore gives 'c'. A null second text gives 0 as
// well, here even with a non-empty prefix.
TEST(StringUtils, PrefixOfCText)
{
    EXPECT_EQ(Core::compare_prefix_cstr("", "x"), 0);
    EXPECT_EQ(Core::compare_prefix_cstr("ab", nullptr), 0);
    EXPECT_EQ(Core::compare_prefix_cstr("ab", "abc"), 0);
    EXPECT_EQ(Core::compare_prefix_cstr("ab", "ab"), 0);
    EXPECT_EQ(Core::compare_prefix_cstr("abc", "ab"), 'c');
    EXPECT_EQ(Core::compare_prefix_cstr("ab", "ax"), 'b' - 'x');
}

// ---------------------------------------------------------------------------------------------

TEST(StringUtils, ReplaceAllNoteNamesInOrder)
{
    // The order of the pairs matters. "HB" first becomes "BB" through the pair for "H", and the
    // last pair then turns that into "A#". If the pair for "BB" came before the one for "H", the
    // text would stay "BB".
    const char* table[][2] = {{"DB", "C#"}, {"EB", "D#"}, {"GB", "F#"}, {"AB", "G#"},
                              {"H", "B"},   {"HB", "A#"}, {"BB", "A#"}};
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {{"DB", "C#"}, {"EB", "D#"}, {"H", "B"}, {"HB", "A#"}, {"BB", "A#"}, {"C", "C"}, {"AB", "G#"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        char buffer[8] = {};
        std::strcpy(buffer, row.in);
        // A pair that is not found still returns true; false is kept for refused arguments.
        for (const auto& pair : table)
            EXPECT_TRUE(Core::replace_all(buffer, pair[0], pair[1], 2));
        EXPECT_STREQ(buffer, row.out);
    }
}

TEST(StringUtils, ReplaceAllSearchesAgainFromTheStart)
{
    char buffer[32] = "FLT_%i_Type";
    // An empty replacement deletes the match, leaving the two underscores side by side.
    EXPECT_TRUE(Core::replace_all(buffer, "%i", "", -1));
    EXPECT_STREQ(buffer, "FLT__Type");

    // "aab": the first pass leaves "ab", which the next pass replaces again.
    char chain[8] = "aab";
    EXPECT_TRUE(Core::replace_all(chain, "ab", "b", -1));
    EXPECT_STREQ(chain, "b");

    char spaces[32] = "My Synth Name";
    EXPECT_TRUE(Core::replace_all(spaces, " ", "_", -1));
    EXPECT_STREQ(spaces, "My_Synth_Name");
}

TEST(StringUtils, ReplaceAllClearsWhatTheSizeSays)
{
    // A negative size clears the old text and its terminator only; later bytes stay.
    char buffer[12] = {'a', 'b', 'c', 'd', 'e', 'f', 0, 'X', 'Y', 'Z', 0, 0};
    EXPECT_TRUE(Core::replace_all(buffer, "cd", "", -1));
    EXPECT_STREQ(buffer, "abef");
    // Compared with memcmp, because a string comparison would stop at the first terminator and
    // miss the bytes behind it.
    EXPECT_EQ(std::memcmp(buffer, "abef\0\0\0XYZ", 10), 0);

    char sized[12] = {'a', 'b', 'c', 'd', 'e', 'f', 0, 'X', 'Y', 'Z', 0, 0};
    // Size 9 clears indices 0 to 8, so 'X' and 'Y' vanish while 'Z' at index 9 stays.
    EXPECT_TRUE(Core::replace_all(sized, "cd", "", 9));
    EXPECT_EQ(std::memcmp(sized, "abef\0\0\0\0\0Z", 10), 0);
}

TEST(StringUtils, ReplaceAllLeavesBufferUntouchedWhenEqualOrRefused)
{
    // The bytes behind the terminator are not zero, so clearing them by mistake would show.
    const char original[10] = {'a', 'b', 'a', 0, 'q', 'q', 'q', 'q', 'q', 0};
    struct Row {
        const char* name;
        const char* searched;
        const char* replacement;
        // Equal texts count as done and return true. A replacement that contains the searched text
        // is refused, because a search that starts over would find it again without end.
        bool result;
    } rows[] = {
        {"equal texts", "a", "a", true},
        {"empty searched text", "", "x", false},
        {"replacement holds the searched text", "a", "aa", false},
        {"replacement holds it in the middle", "ab", "xaby", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char buffer[10];
        std::memcpy(buffer, original, sizeof buffer);
        EXPECT_EQ(Core::replace_all(buffer, row.searched, row.replacement, -1), row.result);
        EXPECT_EQ(std::memcmp(buffer, original, sizeof buffer), 0);
    }
}

TEST(StringUtils, ReplaceAndRemoveCharacters)
{
    std::string text = "a/b/c";
    Core::replace_char(text, '/', '\\');
    EXPECT_EQ(text, "a\\b\\c");
    // Replacing a character by itself leaves the text as it was.
    Core::replace_char(text, 'b', 'b');
    EXPECT_EQ(text, "a\\b\\c");
    char ctext[] = "a b c";
    Core::replace_char_cstr(ctext, ' ', '_');
    EXPECT_STREQ(ctext, "a_b_c");

    // A character that moves into the gap is not tested again for the same listed character, so
    // two equal neighbours lose one: "x  y" becomes "x y". A different listed character can still
    // go, as the tab after the space in "x \ty" does.
    struct Row {
        const char* in;
        const char* list;
        const char* out;
    } rows[] = {
        {"aab", "a", "ab"},
        {"x \ty", " \t", "xy"},
        {"x  y", " ", "x y"},
        {"\t\tx", " \t", "\tx"},
        {"\"key\";", "\";", "key"},
        {"", " ", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        std::string owned = row.in;
        Core::remove_chars(owned, row.list);
        EXPECT_EQ(owned, row.out);
        char buffer[16];
        std::strcpy(buffer, row.in);
        Core::remove_chars_cstr(buffer, row.list);
        EXPECT_STREQ(buffer, row.out);
    }
}

TEST(StringUtils, AbbreviateDropsSpacesAndLowerCaseVowels)
{
    // Removal starts at the front and stops once the text is short enough. "Audio Effect" has 12
    // characters: for 10 the 'u' and 'i' go, for 8 also the 'o' and the second word's lower-case
    // 'e'. The maximum is a goal, not a guarantee: "AEIOU y1" still has 7 characters for a maximum
    // of 2, so the result must not be used to size a buffer.
    struct Row {
        const char* in;
        int maximum;
        const char* out;
    } rows[] = {
        {"Audio Effect", 8, "Ad Effct"},
        {"Audio Effect", 10, "Ado Effect"},
        {"Audio Effect", 12, "Audio Effect"},
        {"AEIOU y1", 2, "AEIOUy1"},  // only the space can go
        {"sequence", 3, "sqenc"},    // a vowel that moves into a tested position stays
        {"", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.in) + " / " + std::to_string(row.maximum));
        char buffer[32];
        std::strcpy(buffer, row.in);
        Core::abbreviate_cstr(buffer, row.maximum);
        EXPECT_STREQ(buffer, row.out);
        Core::CStringBufferd<64> text;
        text.set(row.in);
        Core::abbreviate_text(text, row.maximum);
        EXPECT_STREQ(text.get(), row.out);
    }
}

TEST(StringUtils, AbbreviateContinuesFromThePreviousResult)
{
    Core::CStringBufferd<64> text;
    text.set("Audio Effect");
    Core::abbreviate_text(text, 10);
    EXPECT_STREQ(text.get(), "Ado Effect");
    Core::abbreviate_text(text, 8);
    EXPECT_STREQ(text.get(), "Ad Effct");
    // The space that survived the previous call goes now, so repeated calls can shorten further.
    // With no lower-case vowel left the text stays at 7 characters although 4 were asked for.
    Core::abbreviate_text(text, 4);
    EXPECT_STREQ(text.get(), "AdEffct");
}

TEST(StringUtils, CaseTouchesOnlyAsciiLetters)
{
    // Holds the borders of the letter ranges: 'z', 'A', 'Z', and '[' which directly follows 'Z'.
    // The literal is split because "1" would otherwise extend the hex escape.
    const std::string mixed = "a\xC3\xA9" "1zAZ[";
    EXPECT_EQ(Core::to_upper_copy(mixed), "A\xC3\xA9" "1ZAZ[");
    EXPECT_EQ(Core::to_lower_copy(mixed), "a\xC3\xA9" "1zaz[");
    // The copying forms leave their argument alone, while the two below change it and also return
    // the result.
    EXPECT_EQ(mixed, "a\xC3\xA9" "1zAZ[");

    std::string changed = "Mixed Case";
    EXPECT_EQ(Core::to_upper(changed), "MIXED CASE");
    EXPECT_EQ(changed, "MIXED CASE");
    EXPECT_EQ(Core::to_lower(changed), "mixed case");
    EXPECT_EQ(changed, "mixed case");
}

TEST(StringUtils, Format)
{
    EXPECT_EQ(Core::format("%s-%03d", "osc", 7), "osc-007");
    EXPECT_EQ(Core::format("%s", ""), "");
    // Long enough to show that the result grows with the text instead of being cut at a fixed
    // size.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Core::format("<%s>", longText.c_str()), "<" + longText + ">");
    // A wide character that the C locale cannot convert makes the formatter fail: the result
    // is then the format text itself.
    EXPECT_EQ(Core::format("x%lsy", L"\u00e9"), "x%lsy");
}

TEST(StringUtils, ParsingAndLookups)
{
    // Reading starts at the first character and stops at the first non-digit, so a sign or a
    // leading space gives 0. The result 0 therefore does not tell "no number" from a real zero.
    EXPECT_EQ(Core::parse_uint_prefix("12ab"), 12);
    EXPECT_EQ(Core::parse_uint_prefix("-5"), 0);
    EXPECT_EQ(Core::parse_uint_prefix(""), 0);
    EXPECT_EQ(Core::parse_uint_prefix(" 7"), 0);
    EXPECT_EQ(Core::parse_uint_prefix("007"), 7);
    // 2^64 + 1 wraps to 1.
    EXPECT_EQ(Core::parse_uint_prefix("18446744073709551617"), 1);

    const char* entries[] = {"ECO", "MID", "HIGH"};
    // The search compares exact case and looks at no more than the given count of entries: with 2,
    // "HIGH" at index 2 is out of reach. A zero or negative count finds nothing.
    EXPECT_EQ(Core::find_string_index("MID", entries, 3), 1);
    EXPECT_EQ(Core::find_string_index("mid", entries, 3), -1);
    EXPECT_EQ(Core::find_string_index("HIGH", entries, 2), -1);
    EXPECT_EQ(Core::find_string_index("ECO", entries, 0), -1);
    EXPECT_EQ(Core::find_string_index("ECO", entries, -2), -1);

    // The empty text is contained in every text, the empty one included.
    EXPECT_TRUE(Core::contains("abc", ""));
    EXPECT_TRUE(Core::contains("", ""));
    EXPECT_TRUE(Core::contains("abc", "bc"));
    EXPECT_FALSE(Core::contains("abc", "cb"));

    // Begins with a zero byte, so a copy that stopped at a terminator would lose the rest.
    const unsigned char bytes[] = {0, 1, 2, 255};
    void* copy = Core::copy_to_new_buffer(bytes, sizeof bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, bytes, sizeof bytes), 0);
    // The caller owns the copy and releases it with std::free.
    std::free(copy);
}
