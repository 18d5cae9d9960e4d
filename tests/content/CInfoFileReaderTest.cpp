/*
 * Checks the reader that picks values for keys out of ".info" text held in memory with a given
 * length. Tables of small texts pin two ways of looking up: getString takes the first place where
 * the key is directly followed by '=', even inside a longer key or a comment, while getLineString
 * accepts it just at the start of a line. A missing key is no error: it reads as an empty string,
 * and as false from getBool.
 */
#include "source/content/CInfoFileReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LookUp {
    const char* name;
    std::string text;
    const char* key;
    const char* value;
};

TEST(CInfoFileReader, FindsTheFirstKeyWithItsEqualsSignAnywhere)
{
    // Texts with a zero byte are built with their length, 11 and 10 bytes, because a string made
    // from the bare literal would end at that byte and lose the rest of the case.
    const LookUp rows[] = {
        {"longer key first", "SpecialSamples=/sp\nSamples=/s\n", "Samples", "/sp"},
        {"comment above the key", "// Name=from the comment\r\nName=Real\r\n", "Name", "from the comment"},
        {"blank before the equals sign", "Name =X\r\n", "Name", ""},
        {"blanks and equals signs skipped, trailing blanks kept", "Name= ==X  \r\n", "Name", "X  "},
        {"a tab is part of the value", "Name=\tX\n", "Name", "\tX"},
        {"CR LF", "Name=A\r\nArtist=B\r\n", "Artist", "B"},
        {"LF", "Name=A\nArtist=B\n", "Artist", "B"},
        {"last line without an end", "Name=A\nArtist=B", "Artist", "B"},
        {"case-sensitive", "name=x\nNAME=y\n", "Name", ""},
        {"missing", "Name=A\n", "Artist", ""},
        {"empty value", "Name=\r\nArtist=B\r\n", "Name", ""},
        {"zero byte ends the value", std::string("Name=ab\0cd\n", 11), "Name", "ab"},
        {"the search ends at a zero byte", std::string("x\0Name=ab\n", 10), "Name", ""},
        {"one blank after the equals sign", "Name= Pack One\r\n", "Name", "Pack One"},
        {"two equals signs", "Name==Pack One\r\n", "Name", "Pack One"},
        {"the key's tail in a longer key", "RequiredVersion=1\nVersion=2\n", "Version", "1"},
        {"nothing after the equals sign at the end", "Artist=B\nName=", "Name", ""},
        {"quotes belong to the value", "Name=\"X\"\n", "Name", "\"X\""},
    };
    for (const LookUp& row : rows) {
        SCOPED_TRACE(row.name);
        CInfoFileReader reader(row.text.data(), static_cast<uint32_t>(row.text.size()));
        EXPECT_STREQ(reader.getString(row.key), row.value);
    }
}

TEST(CInfoFileReader, ReadsOnlyWithinTheGivenLength)
{
    const std::string text = "Name=abcdef\nUID=12";
    // Length 7 covers "Name=ab", so the value is cut to "ab"; 5 ends right after the '=' and 4
    // before it, and both give an empty value.
    const struct {
        uint32_t length;
        const char* name;
        const char* uid;
    } rows[] = {{7, "ab", ""}, {5, "", ""}, {4, "", ""}, {0, "", ""}, {static_cast<uint32_t>(text.size()), "abcdef", "12"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        CInfoFileReader reader(text.data(), row.length);
        EXPECT_STREQ(reader.getString("Name"), row.name);
        EXPECT_STREQ(reader.getLineString("UID"), row.uid);
    }
    // A null text counts as empty whatever length comes with it.
    CInfoFileReader none(nullptr, 20);
    EXPECT_STREQ(none.getString("Name"), "");
    EXPECT_FALSE(none.getBool("Name"));
}

TEST(CInfoFileReader, KeysLongerThanTheirLimitAreNeverFound)
{
    // A key of 253 characters is found and one of 254 is not. The long key is not shortened
    // either: cut to 253 it would have found "short".
    const std::string fits(253, 'k');
    const std::string over(254, 'k');
    const std::string text = fits + "=short\n" + over + "=long\n";
    CInfoFileReader reader(text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_STREQ(reader.getString(fits.c_str()), "short");
    EXPECT_STREQ(reader.getString(over.c_str()), "");
}

TEST(CInfoFileReader, BooleansAreTheValueOneExactly)
{
    // The whole value must be "1": the blank in "On= 1" is skipped before the value starts, while
    // the one in "On=1 " belongs to it and makes the result false.
    const struct {
        const char* text;
        bool value;
    } rows[] = {{"On=1\n", true},  {"On=1 \n", false}, {"On=0\n", false}, {"On=11\n", false},
                {"On= 1\r\n", true}, {"On=true\n", false}, {"Off=1\n", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string text = row.text;
        CInfoFileReader reader(text.data(), static_cast<uint32_t>(text.size()));
        EXPECT_EQ(reader.getBool("On"), row.value);
    }
}

TEST(CInfoFileReader, LineKeysMatchOnlyAtTheStartOfALine)
{
    const LookUp rows[] = {
        {"inside a description", "Description=xUID=7\nUID=12\n", "UID", "12"},
        {"at the start of the text", "UID=5\nName=x", "UID", "5"},
        {"after a CR alone", "Name=a\rUID=3", "UID", "3"},
        {"only inside another value", "Description=xUID=7\n", "UID", ""},
        {"inside a longer key", "XUID=7\r\nOtherUID=8\r\n", "UID", ""},
    };
    for (const LookUp& row : rows) {
        SCOPED_TRACE(row.name);
        CInfoFileReader reader(row.text.data(), static_cast<uint32_t>(row.text.size()));
        EXPECT_STREQ(reader.getLineString(row.key), row.value);
    }
    const std::string text = "Description=xUID=7\nUID=12\n";
    CInfoFileReader reader(text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_STREQ(reader.getString("UID"), "7") << "the plain look-up keeps the first occurrence anywhere";
}

}  // namespace
