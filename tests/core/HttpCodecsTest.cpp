#include "CORE/HttpCodecs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct CodecCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(HttpCodecs, UrlEncodeEscapesEveryByteButTheUnreservedOnes)
{
    const CodecCase cases[] = {
        {"multi-byte character byte by byte", "a b&c/\xC3\xA9", "a%20b%26c%2F%C3%A9"},
        {"plus is escaped, space is never plus", "+ +", "%2B%20%2B"},
        {"empty", "", ""},
        {"unreserved stay", "AZaz09-._~", "AZaz09-._~"},
        {"control and high bytes in upper case", "\n\xff\x7f", "%0A%FF%7F"},
        {"stops at the first NUL", "ab\0cd"s, "ab"},
    };
    for (const CodecCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Core::http::url_encode(row.input), row.expected);
    }
}

TEST(HttpCodecs, UrlDecodeTakesEscapesOnceAndLeavesBrokenOnesAsTheyStand)
{
    const CodecCase cases[] = {
        {"escape and plus", "100%25+done", "100% done"},
        {"one pass only", "%2541", "%41"},
        {"lower-case digits", "%4a%4A", "JJ"},
        {"percent at the end", "abc%", "abc%"},
        {"one character after the percent", "%4", "%4"},
        {"no hexadecimal digit after the percent", "%g1", "%g1"},
        {"second character not hexadecimal: the first digit counts", "%4g", "\x04"s},
        {"percent after a broken percent", "%%41", "%A"},
        {"escaped separators and NUL", "a%2Fb%5C%00", "a/b\\\0"s},
        {"empty", "", ""},
    };
    for (const CodecCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Core::http::url_decode(row.input), row.expected);
    }
}

TEST(HttpCodecs, HexDigitValueKnowsBothCasesAndNothingBesideThem)
{
    const struct {
        char digit;
        int value;
    } cases[] = {
        {'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
        // The neighbours of each range.
        {'/', -1}, {':', -1}, {'`', -1}, {'g', -1}, {'@', -1}, {'G', -1}, {'\0', -1}, {'\xff', -1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(int(static_cast<unsigned char>(row.digit)));
        EXPECT_EQ(Core::http::hex_digit_value(row.digit), row.value);
    }
}

TEST(HttpCodecs, Base64EncodePadsTheLastGroup)
{
    const CodecCase cases[] = {
        {"one byte", "a", "YQ=="},
        {"two bytes", "ab", "YWI="},
        {"three bytes", "abc", "YWJj"},
        {"four bytes", "abcd", "YWJjZA=="},
        {"empty", "", ""},
        {"high bits and the last two letters", "\xfb\xff\xbf", "+/+/"},
    };
    for (const CodecCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Core::http::base64_encode(row.input), row.expected);
    }
}

TEST(HttpCodecs, Base64DecodeStopsAtPaddingOrAForeignCharacter)
{
    const CodecCase cases[] = {
        {"stops at a space", "YWJj ZGVm", "abc"},
        {"padded one byte", "YQ==", "a"},
        {"padded two bytes", "YWI=", "ab"},
        {"unpadded groups of two and three", "YWJjZA", "abcd"},
        {"a single leftover character gives nothing", "YWJjZ", "abc"},
        {"text after the padding is ignored", "YQ==YWJj", "a"},
        {"a space inside a group keeps the group's bytes", "YW Jj", "a"},
        {"empty", "", ""},
    };
    for (const CodecCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Core::http::base64_decode(row.input), row.expected);
    }
}

TEST(HttpCodecs, Base64RoundTripsEveryByteValueAndEveryTailLength)
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    bytes += "\0\0\0"s;
    for (size_t length = 0; length <= bytes.size(); length += (length < 8 ? 1 : 37)) {
        SCOPED_TRACE(length);
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(Core::http::base64_decode(Core::http::base64_encode(part)), part);
    }
    EXPECT_EQ(Core::http::base64_decode(Core::http::base64_encode(bytes)), bytes);
}

}  // namespace
