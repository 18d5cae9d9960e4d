/*
 * Checks how the engine core registers, repairs and reads the process-wide settings of
 * CConfigStore. A case usually puts texts in the store first and then constructs a CQuorvel, which
 * registers its own settings and reads tuning, transpose, gain and drum mode from the result.
 * Because the first registration of a key wins, store() has to run before the constructor or a
 * content lookup. Later changes go through getValue() and take effect on a reload or a broadcast.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CORE/FileSystem.h"
#include "source/content/CExpansionManager.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CConfigStore.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

namespace {

// Every case starts from a fresh configuration in a data root of its own.
class CQuorvelSettingsTest : public ::testing::Test {
protected:
    // As a fixture member it outlives the locals of the test body, so cores built there are
    // destroyed while the scratch configuration still exists.
    testsupport::ScratchConfig config_;

    // A stored value: the first registration of a key fixes its value for the process.
    static void store(const char* key, const char* value) { CConfigStore::registerSetting(key, value, "", 0, nullptr); }
};

// Asks the platform layer for the folder, so the expected value follows the machine the test runs
// on. The result ends in a slash, which lets callers append a relative path directly.
std::string contentLocationDefault()
{
    char folder[2048] = {};
    Core::get_special_folder(folder, 3, "Brennix/KDR Quorvel/", sizeof(folder));
    return folder;
}

TEST_F(CQuorvelSettingsTest, AFreshConfigurationGetsTheTwentySevenSettings)
{
    // The table has 26 rows. The 27th setting, DefaultPreset, is checked separately because its
    // value no longer equals its registered default. Keys are looked up by exact text, so a
    // spelling here must match the registered one.
    struct Row {
        const char* key;
        const char* value;  // null: the content-location default
        const char* displayName;
        int32_t code;
        const char* options;
    } const rows[] = {
        {"A_Tune", "440.0", "Global Tune", 5, nullptr},
        {"GlobalTranspose", "0", "Global Transpose", 4, "-12|0|+12"},
        {"MasterGain", "-3dB", "Master Gain", 2, "-18dB|-12dB|-6dB|-3dB|0dB|+3dB"},
        {"PreviewDrumkitSlot", "true", "Preview Drum Sample in Sequencer", 1, nullptr},
        {"PreviewDrumkitSlot_SelectSlot", "false", "Preview Drum Sample in Drum Kit", 1, nullptr},
        {"ShowToolTip", "false", "Show Tooltip", 1, nullptr},
        {"AskOnSendFXDelete", "true", "Ask before deleting a send FX", 1, nullptr},
        {"AutoEnableSequencer", "false", "Enable Sequencer on Seq. load", 1, nullptr},
        {"ChordArpScrollView", "true", "Chord-Arpeggiator uses ScrollView", 1, nullptr},
        {"DKModeMidiOff", "true", "DK midi-note-off stops sample", 3, nullptr},
        {"ContentLocation", nullptr, "Factory Library location", 8, nullptr},
        {"FPSMode", "ECO", "FPS Mode", 9, "ECO|MID|HIGH"},
        {"LastPreset", "", "", 0, nullptr},
        {"LastDrumKit", "", "", 0, nullptr},
        {"LastSequence", "", "", 0, nullptr},
        {"ActiveExpansion", "", "", 0, nullptr},
        {"BrowserNumExpansions", "4", "", 0, nullptr},
        {"BrowserFileSort", "0", "", 0, nullptr},
        {"DefaultMCA", "", "", 0, nullptr},
        {"LastMCAFile", "", "", 0, nullptr},
        {"SkinFile", "", "", 0, nullptr},
        {"SoundBorwser.FontSize", "20", "", 0, nullptr},
        {"SoundBorwser.Expanded", "0", "", 0, nullptr},
        {"SoundBorwser.Autoplay", "true", "", 0, nullptr},
        {"browser.show_rating", "true", "", 0, nullptr},
        {"OldStyleSoundBrowser", "false", "", 0, nullptr},
    };
    auto core = std::make_unique<CQuorvel>(nullptr);
    const CConfigStore::SettingMap& settings = CConfigStore::getSettings();
    ASSERT_EQ(settings.size(), 27u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        auto found = settings.find(row.key);
        ASSERT_NE(found, settings.end());
        const ConfigEntry& entry = found->second;
        EXPECT_EQ(entry.value, row.value ? row.value : contentLocationDefault());
        EXPECT_EQ(entry.displayName, row.displayName);
        EXPECT_EQ(entry.type, row.code);
        EXPECT_STREQ(entry.options ? entry.options : "(none)", row.options ? row.options : "(none)");
    }
    // Order counts registrations from 0, so 25 makes browser.show_rating the 26th setting to be
    // registered.
    EXPECT_EQ(settings.find("A_Tune")->second.order, 0);
    EXPECT_EQ(settings.find("browser.show_rating")->second.order, 25);

    // The registered default stays empty while the value is already the factory preset: the
    // constructor replaces a preset path that leads to no file and saves the store.
    const ConfigEntry& defaultPreset = settings.find("DefaultPreset")->second;
    EXPECT_EQ(defaultPreset.displayName, "Init Preset");
    EXPECT_EQ(defaultPreset.type, 7);
    EXPECT_EQ(defaultPreset.defaultValue, "");
    EXPECT_EQ(defaultPreset.value, contentLocationDefault() + "expansions/Factory.qvxp/presets/DEFAULT.qrvl");
    EXPECT_GE(CConfigStore::getSaveCount(), 1) << "the repaired setting is saved";

    EXPECT_FLOAT_EQ(core->getTempo(), 120.0f);
    EXPECT_EQ(core->getVoiceLimit(), 64);
    EXPECT_EQ(core->getDispatcher()->getVoiceLimit(), 64);
    // The text -3dB becomes the linear factor 10^(-3/20), about 0.708.
    EXPECT_FLOAT_EQ(core->getMasterGain(), float(std::pow(10.0, -3.0 / 20.0)));
    EXPECT_TRUE(core->getDispatcher()->getDrumKitMidiOffStops());
    EXPECT_EQ(core->getPresetHolder()->masterGainText, "-3dB");
    EXPECT_STREQ(core->getPresetHolder()->presetName, "Init Preset");
    EXPECT_TRUE(CExpansionManager::getInstance().hasListener(core.get())) << "the scan ended before the constructor";
    ASSERT_EQ(CConfigStore::getCores().size(), 1u);

    // The address is kept only for the lookup after destruction and is not dereferenced. The
    // destructor must leave both lists, or a later broadcast would reach a dead core.
    CQuorvel* gone = core.get();
    core.reset();
    EXPECT_TRUE(CConfigStore::getCores().empty());
    EXPECT_FALSE(CExpansionManager::getInstance().hasListener(gone));
}

TEST_F(CQuorvelSettingsTest, TheOldBrowserStyleReadsBackAfterARestart)
{
    {
        auto core = std::make_unique<CQuorvel>(nullptr);
        EXPECT_EQ(CConfigStore::getValue("OldStyleSoundBrowser"), "false");
        // For a registered key getValue() returns a reference to the stored text, so the
        // assignment changes the setting itself.
        CConfigStore::getValue("OldStyleSoundBrowser") = "true";
        CConfigStore::save();
    }
    // Plays the part of a restart. The new constructor must then find the saved "true" and not put
    // back its own default "false".
    CConfigStore::staticInit();
    auto core = std::make_unique<CQuorvel>(nullptr);
    EXPECT_EQ(CConfigStore::getValue("OldStyleSoundBrowser"), "true");
}

TEST_F(CQuorvelSettingsTest, StoredTextsAreReadWithinTheirLimits)
{
    // Gain stops at -6 dB, a factor of about 0.501, so -18dB and -12dB give the same result, and
    // text without a number gives 1.0. Tuning is held to 300 to 600 and transpose to -12 to +12,
    // with 5.7 cut to 5. Read as hexadecimal, 0x1C0 would be 448 and within range, so the expected
    // 300 shows that this notation is not accepted.
    struct Row {
        const char* key;
        const char* text;
        double expected;
    } const rows[] = {
        {"MasterGain", "-18dB", std::pow(10.0, -6.0 / 20.0)},
        {"MasterGain", "-12dB", std::pow(10.0, -6.0 / 20.0)},
        {"MasterGain", "-6dB", std::pow(10.0, -6.0 / 20.0)},
        {"MasterGain", "+3dB", std::pow(10.0, 3.0 / 20.0)},
        {"MasterGain", "abc", 1.0},
        {"A_Tune", "1000", 600.0},
        {"A_Tune", "200", 300.0},
        {"A_Tune", "442.5", 442.5},
        {"A_Tune", "nan", 300.0},
        {"A_Tune", "0x1C0", 300.0},
        {"GlobalTranspose", "-20", -12.0},
        {"GlobalTranspose", "+12", 12.0},
        {"GlobalTranspose", "24", 12.0},
        {"GlobalTranspose", "5.7", 5.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.text);
        // Each row needs its own store: with a shared one, the first MasterGain text would stay in
        // force for the following rows.
        testsupport::ScratchConfig rowConfig;
        store(row.key, row.text);
        CQuorvel core(nullptr);
        double value = 0.0;
        // Gain belongs to the core instance, while tuning and transpose are static and shared by
        // the process.
        if (std::string(row.key) == "MasterGain")
            value = core.getMasterGain();
        else if (std::string(row.key) == "A_Tune")
            value = CQuorvel::getReferenceTuning();
        else
            value = CQuorvel::getGlobalTranspose();
        EXPECT_NEAR(value, row.expected, 1e-5);
    }
}

TEST_F(CQuorvelSettingsTest, OnlyTheExactTextTrueKeepsTheDrumNoteOffMode)
{
    // The comparison is exact: other case, a trailing space or an empty text all switch the mode
    // off, in the dispatcher and in the preset holder alike.
    for (const char* text : {"TRUE", "true ", "", "false"}) {
        testsupport::ScratchConfig rowConfig;
        store("DKModeMidiOff", text);
        CQuorvel core(nullptr);
        EXPECT_FALSE(core.getDispatcher()->getDrumKitMidiOffStops()) << "'" << text << "'";
        EXPECT_FALSE(core.getPresetHolder()->drumKitMidiOffMode);
    }
}

TEST_F(CQuorvelSettingsTest, ADefaultPresetThatExistsIsKept)
{
    const std::filesystem::path folderPath = testsupport::makeTemporaryFolder("qv-default-preset");
    const std::string folder = folderPath.string();
    const std::string preset = folder + "/mine.qrvl";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // core looks for it. One character is enough, as the path is kept because the file exists and
    // not for its content.
    std::ofstream(preset) << "x";
    store("DefaultPreset", preset.c_str());
    CQuorvel core(nullptr);
    EXPECT_EQ(CConfigStore::getValue("DefaultPreset"), preset);

    // Reloading with a path to a missing file swaps in the factory preset under content path 0,
    // the expansions folder.
    CConfigStore::getValue("DefaultPreset") = folder + "/missing.qrvl";
    CQuorvel::loadDefaultPreset();
    EXPECT_EQ(CConfigStore::getValue("DefaultPreset"),
              CQuorvel::getContentPath(0) + "/Factory.qvxp/presets/DEFAULT.qrvl");
    std::filesystem::remove_all(folderPath);
}

TEST_F(CQuorvelSettingsTest, ContentPathsFollowTheContentLocation)
{
    // Backslashes come back as forward slashes, and a separator is added where the stored location
    // has none. Indexes 0 and 12 give folders, while -1 and 13 just outside them give an empty
    // string.
    store("ContentLocation", "D:\\Sounds");
    EXPECT_EQ(CQuorvel::getContentPath(6), "D:/Sounds/settings/FX");
    EXPECT_EQ(CQuorvel::getContentPath(0), "D:/Sounds/expansions");
    EXPECT_EQ(CQuorvel::getContentPath(12), "D:/Sounds/settings/GranularEnvelope");
    EXPECT_EQ(CQuorvel::getContentPath(13), "");
    EXPECT_EQ(CQuorvel::getContentPath(-1), "");
}

TEST_F(CQuorvelSettingsTest, TheContentLookupRegistersTheLocationOnce)
{
    // No core exists here, so the lookup itself registers the key, with type 0 and its own display
    // name. The constructor registers the same key with type 8 and another name, so whichever runs
    // first decides what the store keeps. Only the registering call saves.
    const int32_t saves = CConfigStore::getSaveCount();
    CQuorvel::getContentPath(1);
    auto found = CConfigStore::getSettings().find("ContentLocation");
    ASSERT_NE(found, CConfigStore::getSettings().end());
    EXPECT_EQ(found->second.displayName, "Content Location");
    EXPECT_EQ(found->second.type, 0);
    EXPECT_EQ(found->second.value, contentLocationDefault());
    EXPECT_EQ(CConfigStore::getSaveCount(), saves + 1);
    CQuorvel::getContentPath(1);
    EXPECT_EQ(CConfigStore::getSaveCount(), saves + 1);
}

TEST_F(CQuorvelSettingsTest, ConfigChangedIsKnownByItsSharedText)
{
    CQuorvel core(nullptr);
    CConfigStore::getValue("GlobalTranspose") = "7";
    CConfigStore::getValue("A_Tune") = "450";
    // The copy has equal characters at a different address. Messages are recognised by pointer, so
    // senders must pass Notify::ConfigChanged itself.
    const std::string copy = "Notify:ConfigChanged";
    core.notify(copy.c_str());
    EXPECT_EQ(CQuorvel::getGlobalTranspose(), 0) << "a text with the same characters is another message";
    CConfigStore::broadcastConfigChanged();
    EXPECT_EQ(CQuorvel::getGlobalTranspose(), 7);
    EXPECT_FLOAT_EQ(CQuorvel::getReferenceTuning(), 450.0f);
    // Tuning and transpose are static and outlive this core, so the defaults are put back and
    // applied before the case ends.
    CConfigStore::getValue("GlobalTranspose") = "0";
    CConfigStore::getValue("A_Tune") = "440.0";
    core.notify(Notify::ConfigChanged);
}

TEST_F(CQuorvelSettingsTest, TheStoreKeepsTheFirstRegistrationAndAnEmptyScratch)
{
    CConfigStore::registerSetting("Zeta", "1", "First", 1, "a|b");
    CConfigStore::registerSetting("Zeta", "2", "Second", 2, nullptr);
    CConfigStore::registerSetting("Alpha", "x", "", 0, nullptr);
    const ConfigEntry& zeta = CConfigStore::getSettings().find("Zeta")->second;
    EXPECT_EQ(zeta.value, "1");
    EXPECT_EQ(zeta.displayName, "First");
    EXPECT_EQ(zeta.type, 1);
    EXPECT_STREQ(zeta.options, "a|b");
    EXPECT_EQ(CConfigStore::getSettings().begin()->first, "Alpha") << "keys in byte order";
    // Alpha gets order 1 because the rejected second registration of Zeta used up no number.
    EXPECT_EQ(CConfigStore::getSettings().find("Alpha")->second.order, 1);

    // An unregistered key yields a scratch text that is emptied again on the next lookup, so the
    // write is lost and no entry is added.
    CConfigStore::getValue("OldStyleSoundBrowser") = "written";
    EXPECT_EQ(CConfigStore::getValue("OldStyleSoundBrowser"), "") << "a key never registered reads as empty";
    EXPECT_EQ(CConfigStore::getSettings().size(), 2u);

    CConfigStore::teardown();
    CConfigStore::save();
    EXPECT_EQ(CConfigStore::getSaveCount(), 0) << "nothing registered: nothing saved";
}

}  // namespace
