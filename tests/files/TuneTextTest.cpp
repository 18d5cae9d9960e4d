/*
 * Checks the text helpers for tune data: number parsing and formatting that ignore the process
 * locale, splitting a buffer into lower-case lines, and finding the value behind a key.
 */
#include "source/files/TuneText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GermanLocale.h"

namespace {

TEST(TuneText, ParsesNumbersAsTheCLibraryDoesInTheCLocale) {
    struct Case {
        const char* text;
        double decimal;
        int integer;
    };
    // Parsing stops at the first character that does not fit: "1e1" is 10 as a decimal but 1 as an
    // integer. The last row exceeds an int and is held at 2147483647.
    const Case cases[] = {
        {"-12.00\r\n", -12.0, -12}, {" 2", 2.0, 2},   {"+7.9", 7.9, 7},     {"1e1", 10.0, 1},
        {"abc", 0.0, 0},            {"", 0.0, 0},     {".5x", 0.5, 0},      {"99999999999", 99999999999.0, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TuneText::parseDecimal(c.text), c.decimal) << c.text;
        EXPECT_EQ(TuneText::parseInteger(c.text), c.integer) << c.text;
    }
}

TEST(TuneText, NumbersKeepTheDecimalPointUnderAGermanLocale) {
    filestest::GermanLocale german;
    ASSERT_TRUE(german.isActive());
    EXPECT_EQ(TuneText::formatFixed(-12.0, 6), "-12.000000");
    EXPECT_EQ(TuneText::formatFixed(2.005, 2), "2.00");  // 2.005 is stored just below, as printf rounds
    // -0.125 is exact in binary, a true tie, and goes to the even digit: -0.12.
    EXPECT_EQ(TuneText::formatFixed(-0.125, 2), "-0.12");
    EXPECT_DOUBLE_EQ(TuneText::parseDecimal("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(TuneText::parseDecimal("1,5"), 1.0);
}

TEST(TuneText, LinesEndAtLineFeedsAndZeroBytes) {
    // The length 12 is needed because a plain C string would end at the embedded zero.
    const std::string text("A=1\r\nB=2\0C=3", 12);
    std::vector<std::string> lines;
    // The flag decides about an unterminated last line: false drops "C=3", true delivers it with a
    // zero byte added.
    TuneText::forEachLowerCaseLine(text.data(), text.size(), false, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{"a=1\r\n", std::string("b=2\0", 4)}));
    lines.clear();
    TuneText::forEachLowerCaseLine(text.data(), text.size(), true, [&](const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], std::string("c=3\0", 4));

    // The key matches inside "again" too, and the value starts right after the equals sign, blank
    // included.
    EXPECT_STREQ(TuneText::valueAfterKey("again = 3", "gain"), " 3");
    EXPECT_EQ(TuneText::valueAfterKey("transpose\r\n", "transpose"), nullptr);
    // An equals sign before the key does not count.
    EXPECT_EQ(TuneText::valueAfterKey("x=1 gain", "gain"), nullptr);
}

}  // namespace
