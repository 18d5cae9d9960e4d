/*
 * Pins down how Core::CStringOps answers questions about a text, takes substrings, splits and
 * edits, mainly at the edges such as empty, null and over-long arguments. An object made from a
 * std::string variable works on that variable, while one made from a character array holds its own
 * copy.
 */
#include "CORE/CStringOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Strings = std::vector<std::string>;

TEST(CStringOps, Questions)
{
    Core::CStringOps ops("skin/editor.txt");
    EXPECT_TRUE(ops.starts_with("skin/"));
    EXPECT_TRUE(ops.starts_with(""));
    EXPECT_FALSE(ops.starts_with(nullptr));
    EXPECT_FALSE(ops.starts_with("skin/editor.txt.bak"));
    EXPECT_TRUE(ops.ends_with_char('t'));
    EXPECT_FALSE(ops.ends_with_char('/'));
    EXPECT_TRUE(ops.contains("editor"));
    EXPECT_TRUE(ops.contains(""));
    EXPECT_FALSE(ops.contains("skin/editor.txt+"));
    EXPECT_TRUE(ops.contains_char('/'));
    EXPECT_FALSE(ops.contains_char('\\'));

    Core::CStringOps empty("");
    EXPECT_TRUE(empty.contains(""));
    // The terminating zero does not count as a last character.
    EXPECT_FALSE(empty.ends_with_char(0));
    EXPECT_FALSE(empty.has_non_space());
    // Only the blank counts as space here; a tab does not.
    EXPECT_TRUE(Core::CStringOps("\t\t").has_non_space());
    EXPECT_FALSE(Core::CStringOps("   ").has_non_space());
}

TEST(CStringOps, SubstringsKeepOrDropTheSearchedText)
{
    Core::CStringOps ops("a/b/c");
    // The text search keeps the match in its result, while the character search below starts
    // behind it.
    EXPECT_EQ(ops.substring_after("/"), "/b/c");
    EXPECT_EQ(ops.substring_after("x"), "");
    EXPECT_EQ(ops.substring_after_char('/'), "b/c");
    EXPECT_EQ(ops.substring_after_char('x'), "");
    EXPECT_EQ(Core::CStringOps("key=a=b").substring_after("="), "=a=b");
}

TEST(CStringOps, Split)
{
    // Of the two empty pieces at the end only one is kept.
    EXPECT_EQ(Core::CStringOps("x|y||").split("|"), (Strings{"x", "y", ""}));
    EXPECT_EQ(Core::CStringOps("x|y").split(""), (Strings{"x|y"}));
    EXPECT_EQ(Core::CStringOps("").split("|"), (Strings{""}));
    EXPECT_EQ(Core::CStringOps("a\nb\n").split_by_char('\n'), (Strings{"a", "b"}));
    // Each character of the delimiter text separates on its own, so the comma and the blank
    // enclose an empty piece.
    EXPECT_EQ(Core::CStringOps("1, 2").split(", "), (Strings{"1", "", "2"}));
}

TEST(CStringOps, EditsChangeTheCallersString)
{
    std::string text = "Gain 12 dB";
    Core::CStringOps ops(text);
    ops.make_upper();
    EXPECT_EQ(text, "GAIN 12 DB");
    ops.make_lower();
    EXPECT_EQ(text, "gain 12 db");
    ops.remove_chars("gain ");
    EXPECT_EQ(text, "12db");
    EXPECT_EQ(ops.to_int(), 12);
    // Assigned behind the object's back: ops must read the variable afresh.
    text = "x5";
    EXPECT_EQ(ops.to_int(), 0);

    // A copied text leaves its source alone.
    const char source[] = "abc";
    Core::CStringOps copy(source);
    copy.make_upper();
    EXPECT_EQ(copy.text(), "ABC");
    EXPECT_STREQ(source, "abc");
}
