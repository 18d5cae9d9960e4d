/*
 * These tests drive CConfigStore, a process-wide table of named text settings kept in an XML file,
 * against real files in a scratch folder. A registration reads the key's stored value or takes its
 * default, getValue hands out a reference that tests edit in place, and save writes the registered
 * entries back. Constructing a CQuorvel registers the full set of settings and destroying one
 * saves them. Because the table is static, staticInit empties it where a test needs the next
 * registration to read the file again, as a new process would.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CConfigStore.h"
#include "support/CutXmlTexts.h"
#include "support/ScratchConfig.h"

namespace {

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string.
std::string readSettingsFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeSettingsFile(const std::filesystem::path& path, const std::string& text)
{
    // The folders have to exist first, because ofstream creates a file but no folders. The
    // temporary stream closes at the end of its statement, so the text is on disk when this
    // returns, and any earlier content is replaced.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The element names under the file's root and their "value" attributes, in file order.
std::vector<std::pair<std::string, std::string>> fileElements(const std::filesystem::path& path,
                                                              std::string* rootName = nullptr)
{
    TiXmlDocument document;
    // The load result is not checked: a document without a root gives an empty list and an empty
    // root name, which the callers' comparisons then report.
    document.LoadFile(path.c_str());
    std::vector<std::pair<std::string, std::string>> elements;
    const TiXmlElement* root = document.RootElement();
    if (rootName)
        *rootName = root ? root->Value() : "";
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        // "(none)" keeps a missing attribute apart from an empty one, which comes back as "".
        const char* value = e->Attribute("value");
        elements.emplace_back(e->Value(), value ? value : "(none)");
    }
    return elements;
}

// A core that writes down the messages it is sent, with its own number, into a shared list.
class RecordingCore : public CQuorvel {
public:
    // The list is borrowed, so it must outlive the core. Several cores may share one list, which
    // is how the order between them becomes visible.
    RecordingCore(int32_t number, std::vector<std::string>* heard) : CQuorvel(nullptr), number_(number), heard_(heard) {}
    void notify(const char* message) override
    {
        // Other messages are left out of the list but still reach the base class below, so the
        // core behaves as usual.
        if (message == Notify::ConfigChanged)
            heard_->push_back(std::to_string(number_) + " " + message);
        CQuorvel::notify(message);
    }

private:
    int32_t number_;
    std::vector<std::string>* heard_;
};

class CConfigStoreTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test has its own ScratchConfig.
    testsupport::ScratchConfig config;
    std::filesystem::path file() const { return config.configFile(); }
};

TEST_F(CConfigStoreTest, TheFileLivesUnderTheCommonDataFolder)
{
    EXPECT_EQ(file(), config.root() / "ProgramData" / "Brennix" / "KDR Quorvel" / "config.xml");
}

TEST_F(CConfigStoreTest, WithoutAFileTheFirstSaveCreatesTheFoldersAndWritesEverySettingInByteOrder)
{
    ASSERT_FALSE(std::filesystem::exists(file().parent_path()));
    auto core = std::make_unique<CQuorvel>(nullptr);
    // With no file to read, the registered defaults are what the table holds. A key must be
    // spelled exactly as registered, since an unknown one would read as empty.
    EXPECT_EQ(CConfigStore::getValue("A_Tune"), "440.0");
    EXPECT_EQ(CConfigStore::getValue("SoundBorwser.FontSize"), "20");
    CConfigStore::save();

    // Byte order puts capitals before small letters: "DKModeMidiOff" precedes "DefaultMCA" because
    // K (0x4B) is below e (0x65), and "browser.show_rating" comes last.
    const char* const kOrder[] = {
        "A_Tune", "ActiveExpansion", "AskOnSendFXDelete", "AutoEnableSequencer", "BrowserFileSort",
        "BrowserNumExpansions", "ChordArpScrollView", "ContentLocation", "DKModeMidiOff", "DefaultMCA",
        "DefaultPreset", "FPSMode", "GlobalTranspose", "LastDrumKit", "LastMCAFile", "LastPreset", "LastSequence",
        "MasterGain", "OldStyleSoundBrowser", "PreviewDrumkitSlot", "PreviewDrumkitSlot_SelectSlot", "ShowToolTip", "SkinFile",
        "SoundBorwser.Autoplay", "SoundBorwser.Expanded", "SoundBorwser.FontSize", "browser.show_rating",
    };
    std::string root;
    const auto elements = fileElements(file(), &root);
    EXPECT_EQ(root, "Quorvel");
    // This must stop the test on a mismatch, because the loop below indexes kOrder by the number
    // of elements found.
    ASSERT_EQ(elements.size(), std::size(kOrder));
    for (size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i].first, kOrder[i]);
        EXPECT_EQ(elements[i].second, CConfigStore::getValue(kOrder[i])) << kOrder[i];
    }
    const std::string text = readSettingsFile(file());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?>", 0), 0u) << text.substr(0, 40);
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".part"));

    // What the file holds comes back in a fresh process.
    CConfigStore::getValue("A_Tune") = "442.0";
    CConfigStore::getValue("LastPreset") = "/presets/a & b <c>.qrvl";
    core.reset();  // the destructor saves
    // The table may be emptied only after the core has saved, or the edits would be lost. The
    // registrations below then find "442.0" in the file, which wins over the default "440.0".
    CConfigStore::staticInit();
    CConfigStore::registerSetting("A_Tune", "440.0", "Global Tune", 5, nullptr);
    CConfigStore::registerSetting("LastPreset", "", "", 0, nullptr);
    EXPECT_EQ(CConfigStore::getValue("A_Tune"), "442.0");
    EXPECT_EQ(CConfigStore::getValue("LastPreset"), "/presets/a & b <c>.qrvl") << "escaped and read back";
}

TEST_F(CConfigStoreTest, EachKeyReadsItsElementOrItsDefault)
{
    // A present attribute counts even when it is empty, so "" is a stored value and not a reason
    // for the default. The first Quorvel root and the first matching element in it decide.
    struct Row {
        const char* name;
        const char* file;  // null: no file
        const char* expected;
    } const rows[] = {
        {"no file", nullptr, "dflt"},
        {"value", "<?xml version=\"1.0\" ?><Quorvel><Key value=\"stored\" /></Quorvel>", "stored"},
        {"empty attribute", "<Quorvel><Key value=\"\" /></Quorvel>", ""},
        {"no attribute", "<Quorvel><Key other=\"x\" /></Quorvel>", "dflt"},
        {"no element", "<Quorvel><Other value=\"x\" /></Quorvel>", "dflt"},
        {"another root", "<Settings><Key value=\"stored\" /></Settings>", "dflt"},
        {"root not first", "<Settings /><Quorvel><Key value=\"second\" /></Quorvel>", "second"},
        {"first element wins", "<Quorvel><Key value=\"one\" /><Key value=\"two\" /></Quorvel>", "one"},
        {"read before an error", "<Quorvel><Key value=\"early\" /><Broken value=", "early"},
        {"empty file", "", "dflt"},
        {"not xml", "\x01\x02garbage", "dflt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A repeated registration changes nothing, so without this every later row would still see
        // the first row's "dflt".
        CConfigStore::staticInit();
        std::filesystem::remove(file());
        if (row.file)
            writeSettingsFile(file(), row.file);
        EXPECT_EQ(CConfigStore::load("Key", "dflt"), row.expected);
        // Registration has to arrive at the same value as the direct load above.
        CConfigStore::registerSetting("Key", "dflt", "", 0, nullptr);
        EXPECT_EQ(CConfigStore::getValue("Key"), row.expected);
    }
    // A file whose last character is cut is read up to the error as well.
    for (const testsupport::CutXmlText& cut : testsupport::cutXmlTexts("<Quorvel><Key value=\"early\" />")) {
        SCOPED_TRACE(cut.name);
        CConfigStore::staticInit();
        writeSettingsFile(file(), cut.text);
        EXPECT_EQ(CConfigStore::load("Key", "dflt"), "early");
    }
}

TEST_F(CConfigStoreTest, ASaveRewritesTheWholeFileFromTheRegisteredSettings)
{
    writeSettingsFile(file(), "<Settings><Alpha value=\"old\" /></Settings>");
    CConfigStore::registerSetting("Alpha", "a", "", 0, nullptr);
    EXPECT_EQ(CConfigStore::getValue("Alpha"), "a") << "another root gives the defaults";
    CConfigStore::save();
    std::string root;
    EXPECT_EQ(fileElements(file(), &root), (std::vector<std::pair<std::string, std::string>>{{"Alpha", "a"}}));
    EXPECT_EQ(root, "Quorvel");

    // The file changes behind the table's back. Alpha is already registered, so its "x" is
    // ignored, while Beta is read at its registration and gets "b1" instead of the default "b".
    writeSettingsFile(file(),
                      "<Quorvel><Alpha value=\"x\" /><Stranger value=\"kept?\" /><Beta value=\"b1\" /></Quorvel>");
    CConfigStore::registerSetting("Beta", "b", "", 0, nullptr);
    EXPECT_EQ(CConfigStore::getValue("Beta"), "b1");
    CConfigStore::save();
    EXPECT_EQ(fileElements(file()), (std::vector<std::pair<std::string, std::string>>{{"Alpha", "a"}, {"Beta", "b1"}}))
        << "an unregistered element is dropped; Alpha keeps the value the process holds";
}

TEST_F(CConfigStoreTest, ARepeatedRegistrationChangesNothingAndReadsNoFile)
{
    writeSettingsFile(file(), "<Quorvel><Zeta value=\"from file\" /></Quorvel>");
    CConfigStore::registerSetting("Zeta", "1", "First", 1, "a|b");
    // If the second registration read the file, the value would become "changed later". Its other
    // arguments differ as well, so any field it overwrote would show.
    writeSettingsFile(file(), "<Quorvel><Zeta value=\"changed later\" /></Quorvel>");
    CConfigStore::registerSetting("Zeta", "2", "Second", 2, nullptr);
    const ConfigEntry& zeta = CConfigStore::getSettings().at("Zeta");
    EXPECT_EQ(zeta.value, "from file");
    EXPECT_EQ(zeta.defaultValue, "1");
    EXPECT_EQ(zeta.displayName, "First");
    EXPECT_EQ(zeta.type, 1);
    EXPECT_STREQ(zeta.options, "a|b");
    EXPECT_EQ(zeta.order, 0);
}

TEST_F(CConfigStoreTest, ASecondInstanceSeesWhatTheProcessHolds)
{
    auto first = std::make_unique<CQuorvel>(nullptr);
    CConfigStore::getValue("FPSMode") = "HIGH";
    // The second core registers FPSMode again. The entry already exists, so neither "MID" from
    // this file nor the default replaces "HIGH".
    writeSettingsFile(file(), "<Quorvel><FPSMode value=\"MID\" /></Quorvel>");
    auto second = std::make_unique<CQuorvel>(nullptr);
    EXPECT_EQ(CConfigStore::getValue("FPSMode"), "HIGH");
    EXPECT_EQ(CConfigStore::getSettings().size(), 27u);
    EXPECT_EQ(CConfigStore::getCores().size(), 2u);
    second.reset();
    // The file held a single element before the reset, so 27 elements can only come from the
    // destructor's save.
    EXPECT_EQ(fileElements(file()).size(), 27u) << "a destroyed instance saves";
    first.reset();
    EXPECT_TRUE(CConfigStore::getCores().empty());
}

TEST_F(CConfigStoreTest, KeysNeverRegisteredReadEmptyPerThreadAndAreNeverSaved)
{
    CConfigStore::registerSetting("Known", "k", "", 0, nullptr);
    // No CQuorvel exists here, so this key is not registered. The write lands in a scratch text
    // that the next lookup of an unknown key empties.
    CConfigStore::getValue("OldStyleSoundBrowser") = "written";
    EXPECT_EQ(CConfigStore::getValue("OldStyleSoundBrowser"), "");
    std::string& mine = CConfigStore::getValue("Unknown");
    mine = "this thread's";
    std::string* theirs = nullptr;
    std::thread other([&] {
        theirs = &CConfigStore::getValue("Unknown");
        *theirs = "other thread's";
    });
    // The join makes the other thread's write to the pointer visible here. Afterwards only the
    // address is compared and the text behind it is not read.
    other.join();
    EXPECT_NE(theirs, &mine) << "each thread has its own scratch text";
    EXPECT_EQ(mine, "this thread's");
    CConfigStore::save();
    EXPECT_EQ(fileElements(file()), (std::vector<std::pair<std::string, std::string>>{{"Known", "k"}}));
    // Looking up an unknown key must not add an entry, or the next save would write it.
    EXPECT_EQ(CConfigStore::findEntry("Unknown"), CConfigStore::getSettings().end());
}

TEST_F(CConfigStoreTest, ASaveWithNothingRegisteredLeavesTheFileAlone)
{
    // The text after the root would not survive a rewrite from parsed elements, so comparing the
    // bytes detects any write, even one with the same settings.
    const std::string original = "<Quorvel><Mine value=\"1\" /></Quorvel>  hand-written";
    writeSettingsFile(file(), original);
    CConfigStore::save();
    CConfigStore::teardown();
    EXPECT_EQ(readSettingsFile(file()), original);
    EXPECT_EQ(CConfigStore::getSaveCount(), 0);
}

TEST_F(CConfigStoreTest, AFailedWriteKeepsTheSettingsForTheNextSave)
{
    // A file where the folder should be: nothing can be created below it.
    writeSettingsFile(config.root() / "ProgramData" / "Brennix", "in the way");
    CConfigStore::registerSetting("Kept", "v", "", 0, nullptr);
    CConfigStore::getValue("Kept") = "changed";
    CConfigStore::save();
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(CConfigStore::getValue("Kept"), "changed");
    // With the obstacle gone, the next save can create the folders and write the value still held
    // in memory.
    std::filesystem::remove(config.root() / "ProgramData" / "Brennix");
    CConfigStore::save();
    EXPECT_EQ(fileElements(file()), (std::vector<std::pair<std::string, std::string>>{{"Kept", "changed"}}));
}

TEST_F(CConfigStoreTest, ABroadcastReachesEveryInstanceOnceInRegistrationOrder)
{
    std::vector<std::string> heard;
    auto first = std::make_unique<RecordingCore>(1, &heard);
    auto second = std::make_unique<RecordingCore>(2, &heard);
    auto third = std::make_unique<RecordingCore>(3, &heard);
    // Removing and adding the second core again moves it to the end, which gives the order 1, 3,
    // 2.
    CConfigStore::removeCore(second.get());
    CConfigStore::addCore(second.get());
    CConfigStore::addCore(first.get());  // already there: no second entry
    // Drops whatever was heard while the cores were built, so the list holds this one broadcast.
    heard.clear();
    CConfigStore::broadcastConfigChanged();
    EXPECT_EQ(heard, (std::vector<std::string>{"1 Notify:ConfigChanged", "3 Notify:ConfigChanged",
                                               "2 Notify:ConfigChanged"}));
}

TEST(NormalizedToQ, FourTimesTheValueInSinglePrecisionPlusATenthInDouble)
{
    // 0.2f times 4 is about 0.80000001, and adding 0.1 gives about 0.90000001. That lies between
    // the floats 0.89999998 and 0.90000004 and rounds to the second, so the expected value is not
    // 0.9f.
    EXPECT_EQ(normalizedToQ(0.2f), 0.90000004f);
    EXPECT_EQ(normalizedToQ(0.0f), 0.1f);
    EXPECT_EQ(normalizedToQ(1.0f), 4.1f);
    EXPECT_EQ(normalizedToQ(0.5f), 2.1f);
}

}  // namespace
