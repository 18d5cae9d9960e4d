#include "CORE/CString.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CString, ReplaceAllCutsAtCapacity)
{
    char buffer[8] = {};
    Core::CString text(buffer, sizeof buffer);
    text.set("abc");
    EXPECT_TRUE(text.replace_all("b", "XXXXXXXX"));
    EXPECT_STREQ(text.get(), "aXXXXXX");
    EXPECT_EQ(buffer[7], 0);
}

TEST(CString, ReplaceAllRepeatsFromTheStart)
{
    Core::CStringBufferd<64> text;
    text.set("Osc %i Level %i");
    EXPECT_TRUE(text.replace_all("%i", ""));
    EXPECT_STREQ(text.get(), "Osc  Level ");
    text.set("aaab");
    EXPECT_TRUE(text.replace_all("ab", "b"));
    EXPECT_STREQ(text.get(), "b");
}

TEST(CString, ReplaceAllRefusesEndlessReplacements)
{
    Core::CStringBufferd<16> text;
    text.set("abc");
    char before[16];
    std::memcpy(before, text.get(), sizeof before);
    EXPECT_FALSE(text.replace_all("", "x"));
    EXPECT_FALSE(text.replace_all("b", "bb"));
    EXPECT_TRUE(text.replace_all("b", "b"));
    EXPECT_EQ(std::memcmp(text.get(), before, sizeof before), 0);
}
