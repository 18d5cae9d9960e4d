/*
 * Checks that a TRexPattern accepts a text only when the pattern covers the whole of it, and that
 * a pattern which cannot be compiled throws from the constructor with a message to show.
 */
#include "platform/trex/TRex.h"

#include <gtest/gtest.h>

#include <string>

TEST(TRex, PatternsMatchWholeNames)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {".*\\.png", "fx/bg/Chorus.png", true},
        {".*\\.png", "fx/bg/Chorus.png.bak", false},  // no match of a part
        {"bg", "fx/bg/Chorus.png", false},
        {"fx/.*", "fx/", true},
        {"[a-c]+", "abcabc", true},
        {"", "", true},
        {".*", "", true},
        {"a|b", "b", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.pattern) + " on " + row.text);
        EXPECT_EQ(TRexPattern(row.pattern).matches(row.text), row.matches);
    }
    // A null text is no match for "a", while a null pattern accepts the empty text, as the empty
    // pattern in the table does.
    EXPECT_FALSE(TRexPattern("a").matches(nullptr));
    EXPECT_TRUE(TRexPattern(nullptr).matches(""));
}

TEST(TRex, InvalidPatternsThrowWithTheMatchersText)
{
    for (const char* pattern : {"[", "(", "a{2,1}", "*"}) {
        SCOPED_TRACE(pattern);
        try {
            TRexPattern compiled(pattern);
            // Reached only when the constructor accepted the pattern; without it a missing
            // exception would pass unnoticed.
            ADD_FAILURE() << "compiled";
        } catch (const TRexParseException& error) {
            EXPECT_STRNE(error.what(), "");
        }
    }
}
