/*
 * Checks how Core::CStringTokenizer walks through a text: first_token starts at the beginning,
 * next_token goes on behind the last token, and scan_token starts at a given offset. Each call
 * brings its own delimiters, and null marks the end.
 */
#include "CORE/CStringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// All tokens with the same delimiters, "<null>" marking the end.
std::vector<std::string> tokens(const char* text, const char* delimiters)
{
    Core::CStringTokenizer tokenizer(text);
    // first_token must not return null here, as a std::string is built from it; an empty text
    // gives one empty token.
    std::vector<std::string> result{tokenizer.first_token(delimiters)};
    while (const char* token = tokenizer.next_token(delimiters))
        result.emplace_back(token);
    return result;
}

}  // namespace

TEST(CStringTokenizer, SplitsAtEveryDelimiter)
{
    struct Row {
        const char* text;
        const char* delimiters;
        // A delimiter at the front yields an empty token, one at the very end does not.
        std::vector<std::string> expected;
    } rows[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a"}},
        {",a", ",", {"", "a"}},
        {"", ",", {""}},
        {"a b,c", " ,", {"a", "b", "c"}},
        {"a,b", "", {"a,b"}},
        {"ECO|MID|HIGH", "|", {"ECO", "MID", "HIGH"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(tokens(row.text, row.delimiters), row.expected);
    }
}

TEST(CStringTokenizer, DelimitersMayChangeBetweenCalls)
{
    Core::CStringTokenizer tokenizer("f(1,2)");
    EXPECT_STREQ(tokenizer.first_token("("), "f");
    EXPECT_STREQ(tokenizer.next_token(","), "1");
    // The rest is now "2)", so the new delimiter ends the token and leaves nothing.
    EXPECT_STREQ(tokenizer.next_token(")"), "2");
    EXPECT_EQ(tokenizer.next_token(","), nullptr);
    // first_token starts over.
    EXPECT_STREQ(tokenizer.first_token(","), "f(1");
}

TEST(CStringTokenizer, ScanPastTheEndChangesNothing)
{
    Core::CStringTokenizer tokenizer("ab,cd");
    // Offset 3 is the c, so the scan takes "cd" and reaches the end.
    EXPECT_TRUE(tokenizer.scan_token(3, ","));
    EXPECT_EQ(tokenizer.next_token(","), nullptr);

    Core::CStringTokenizer other("ab");
    EXPECT_STREQ(other.first_token(","), "ab");
    // Offset 2 equals the length of the text and already counts as past the end.
    EXPECT_FALSE(other.scan_token(2, ","));
    EXPECT_FALSE(other.scan_token(7, ","));
    // The failed scans kept the last token and the position after it.
    EXPECT_EQ(other.next_token(","), nullptr);
    EXPECT_STREQ(other.first_token("b"), "a");
}
