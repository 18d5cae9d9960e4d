#include "platform/gui/window/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Text, Utf16BecomesUtf8WithUnpairedSurrogatesReplaced)
{
    const struct {
        const char* name;
        std::u16string input;
        std::string expected;
    } cases[] = {
        {"ASCII", u"Ab~", "Ab~"},
        {"two bytes at the first and last code", u"\u0080\u07FF", "\xC2\x80\xDF\xBF"},
        {"three bytes", u"\u0800\u20AC\uFFFF", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
        {"a surrogate pair, four bytes", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"the last code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"a high surrogate alone at the end", std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
        {"a low surrogate alone", std::u16string{char16_t(0xDC00), u'x'}, "\xEF\xBF\xBDx"},
        {"two high surrogates", std::u16string{char16_t(0xD800), char16_t(0xD801)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"empty", u"", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(gui::utf8FromUtf16(row.input), row.expected);
    }
}

TEST(Utf8Text, AppendUtf8WritesNothingPastTheLastCodePoint)
{
    std::string out = "x";
    gui::appendUtf8(out, 0x110000);
    gui::appendUtf8(out, 0xFFFFFFFF);
    EXPECT_EQ(out, "x");
    gui::appendUtf8(out, 0x10FFFF);
    EXPECT_EQ(out, "x\xF4\x8F\xBF\xBF");
}

}  // namespace
