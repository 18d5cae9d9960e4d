#include "source/online/SimpleHTTPText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(SimpleHTTPText, EncodesBase64WithLineBreaks)
{
    struct Row {
        std::string data;
        size_t lineLength;
        std::string expected;
    } rows[] = {
        {"", 76, ""},
        {"f", 76, "Zg=="},
        {"fo", 76, "Zm8="},
        {"foo", 76, "Zm9v"},
        {"foob", 76, "Zm9vYg=="},
        {"fooba", 76, "Zm9vYmE="},
        {"foobar", 76, "Zm9vYmFy"},
        {"user:pw", 10000, "dXNlcjpwdw=="},
        {"foobar", 4, "Zm9v\r\nYmFy\r\n"},
        {"fooba", 3, "Zm9\r\nvYm\r\nE="},
        {"foobar", 0, "Zm9vYmFy"},
        {std::string("\xff\xfe\x00\x01", 4), 76, "//4AAQ=="},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        char out[64];
        std::memset(out, '#', sizeof out);
        const size_t written = encodeBase64Lines(out, row.data.data(), row.data.size(), row.lineLength);
        EXPECT_EQ(std::string(out, written), row.expected);
        EXPECT_EQ(out[written], '#') << "wrote past its result";
    }
}

TEST(SimpleHTTPText, ParsesLeadingDecimals)
{
    struct Row {
        const char* text;
        uint64_t expected;
    } rows[] = {
        {"0", 0},
        {"1234abc", 1234},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", 0},  // wraps: no overflow check
        {"-5", 0},
        {"+5", 0},
        {" 5", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "(null)");
        EXPECT_EQ(parseLeadingDecimal(row.text), row.expected);
    }
}

TEST(SimpleHTTPText, FindsValuesInAReply)
{
    const std::string reply = "VERSION = 1.2.3\r\nURL=http://x/y\nEMPTY=\r\nLAST  ==  tail";
    struct Row {
        const char* key;
        bool found;
        std::string value;
    } rows[] = {
        {"VERSION", true, "1.2.3"},
        {"URL", true, "http://x/y"},
        {"EMPTY", true, ""},
        {"LAST", true, "tail"},
        {"version", false, ""},
        {"MISSING", false, ""},
    };
    Tolva::ReplyText text;
    text.text = reply.data();
    text.length = int(reply.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(text.findValue(row.key) != nullptr, row.found);
        EXPECT_EQ(text.getValue(row.key), row.value);
    }
    // The reply need not be NUL-terminated: nothing past its length is read.
    Tolva::ReplyText cut;
    cut.text = reply.data();
    cut.length = 9;  // "VERSION =" and no value
    EXPECT_EQ(cut.getValue("VERSION"), "");
    EXPECT_EQ(cut.findValue("1.2"), nullptr);
    Tolva::ReplyText none;
    EXPECT_EQ(none.findValue("VERSION"), nullptr);
    EXPECT_EQ(none.getValue("VERSION"), "");
}
