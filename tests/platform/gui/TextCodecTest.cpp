// Bounded conversions between UTF-8 and UTF-16: cuts fall between characters, never inside a
// surrogate pair or a multi-byte sequence, and broken input becomes U+FFFD.
#include "platform/gui/textfield/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextCodec, ToUtf16CutsBetweenCharacters)
{
    struct Row {
        const char* name;
        std::string utf8;
        // Counts UTF-16 units, not characters: a character beyond U+FFFF takes two.
        size_t maxUnits;
        std::u16string expected;
    };
    // The replacement count differs by kind of error: the cut-off E2 82 gives one U+FFFD per byte,
    // while the complete but invalid C0 AF and ED A0 80 give one for the whole sequence.
    const Row rows[] = {
        {"ascii within the bound", "abc", 3, u"abc"},
        {"ascii cut", "abcdef", 4, u"abcd"},
        {"a pair that does not fit is left out", "a\xF0\x9F\x8E\xB9", 2, u"a"},
        {"a pair that fits", "a\xF0\x9F\x8E\xB9", 3, u"a\U0001F3B9"},
        {"bad lead byte", "a\xFFz", 8, u"a\uFFFDz"},
        {"truncated sequence", "a\xE2\x82", 8, u"a\uFFFD\uFFFD"},
        {"overlong form", "\xC0\xAF", 8, u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", 8, u"\uFFFD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(gui::toUtf16(row.utf8, row.maxUnits), row.expected);
    }
}

TEST(TextCodec, ToUtf8CutsBetweenCharacters)
{
    struct Row {
        const char* name;
        std::u16string utf16;
        size_t maxBytes;
        std::string expected;
    };
    const Row rows[] = {
        {"two and three bytes", u"\u00E9\u20AC", 8, "\xC3\xA9\xE2\x82\xAC"},
        {"three bytes do not fit in four after two", u"\u00E9\u20AC", 4, "\xC3\xA9"},
        {"a pair is four bytes", u"\U0001F3B9x", 5, "\xF0\x9F\x8E\xB9x"},
        {"lone high surrogate", std::u16string(1, char16_t(0xD800)) + u"x", 8, "\xEF\xBF\xBDx"},
        {"lone low surrogate", std::u16string(1, char16_t(0xDC00)), 8, "\xEF\xBF\xBD"},
        {"nothing fits", u"\u20AC", 2, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(gui::toUtf8(row.utf16, row.maxBytes), row.expected);
    }
    // A round trip keeps every character.
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9";
    // The text is 10 bytes in UTF-8 and 5 units in UTF-16, so a bound of 100 cuts nothing either
    // way.
    EXPECT_EQ(gui::toUtf8(gui::toUtf16(mixed, 100), 100), mixed);
}
