// The skin text reader: how a text and its includes become entries, and the lookups over them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SkinTestSupport.h"
#include "source/skin/CSkinReader.h"

namespace skinreadertest {

using Merra::CSkinReader;
using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs entriesOf(const CSkinReader& reader)
{
    Pairs pairs;
    for (const CSkinReader::entry_t& entry : reader.getEntries())
        pairs.emplace_back(entry.key, entry.value);
    return pairs;
}

struct ParseCase {
    const char* name;
    std::string text;
    std::map<std::string, std::string> files;  // null container when empty
    Pairs expected;
};

const std::string kNul(1, '\0');

const ParseCase kParseCases[] = {
    {"WindowsLineEndsAndBlankLines", "a=1\r\n\r\n\r\nb=2\r\n\r\n", {}, {{"a", "1"}, {"b", "2"}}},
    {"LoneCarriageReturnsAndNoLastLineEnd", "a=1\rb=2", {}, {{"a", "1"}, {"b", "2"}}},
    {"TabsAroundTheEqualsSignGo", "key\t=\tvalue\n", {}, {{"key", "value"}}},
    {"TabsGoInsideQuotesToo", "k=\"a\tb\"\n\t\t\n", {}, {{"k", "\"ab\""}}},
    {"SpacesAroundTheEqualsSignStay", "key = value\n", {}, {{"key ", " value"}}},
    {"ANoteAfterTheValueGoesWithItsBlanks", "k=v // note\nm=w   \t//x\n", {}, {{"k", "v"}, {"m", "w"}}},
    {"AQuotedAddressKeepsItsSlashes", "url=\"http://x.y/z\"\n", {}, {{"url", "\"http://x.y/z\""}}},
    {"AnUnquotedAddressLosesItsTail", "url=http://x.y\n", {}, {{"url", "http:"}}},
    {"ALineStartingWithSlashesIsEmpty", "// a=1\n//\nb=2\n", {}, {{"b", "2"}}},
    {"AQuoteInTheNoteProtectsAfterAQuotedValue", "k=\"v\" // say \"hi\"\n", {}, {{"k", "\"v\" // say \"hi\""}}},
    {"OnlyTheFirstSlashesCountSoANoteStays", "k=\"http://a\" // note\n", {}, {{"k", "\"http://a\" // note"}}},
    {"QuotesWithoutEqualsSignProtectNothing", "\"a\" // b \"c\"\n", {}, {{"\"a\"", ""}}},
    {"TheCutKeepsTheFirstCharacter", " //x\nab //y\n", {}, {{"ab", ""}}},
    {"ShortLinesGoLongerOnesWithoutEqualsStay", "x\n=\nk=\nab\n", {}, {{"k", ""}, {"ab", ""}}},
    {"FurtherEqualsSignsBelongToTheValue", "k=a=b\n", {}, {{"k", "a=b"}}},
    {"DuplicateKeysAllStayInOrder", "k=1\nk=2\n", {}, {{"k", "1"}, {"k", "2"}}},
    {"ANulEndsTheText", "a=1\nb=2" + kNul + "c=3\n", {}, {{"a", "1"}, {"b", "2"}}},
    {"IncludedEntriesComeInPlace", "a=1\n#include \"inc.txt\"\nb=2\n", {{"editor/inc.txt", "x=1\ny=2"}}, {{"a", "1"}, {"x", "1"}, {"y", "2"}, {"b", "2"}}},
    {"ACommentedIncludeIsStillFollowed", "//#include \"inc.txt\"\n", {{"editor/inc.txt", "x=1\n"}}, {{"x", "1"}}},
    {"ASpaceAfterTheClosingQuoteFindsNothing", "#include \"inc.txt\" \nb=2\n", {{"editor/inc.txt", "x=1\n"}}, {{"b", "2"}}},
    {"AMissingIncludeIsSkipped", "#include \"none.txt\"\nb=2\n", {{"editor/inc.txt", "x=1\n"}}, {{"b", "2"}}},
    {"AnIncludeWithoutContainerIsSkipped", "#include \"inc.txt\"\nb=2\n", {}, {{"b", "2"}}},
    {"ANulInsideAnIncludeEndsOnlyThatFile", "#include \"inc.txt\"\nz=3\n", {{"editor/inc.txt", "x=1\n" + kNul + "y=2\n"}}, {{"x", "1"}, {"z", "3"}}},
    {"AnEmptyIncludeAddsNothing", "#include \"inc.txt\"\nz=3\n", {{"editor/inc.txt", ""}}, {{"z", "3"}}},
};

class SkinTextParse : public testing::TestWithParam<ParseCase> {};

TEST_P(SkinTextParse, GivesTheEntries)
{
    const ParseCase& row = GetParam();
    skintest::MemorySkinContainer container(row.files);
    CSkinReader reader(row.text.data(), static_cast<int32_t>(row.text.size()), row.files.empty() ? nullptr : &container);
    EXPECT_EQ(entriesOf(reader), row.expected);
    EXPECT_EQ(container.buffersOut, 0) << "every include buffer goes back";
}

INSTANTIATE_TEST_SUITE_P(CSkinReader, SkinTextParse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(CSkinReader, AnIncludeNameIsAskedForBelowTheEditorFolderAsWritten)
{
    skintest::MemorySkinContainer container;
    const std::string text = "#include \"inc.txt\" \n#include \"sub/x.txt\"\n#include none\n";
    CSkinReader reader(text.data(), static_cast<int32_t>(text.size()), &container);
    EXPECT_EQ(container.requests, (std::vector<std::string>{"editor/inc.txt\" ", "editor/sub/x.txt", "editor/"}));
}

TEST(CSkinReader, NoTextOrNoLengthGivesNoEntries)
{
    const char text[] = "a=1\n";
    EXPECT_TRUE(CSkinReader(nullptr, 4, nullptr).getEntries().empty());
    EXPECT_TRUE(CSkinReader(text, 0, nullptr).getEntries().empty());
    EXPECT_TRUE(CSkinReader(text, -3, nullptr).getEntries().empty());
    // The length bounds the text: no terminator needed, none read past.
    const std::string unterminated = "a=1\nb=22";
    CSkinReader cut(unterminated.data(), 6, nullptr);
    EXPECT_EQ(entriesOf(cut), (Pairs{{"a", "1"}, {"b", ""}}));
}

TEST(CSkinReader, TheFiveLineSkinWithItsInclude)
{
    skintest::MemorySkinContainer container(skintest::Files{{"editor/inc.txt", skintest::fiveLineInclude()}});
    const std::string text = skintest::fiveLineSkin();
    CSkinReader reader(text.data(), static_cast<int32_t>(text.size()), &container);

    const Merra::CRect pos = reader.rectValue("a.pos");
    EXPECT_EQ(pos.left, 353);
    EXPECT_EQ(pos.top, 34);
    EXPECT_EQ(pos.right, 427);
    EXPECT_EQ(pos.bottom, 108);
    EXPECT_EQ(reader.intValue("b"), 0) << "the key is \"b \"";
    EXPECT_EQ(reader.intValue("b "), 7);
    EXPECT_EQ(reader.intValue("c"), 12) << "defined before the include, so it wins";
    EXPECT_EQ(reader.intValue("e"), 5);
    EXPECT_EQ(CSkinReader::getSubValue("link", nullptr, reader.getEntries()), "http://x.y/z");
    EXPECT_EQ(reader.stringValue("link"), "\"http://x.y/z\" // home");
    EXPECT_EQ(container.requests, std::vector<std::string>{"editor/inc.txt"});
}

TEST(CSkinReader, ADefinitionAfterAnIncludeLosesToTheIncludedOne)
{
    skintest::MemorySkinContainer container(skintest::Files{{"editor/inc.txt", "k=inner\nk.sub=inner\n"}});
    const std::string text = "#include \"inc.txt\"\nk=outer\nk.sub=outer\n";
    CSkinReader reader(text.data(), static_cast<int32_t>(text.size()), &container);
    EXPECT_EQ(reader.stringValue("k"), "inner");
    EXPECT_EQ(CSkinReader::getSubValue("k", "sub", reader.getEntries()), "inner");
}

// ---------------------------------------------------------------------------------------------
// Include files that come back to themselves or nest without end

TEST(CSkinReader, AFileThatIncludesItselfIsReadOnce)
{
    skintest::MemorySkinContainer container(skintest::Files{{"editor/inc.txt", "x=1\n#include \"inc.txt\"\ny=2\n"}});
    const std::string text = "#include \"inc.txt\"\nafter=1\n";
    CSkinReader reader(text.data(), static_cast<int32_t>(text.size()), &container);
    EXPECT_EQ(entriesOf(reader), (Pairs{{"x", "1"}, {"y", "2"}, {"after", "1"}}));
    EXPECT_EQ(container.requests, std::vector<std::string>{"editor/inc.txt"});
}

TEST(CSkinReader, ALoopThroughTwoFilesEndsWhereItComesBack)
{
    skintest::MemorySkinContainer container(skintest::Files{{"editor/a.txt", "a1=1\n#include \"b.txt\"\na2=2\n"},
                                             {"editor/b.txt", "b1=1\n#include \"a.txt\"\nb2=2\n"}});
    const std::string text = "#include \"a.txt\"\nmain=1\n#include \"b.txt\"\n";
    CSkinReader reader(text.data(), static_cast<int32_t>(text.size()), &container);
    // Once a.txt is done it is no longer being read, so the second include of b.txt reads b and
    // b's include of a again, which then stops at b.
    EXPECT_EQ(entriesOf(reader), (Pairs{{"a1", "1"}, {"b1", "1"}, {"b2", "2"}, {"a2", "2"}, {"main", "1"},
                                        {"b1", "1"}, {"a1", "1"}, {"a2", "2"}, {"b2", "2"}}));
    EXPECT_EQ(container.buffersOut, 0);
}

TEST(CSkinReader, IncludesNestSixteenDeepAndTheRestOfEachTextStillParses)
{
    skintest::MemorySkinContainer container(skintest::includeChainFiles(20));
    const std::string text = "#include \"f1.txt\"\nmain=1\n";
    CSkinReader reader(text.data(), static_cast<int32_t>(text.size()), &container);
    Pairs expected;
    for (int i = 1; i <= CSkinReader::kMaxIncludeDepth; ++i)
        expected.emplace_back("k" + std::to_string(i), std::to_string(i));
    for (int i = CSkinReader::kMaxIncludeDepth; i >= 1; --i)
        expected.emplace_back("after" + std::to_string(i), std::to_string(i));
    expected.emplace_back("main", "1");
    EXPECT_EQ(entriesOf(reader), expected);
    EXPECT_EQ(container.requests.size(), 16u);
    EXPECT_EQ(container.requests.back(), "editor/f16.txt") << "the 17th and later are never asked for";
    EXPECT_EQ(reader.stringValue("k17"), "err");
}

TEST(CSkinReader, RepeatedIncludesStopAfterABoundedNumberOfReads)
{
    // Each file includes the next twice: twelve levels would read 8190 files.
    skintest::Files files;
    for (int i = 1; i <= 12; ++i) {
        const std::string next = "#include \"t" + std::to_string(i + 1) + ".txt\"\n";
        files["editor/t" + std::to_string(i) + ".txt"] = next + next + "k" + std::to_string(i) + "=1\n";
    }
    skintest::MemorySkinContainer container(files);
    const std::string text = "#include \"t1.txt\"\n#include \"t1.txt\"\nmain=1\n";
    CSkinReader reader(text.data(), static_cast<int32_t>(text.size()), &container);
    EXPECT_EQ(container.requests.size(), static_cast<size_t>(CSkinReader::kMaxIncludeReads));
    EXPECT_EQ(container.buffersOut, 0);
    EXPECT_EQ(reader.getEntries().back().key, "main") << "the rest of the text still parses";
    EXPECT_EQ(reader.stringValue("k1"), "1") << "the files read first keep their entries";
}

// ---------------------------------------------------------------------------------------------
// Lookups over entry lists

CSkinReader::entry_list_t listOf(const Pairs& pairs)
{
    CSkinReader::entry_list_t list;
    for (const auto& [key, value] : pairs)
        list.push_back({key, value});
    return list;
}

TEST(CSkinReader, JoinsKeysAndSubKeys)
{
    struct Row {
        const char* key;
        const char* subKey;
        const char* joined;
    } rows[] = {{"a", nullptr, "a"}, {"a", "b", "a.b"}, {"a", ".b", "a.b"}, {"a", "", "a."}, {"a.b", "c.d", "a.b.c.d"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.joined);
        EXPECT_EQ(CSkinReader::joinKey(row.key, row.subKey), row.joined);
    }
}

TEST(CSkinReader, IndexOfKeyTakesTheFirstExactKey)
{
    const auto list = listOf({{"abc", "1"}, {"ab", "2"}, {"ab", "3"}, {"AB", "4"}});
    EXPECT_EQ(CSkinReader::indexOfKey(list, "ab"), 1);
    EXPECT_EQ(CSkinReader::indexOfKey(list, "AB"), 3) << "case counts";
    EXPECT_EQ(CSkinReader::indexOfKey(list, "a"), -1) << "a prefix is not the key";
    EXPECT_EQ(CSkinReader::indexOfKey(list, "abcd"), -1);
    EXPECT_EQ(CSkinReader::indexOfKey({}, ""), -1);
}

TEST(CSkinReader, FindValueIsAPrefixTestAndGetSubValueAnExactOne)
{
    const auto list = listOf({{"style.typeface", "bold"}, {"style.size", "12"}});
    EXPECT_TRUE(CSkinReader::findValue("style", "type", list));
    EXPECT_EQ(CSkinReader::getSubValue("style", "type", list), "");
    EXPECT_TRUE(CSkinReader::findValue("style", ".size", list));
    EXPECT_EQ(CSkinReader::getSubValue("style", ".size", list), "12");
    EXPECT_FALSE(CSkinReader::findValue("style", "colour", list));
    EXPECT_FALSE(CSkinReader::findValue("styles", nullptr, list));
    EXPECT_TRUE(CSkinReader::findValue("", nullptr, list)) << "an empty name matches any entry";
    EXPECT_FALSE(CSkinReader::findValue("", nullptr, {}));
}

TEST(CSkinReader, GetSubValueDropsTheQuotes)
{
    struct Row {
        const char* name;
        const char* value;
        const char* expected;
    } rows[] = {
        {"QuotedPath", "\"editor/a b.png\"", "editor/a b.png"},
        {"Unquoted", "plain text", "plain text"},
        {"QuoteInTheMiddle", "ab\"cd", "cd"},
        {"OnlyQuoteIsTheLast", "abc\"", "abc\""},
        {"TwoQuotesOnly", "\"\"", ""},
        {"TextAfterTheSecondQuoteGoes", "a\"b\"c", "b"},
        {"Empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CSkinReader::getSubValue("k", "v", listOf({{"k.v", row.value}})), row.expected);
    }
    EXPECT_EQ(CSkinReader::getSubValue("k", "w", listOf({{"k.v", "x"}})), "");
}

TEST(CSkinReader, HasKeyAnswersForGroupsAndStringValueGivesTheRawText)
{
    const std::string text = "group.one=\"quoted\";\nGroup.two=2\n";
    CSkinReader reader(text.data(), static_cast<int32_t>(text.size()), nullptr);
    EXPECT_TRUE(reader.hasKey("group", nullptr));
    EXPECT_TRUE(reader.hasKey("group", "one"));
    EXPECT_TRUE(reader.hasKey("gro", nullptr));
    EXPECT_FALSE(reader.hasKey("group", "two"));
    EXPECT_EQ(reader.stringValue("group.one"), "\"quoted\";");
    EXPECT_EQ(reader.stringValue("group"), "err");
    EXPECT_EQ(reader.stringValue("group.two"), "err") << "case counts";
}

}  // namespace skinreadertest
