#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "source/game/data/GameTexts.h"
#include "source/presets/CConfigStore.h"
#include "support/ScratchConfig.h"

namespace {

// The high-score texts are put back after each test.
class HighscoreSettingsTest : public ::testing::Test {
protected:
    ~HighscoreSettingsTest() override
    {
        Zapfield::highscoreHost = savedHost_;
        Zapfield::highscorePathPrefix = savedPrefix_;
    }

    static void writeConfig(const std::filesystem::path& file, const std::string& elements)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" ?>\n<Quorvel>" << elements << "</Quorvel>\n";
    }

private:
    std::string savedHost_ = Zapfield::highscoreHost;
    std::string savedPrefix_ = Zapfield::highscorePathPrefix;
};

struct HighscoreSettingsCase {
    const char* name;
    std::optional<std::string> fileElements;  // no file at all when empty
    const char* host;
    const char* prefix;
};

const HighscoreSettingsCase kHighscoreSettingsCases[] = {
    {"NoFileGivesNoServerAndTheRootFolder", std::nullopt, "", "/"},
    {"AFileWithoutTheSettings", std::string("<A_Tune value=\"441.0\" />"), "", "/"},
    {"ASetHostReadsBack", std::string("<ZapfieldHighscoreHost value=\"scores.example.test\" />"),
     "scores.example.test", "/"},
    {"AnEmptyFolderStandsForTheRoot",
     std::string("<ZapfieldHighscoreHost value=\"127.0.0.1\" /><ZapfieldHighscoreFolder value=\"\" />"), "127.0.0.1",
     "/"},
    {"AFolderIsTakenWithItsSlashesAsItStands",
     std::string("<ZapfieldHighscoreHost value=\"localhost\" /><ZapfieldHighscoreFolder value=\"/zapfield/\" />"),
     "localhost", "/zapfield/"},
};

TEST_F(HighscoreSettingsTest, ServerAndFolderComeFromTheSettingsFile)
{
    for (const HighscoreSettingsCase& row : kHighscoreSettingsCases) {
        SCOPED_TRACE(row.name);
        testsupport::ScratchConfig config;
        if (row.fileElements)
            writeConfig(config.configFile(), *row.fileElements);
        Zapfield::highscoreHost = "stale";
        Zapfield::highscorePathPrefix = "stale";
        Zapfield::loadHighscoreSettings();
        EXPECT_EQ(Zapfield::highscoreHost, row.host);
        EXPECT_EQ(Zapfield::highscorePathPrefix, row.prefix);
        const char* server = Zapfield::highscoreServerOrNull();
        if (*row.host)
            EXPECT_STREQ(server, row.host);
        else
            EXPECT_EQ(server, nullptr);
    }
}

TEST_F(HighscoreSettingsTest, BothSettingsAreRegisteredOffThePageWithEmptyDefaultsAndSaved)
{
    testsupport::ScratchConfig config;
    Zapfield::loadHighscoreSettings();
    for (const char* key : {Zapfield::kHighscoreHostSetting, Zapfield::kHighscoreFolderSetting}) {
        SCOPED_TRACE(key);
        const auto entry = CConfigStore::findEntry(key);
        ASSERT_NE(entry, CConfigStore::getSettings().end());
        EXPECT_EQ(entry->second.type, 0);
        EXPECT_EQ(entry->second.defaultValue, "");
    }
    EXPECT_STREQ(Zapfield::kHighscoreHostSetting, "ZapfieldHighscoreHost");
    EXPECT_STREQ(Zapfield::kHighscoreFolderSetting, "ZapfieldHighscoreFolder");

    // Saved, the file shows both keys for a user to fill in.
    CConfigStore::save();
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(config.configFile().c_str()));
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    for (const char* key : {"ZapfieldHighscoreHost", "ZapfieldHighscoreFolder"}) {
        const TiXmlElement* element = root->FirstChildElement(key);
        ASSERT_NE(element, nullptr) << key;
        EXPECT_STREQ(element->Attribute("value"), "") << key;
    }
}

TEST_F(HighscoreSettingsTest, AValueChangedInTheStoreIsTakenByTheNextLoad)
{
    testsupport::ScratchConfig config;
    Zapfield::loadHighscoreSettings();
    CConfigStore::getValue(Zapfield::kHighscoreHostSetting) = "127.0.0.1";
    CConfigStore::getValue(Zapfield::kHighscoreFolderSetting) = "/scores/";
    Zapfield::loadHighscoreSettings();
    EXPECT_EQ(Zapfield::highscoreHost, "127.0.0.1");
    EXPECT_EQ(Zapfield::highscorePathPrefix, "/scores/");
}

}  // namespace
