#include "source/game/highscore/HighscoreCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "source/game/highscore/HighscoreKey.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::HighscoreCodec;
using Zapfield::HighscoreEntry;

// One entry object of the reply: keys of 4, 7, 5 and 9 characters.
std::string scoreEntry(const std::string& name, const std::string& country, const std::string& score,
                       const std::string& extra)
{
    return "{\"name\":\"" + name + "\",\"country\":\"" + country + "\",\"score\":\"" + score + "\",\"extra_val\":\"" +
           extra + "\"}";
}

std::string scoreList(const std::string& key, const std::vector<std::string>& entries)
{
    std::string list = "\"" + key + "\":[";
    for (size_t i = 0; i < entries.size(); ++i)
        list += (i ? "," : "") + entries[i];
    return list + "]";
}

const std::string kBob = scoreEntry("BOB", "USA", "1200", "7");
const std::string kEve = scoreEntry("EVE", "FRANCE", "900", "3");
const std::string kTwoLists = "{" + scoreList("alltime", {kBob}) + "," + scoreList("weekly", {kEve}) + "}";

// On an exact-size heap copy, so that a read past the body is caught.
std::vector<HighscoreEntry> parseExact(const std::string& body, int length = -2)
{
    const size_t size = length == -2 ? body.size() : size_t(std::max(length, 0));
    std::unique_ptr<char[]> copy(new char[size ? size : 1]);
    std::memcpy(copy.get(), body.data(), std::min(size, body.size()));
    return HighscoreCodec().parseScores(copy.get(), length == -2 ? int(body.size()) : length);
}

std::string describe(const std::vector<HighscoreEntry>& entries)
{
    std::string text;
    for (const HighscoreEntry& e : entries)
        text += e.name + "/" + e.country + "/" + e.list + "/" + std::to_string(e.score) + "/" +
                std::to_string(e.extraValue) + ";";
    return text;
}

TEST(HighscoreCodecTest, ReadsBothListsOfAWellFormedBody)
{
    EXPECT_EQ(describe(parseExact(kTwoLists)), "BOB/USA/alltime/1200/7;EVE/FRANCE/weekly/900/3;");
    const std::vector<std::string> many = {kBob, scoreEntry("AMY", "GERMANY", "1100", "12"),
                                           scoreEntry("TOM", "JAPAN", "5", "0")};
    const std::string body = "{" + scoreList("alltime", many) + "," + scoreList("weekly", many) + "}";
    EXPECT_EQ(parseExact(body).size(), 6u);
    EXPECT_EQ(parseExact(body)[4].name, "AMY");
    EXPECT_EQ(parseExact(body)[4].list, "weekly");
}

TEST(HighscoreCodecTest, EveryListAfterTheFirstIsWeekly)
{
    const std::string body = "{" + scoreList("alltime", {kBob}) + "," + scoreList("weekly", {kEve}) + "," +
                             scoreList("season", {scoreEntry("ZED", "CHINA", "50", "1")}) + "}";
    EXPECT_EQ(describe(parseExact(body)), "BOB/USA/alltime/1200/7;EVE/FRANCE/weekly/900/3;ZED/CHINA/weekly/50/1;");
}

TEST(HighscoreCodecTest, ShortOrMissingBodiesGiveNothing)
{
    EXPECT_TRUE(HighscoreCodec().parseScores(nullptr, 0).empty());
    EXPECT_TRUE(HighscoreCodec().parseScores(nullptr, 500).empty());
    EXPECT_TRUE(HighscoreCodec().parseScores(kTwoLists.data(), -1).empty());
    EXPECT_TRUE(parseExact(kTwoLists, 14).empty());
    // Fifteen bytes are looked at: the first entry opens at 14 and ends at once.
    EXPECT_TRUE(parseExact(kTwoLists, 15).empty());
    EXPECT_TRUE(parseExact(std::string(100, 'x')).empty());
}

TEST(HighscoreCodecTest, ABodyCutShortDropsTheEntryItEndsIn)
{
    struct Row {
        const char* name;
        std::string cutAfter;
        const char* expected;
    };
    const std::string start = "{\"alltime\":[";
    const Row rows[] = {
        {"before the country", start + "{\"name\":\"BOB\",\"country\":\"", ""},
        {"in the country, so without a score", start + "{\"name\":\"BOB\",\"country\":\"US", ""},
        {"before the score", start + "{\"name\":\"BOB\",\"country\":\"USA\",\"score\":\"", ""},
        {"in the score", start + "{\"name\":\"BOB\",\"country\":\"USA\",\"score\":\"12", "BOB/USA/alltime/12/0;"},
        {"after the first entry", "{" + scoreList("alltime", {kBob}) + ",\"week", "BOB/USA/alltime/1200/7;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(describe(parseExact(row.cutAfter)), row.expected);
    }
}

TEST(HighscoreCodecTest, AnEmptyFirstListGoesOnWithTheSecondAndAnEmptyLaterListEnds)
{
    EXPECT_EQ(describe(parseExact("{" + scoreList("alltime", {}) + "," + scoreList("weekly", {kEve}) + "}")),
              "EVE/FRANCE/weekly/900/3;");
    EXPECT_EQ(describe(parseExact("{" + scoreList("alltime", {kBob}) + "," + scoreList("weekly", {}) + "}")),
              "BOB/USA/alltime/1200/7;");
    EXPECT_TRUE(parseExact("{" + scoreList("alltime", {}) + "," + scoreList("weekly", {}) + "}").empty());
    // An entry is read only where one opens.
    EXPECT_TRUE(parseExact("{\"alltime\":[[\"name\":\"BOB\",\"country\":\"USA\",\"score\":\"1200\"]]}").empty());
}

TEST(HighscoreCodecTest, ScoresReadInSixtyFourBitsAndOnlyPositiveOnesCount)
{
    struct Row {
        const char* score;
        int64_t value;  // 0: dropped
    };
    const Row rows[] = {{"3000000000", 3000000000LL},         {"99999999999999999999999", INT64_MAX},
                        {"0", 0},                             {"-5", 0},
                        {"12abc", 12},                        {"abc", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.score);
        const std::string body = "{" + scoreList("alltime", {scoreEntry("BOB", "USA", row.score, "4")}) + "}";
        const std::vector<HighscoreEntry> entries = parseExact(body);
        if (row.value == 0) {
            EXPECT_TRUE(entries.empty());
        } else {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].score, row.value);
        }
    }
}

// The server's side: the inverse mapping.
std::string decodeSubmission(const std::string& coded)
{
    std::string plain;
    for (size_t i = 0; i < coded.size(); ++i) {
        const char* found = std::strchr(Zapfield::highscoreSubstitution, coded[i]);
        EXPECT_NE(found, nullptr);
        const int m = found ? int(found - Zapfield::highscoreSubstitution) : 0;
        const int k = (m - Zapfield::highscoreShifts[i % 9] % 41 + 41) % 41;
        plain += Zapfield::highscorePlainAlphabet[k];
    }
    return plain;
}

TEST(HighscoreCodecTest, TheKeyIsFortyOneDistinctUnreservedCharacters)
{
    const std::string alphabet = Zapfield::highscoreSubstitution;
    ASSERT_EQ(alphabet.size(), 41u);
    EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), 41u);
    for (char c : alphabet)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~", c)) << c;
    EXPECT_EQ(std::string(Zapfield::highscorePlainAlphabet).size(), 41u);
}

TEST(HighscoreCodecTest, ASubmissionCarriesFiveNumbersAndTheirCheckAndDecodesBack)
{
    gametest::ScriptedGameRand rand({0, 999, 32767, 1234, 5});
    const std::string text = "BOB_____________ _1200_UNITED KINGDOM";
    const std::string coded = Zapfield::ScoreCoder::encode(text);
    const int numbers[5] = {1000, 1999, 1767, 1234, 1005};
    const std::string check = std::to_string(Zapfield::highscoreCheckNumber(numbers));
    EXPECT_EQ(coded.size(), text.size() + 21 + check.size());
    for (char c : coded)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~", c)) << c;
    EXPECT_EQ(decodeSubmission(coded), text + "_10001999176712341005" + check);
}

TEST(HighscoreCodecTest, ShiftsRepeatEveryNineCharactersAndUnknownCharactersCodeAsA)
{
    gametest::ScriptedGameRand rand;
    const std::string coded = HighscoreCodec().encodeSubmission(std::string(27, 'A'));
    for (size_t i = 0; i + 9 < 27; ++i)
        EXPECT_EQ(coded[i], coded[i + 9]) << i;
    EXPECT_NE(coded.substr(0, 9), std::string(9, coded[0])) << "nine different shifts";

    gametest::setGameRand({1, 2, 3, 4, 5});
    const std::string lower = HighscoreCodec().encodeSubmission("bob*");
    gametest::setGameRand({1, 2, 3, 4, 5});
    EXPECT_EQ(lower, HighscoreCodec().encodeSubmission("AAAA"));
}

TEST(HighscoreCodecTest, TheRequestPathsFollowThePrefix)
{
    gametest::HighscoreTextsScope texts("scores.example", "/");
    EXPECT_EQ(Zapfield::highscoreGetScorePath(), "///getScore.php");
    EXPECT_EQ(Zapfield::highscoreCheckScorePath(12345), "///checkScore.php?data=12345");
    EXPECT_EQ(Zapfield::highscoreSaveScorePath("CODE"), "//saveScore.php?data=CODE");
    Zapfield::highscorePathPrefix = "/zf/";
    EXPECT_EQ(Zapfield::highscoreGetScorePath(), "//zf//getScore.php");
    EXPECT_EQ(Zapfield::highscoreSaveScorePath("X"), "//zf/saveScore.php?data=X");
}

}  // namespace
