#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "source/game/data/GameTexts.h"
#include "source/game/data/NameEntryTables.h"
#include "source/game/data/PowerUpTables.h"
#include "source/game/engine/NoteColors.h"

namespace {

TEST(GameTextsTest, TheTenSceneNamesInTheirRegistrationOrder)
{
    const std::vector<std::string> expected = {"START",         "GAME",          "SCORE",        "GAME OVER",
                                               "ENTRY NAME",    "ENTRY COUNTRY", "ENTRY RIGHTS", "CONGRATS",
                                               "INSTRUCTIONS",  "OPTIONS"};
    std::vector<std::string> names;
    for (const std::string* name : Zapfield::sceneNames)
        names.push_back(*name);
    EXPECT_EQ(names, expected);
    const std::string* named[] = {
        &Zapfield::sceneStart,     &Zapfield::sceneGame,         &Zapfield::sceneScore,
        &Zapfield::sceneGameOver,  &Zapfield::sceneEntryName,    &Zapfield::sceneEntryCountry,
        &Zapfield::sceneEntryRights, &Zapfield::sceneCongrats,   &Zapfield::sceneInstructions,
        &Zapfield::sceneOptions,
    };
    for (size_t i = 0; i < std::size(named); ++i)
        EXPECT_EQ(Zapfield::sceneNames[i], named[i]) << expected[i];
}

TEST(GameTextsTest, MenusTitleAndHint)
{
    EXPECT_EQ(std::vector<std::string>(std::begin(Zapfield::menuItems), std::end(Zapfield::menuItems)),
              (std::vector<std::string>{"HIGHSCORES", "OPTIONS", "START GAME", "CREDITS", "EXIT GAME"}));
    EXPECT_EQ(std::vector<std::string>(std::begin(Zapfield::optionItems), std::end(Zapfield::optionItems)),
              (std::vector<std::string>{"KEY LAYOUT: ", "INSTRUCTIONS", "BACK"}));
    EXPECT_EQ(Zapfield::gameTitle, "ZAPFIELD");
    EXPECT_EQ(Zapfield::pitchBendHint.size(), 127u);
    EXPECT_EQ(Zapfield::pitchBendHint.rfind("ATTENTION FL USERS: ", 0), 0u);
    EXPECT_NE(Zapfield::pitchBendHint.find(" QUORVEL WINDOW UPPER RIGHT CORNER "), std::string::npos);
    EXPECT_EQ(Zapfield::pitchBendHint.substr(Zapfield::pitchBendHint.size() - 18), "FROM +/-2 TO +/-12");
    const std::string& hint = Zapfield::pitchBendHint;
    EXPECT_TRUE(std::none_of(hint.begin(), hint.end(), [](char c) { return std::islower(c); }));
}

TEST(NameEntryTablesTest, FourRowsOfTenKeys)
{
    const char* rows[] = {"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ-+. ", "0123456789"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(Zapfield::nameKeys[10 * r + c], std::string(1, rows[r][c])) << "row " << r << " column " << c;
    EXPECT_EQ(Zapfield::nameKeys[16], "Q");
    EXPECT_EQ(Zapfield::nameKeys[20], "U");
    EXPECT_EQ(Zapfield::nameKeys[29], " ");
    std::set<std::string> letters;
    for (const std::string& key : Zapfield::nameKeys)
        if (std::isalpha(static_cast<unsigned char>(key[0])))
            letters.insert(key);
    EXPECT_EQ(letters.size(), 26u);
}

TEST(NameEntryTablesTest, EightyNineCountriesInAlphabeticalOrder)
{
    ASSERT_EQ(std::size(Zapfield::countryNames), 89u);
    const struct {
        int index;
        const char* name;
    } rows[] = {{0, "ALBANIA"},  {13, "CENTRAL AFRICAN REPUBLIC"}, {23, "EQUADOR"}, {25, "EUROPEAN UNION"},
                {58, "NORTHERN IRELAND"}, {81, "UK"}, {83, "UNITED ARAB EMIRATES"}, {85, "USA"}, {88, "VIETNAM"}};
    for (const auto& row : rows)
        EXPECT_EQ(Zapfield::countryNames[row.index], row.name) << row.index;
    EXPECT_TRUE(std::is_sorted(std::begin(Zapfield::countryNames), std::end(Zapfield::countryNames)));
    EXPECT_EQ(std::set<std::string>(std::begin(Zapfield::countryNames), std::end(Zapfield::countryNames)).size(), 89u);
    for (const std::string& name : Zapfield::countryNames)
        EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return std::islower(c); })) << name;
}

TEST(PowerUpTablesTest, NamesWithTheirWeights)
{
    const struct {
        const char* name;
        int weight;
    } rows[] = {{"EXTRA LIVE", 1}, {"SHIELD", 3},        {"SLOW DOWN", 4},   {"BOMB", 4},
                {"UNI SHOT", 5},   {"ENERGY", 2},        {"DOUBLE POINTS", 2}, {"LAZER BEAM", 6},
                {"SMART BOMB", 3}, {"MULTIPLY", 5},      {"SUPER POWER", 1}, {"COOLER", 4}};
    ASSERT_EQ(std::size(Zapfield::powerUpNames), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(Zapfield::powerUpNames[i], rows[i].name) << i;
        EXPECT_EQ(Zapfield::powerUpWeights[i], rows[i].weight) << rows[i].name;
    }
    EXPECT_EQ(std::accumulate(std::begin(Zapfield::powerUpWeights), std::end(Zapfield::powerUpWeights), 0), 40);
}

TEST(PowerUpTablesTest, BossNamesAreTheSameTextsAsTheCarriedOnes)
{
    const struct {
        const char* name;
        int weight;
    } rows[] = {{"BOMB", 4}, {"UNI SHOT", 5}, {"ENERGY", 2}, {"LAZER BEAM", 5}, {"SMART BOMB", 3}, {"MULTIPLY", 5}};
    ASSERT_EQ(std::size(Zapfield::bossPowerUpNames), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(Zapfield::bossPowerUpNames[i], rows[i].name) << i;
        EXPECT_EQ(Zapfield::bossPowerUpWeights[i], rows[i].weight) << rows[i].name;
        const auto carried = std::find(std::begin(Zapfield::powerUpNames), std::end(Zapfield::powerUpNames),
                                       Zapfield::bossPowerUpNames[i]);
        EXPECT_NE(carried, std::end(Zapfield::powerUpNames))
            << Zapfield::bossPowerUpNames[i];
    }
    EXPECT_EQ(std::accumulate(std::begin(Zapfield::bossPowerUpWeights), std::end(Zapfield::bossPowerUpWeights), 0), 24);
}

TEST(PowerUpTablesTest, CountdownTexts)
{
    EXPECT_EQ(std::vector<std::string>(std::begin(Zapfield::countdownTexts), std::end(Zapfield::countdownTexts)),
              (std::vector<std::string>{"3", "2", "1", "GO"}));
}

TEST(NoteColorsTest, EachPitchClassHasItsPaletteEntry)
{
    const int expected[12] = {1, 3, 4, 5, 13, 7, 8, 10, 55, 58, 14, 15};
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        EXPECT_EQ(core2D::noteColorIndex[pitchClass], expected[pitchClass]) << "pitch class " << pitchClass;
}

}  // namespace
