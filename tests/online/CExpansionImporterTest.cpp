#include "source/online/CExpansionImporter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "ImportTestSupport.h"
#include "content/ContentFixtures.h"

namespace {

using importtest::CallRecord;
using importtest::filesUnder;
using importtest::PackageEntry;
using importtest::writePackage;

constexpr const char* kUntouched = "untouched";
constexpr const char* kCannotWrite =
    "Error: cannot write the file.\nPlease make sure that the destination folder is writable\nand has enough free space";

std::string textOfFile(const contenttest::ContentFolder& folder, const std::string& relative)
{
    const contenttest::Bytes bytes = folder.read(relative);
    return std::string(bytes.begin(), bytes.end());
}

// A content location a few folders down the scratch folder, so that a name climbing out of it
// still lands where the test looks.
class ExpansionImporterTest : public ::testing::Test {
protected:
    std::string content() const { return folder.path("d1/d2/content"); }
    std::string at(const std::string& relative) const { return folder.path("d1/d2/content/" + relative); }
    bool exists(const std::string& relative) const { return std::filesystem::exists(at(relative)); }

    bool import(const std::string& file, CallRecord& record, bool removeSource, const std::atomic<int>* runFlag = nullptr)
    {
        CExpansionImporter importer(content());
        return importer.ImportContent(file.c_str(), record.progressCallback(), record.doneCallback(),
                                      record.targetCallback(), runFlag, errorText, removeSource);
    }

    contenttest::ContentFolder folder;
    std::string errorText = kUntouched;
};

TEST_F(ExpansionImporterTest, PlainPackageBecomesAnExpansionFolderAndSettingsFiles)
{
    const std::string package = folder.path("dl/pack.quorvelcontent");
    writePackage(package, {{".info", "Name=My Pack\r\nUID=5\r\n"},
                           {"Presets/Bass.qrvl", "bass preset"},
                           {".settingsimport/FX/clean.fxPreset", "clean fx"}});
    CallRecord record;
    ASSERT_TRUE(import(package, record, true));

    EXPECT_EQ(textOfFile(folder, "d1/d2/content/expansions/My Pack.qvxp/.info"), "Name=My Pack\r\nUID=5\r\n");
    EXPECT_EQ(textOfFile(folder, "d1/d2/content/expansions/My Pack.qvxp/Presets/Bass.qrvl"), "bass preset");
    EXPECT_EQ(textOfFile(folder, "d1/d2/content/settings/FX/clean.fxPreset"), "clean fx");
    EXPECT_EQ(filesUnder(at("expansions")),
              (std::vector<std::string>{"My Pack.qvxp/.info", "My Pack.qvxp/Presets/Bass.qrvl"}));
    EXPECT_EQ(record.progress, (std::vector<float>{1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
    EXPECT_EQ(record.done, 1);
    EXPECT_EQ(record.events.back(), "done");
    EXPECT_EQ(errorText, kUntouched);
    // A consumed download is gone.
    EXPECT_FALSE(std::filesystem::exists(package));
}

TEST_F(ExpansionImporterTest, FolderNameComesFromTheFirstNameValue)
{
    struct Case {
        const char* label;
        std::vector<PackageEntry> entries;
        const char* folderName;
    };
    const Case cases[] = {
        {"forbidden characters dropped", {{".info", "Name=Mega: Pads 2.0\r\n"}, {"a.txt", "a"}}, "Mega Pads 20.qvxp"},
        {"inside a longer key", {{".info", "UserName=Anna\nName=Keys\n"}, {"a.txt", "a"}}, "Anna.qvxp"},
        {"no name key", {{".info", "Artist=Me\r\n"}, {"a.txt", "a"}}, "some.qvxp"},
        {"no info entry", {{"a.txt", "a"}}, "some.qvxp"},
        {"name at the very end", {{"a.txt", "a"}, {".info", "UID=1\nName=Tail"}}, "Tail.qvxp"},
        // A bare ".qvxp" would be a hidden folder that no scan lists.
        {"nothing left of the name", {{".info", "Name=::/\r\n"}, {"a.txt", "a"}}, "some.qvxp"},
        {"empty name", {{".info", "Name=\r\n"}, {"a.txt", "a"}}, "some.qvxp"},
    };
    int number = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        const std::string package = folder.path("dl/p" + std::to_string(number++) + ".quorvelcontent");
        writePackage(package, row.entries);
        CallRecord record;
        EXPECT_TRUE(import(package, record, false));
        EXPECT_TRUE(exists(std::string("expansions/") + row.folderName + "/a.txt"));
        EXPECT_FALSE(exists("expansions/.qvxp"));
        EXPECT_EQ(record.done, 1);
        std::filesystem::remove_all(at("expansions"));
    }
}

TEST_F(ExpansionImporterTest, PackageWithoutEntriesMakesAnEmptyExpansionFolder)
{
    const std::string package = folder.path("dl/empty.quorvelcontent");
    writePackage(package, {});
    CallRecord record;
    EXPECT_TRUE(import(package, record, false));
    EXPECT_TRUE(std::filesystem::is_directory(at("expansions/some.qvxp")));
    EXPECT_TRUE(filesUnder(at("expansions")).empty());
    EXPECT_TRUE(record.progress.empty());
    EXPECT_EQ(record.done, 1);
}

TEST_F(ExpansionImporterTest, IncompletePackageIsRefusedBeforeAnythingIsWritten)
{
    const std::string whole = folder.path("dl/whole.quorvelcontent");
    writePackage(whole, {{".info", "Name=Cut\n"}, {"Presets/Bass.qrvl", std::string(3000, 'b')}});
    contenttest::Bytes bytes = folder.read("dl/whole.quorvelcontent");
    bytes.resize(bytes.size() - 100);
    const std::string cut = folder.write("dl/cut.quorvelcontent", bytes);
    const std::string foreign = folder.writeText("dl/foreign.quorvelcontent", "PK\x03\x04 not a container");

    for (const std::string& package : {cut, foreign}) {
        SCOPED_TRACE(package);
        CallRecord record;
        errorText = kUntouched;
        EXPECT_FALSE(import(package, record, true));
        EXPECT_EQ(errorText, "File seems to be corrupted or incomplete.\nPlease download it again");
        EXPECT_TRUE(record.events.empty());
        EXPECT_FALSE(exists(""));
        EXPECT_TRUE(std::filesystem::exists(package));
    }
}

TEST_F(ExpansionImporterTest, EntriesFollowTheLetterCaseOfFoldersOnDisk)
{
    folder.writeText("d1/d2/content/expansions/Lead Pack.qvxp/presets/Old.qrvl", "old");
    const std::string package = folder.path("dl/lead.quorvelcontent");
    writePackage(package, {{".info", "Name=Lead Pack\n"}, {"Presets/Lead.qrvl", "lead"}, {"Presets/Sub/Deep.qrvl", "deep"}});
    CallRecord record;
    ASSERT_TRUE(import(package, record, false)) << errorText;
    // Nothing went into a second "Presets" folder; the old installation's file stays.
    EXPECT_EQ(filesUnder(at("expansions/Lead Pack.qvxp")),
              (std::vector<std::string>{".info", "presets/Lead.qrvl", "presets/Old.qrvl", "presets/Sub/Deep.qrvl"}));
}

TEST_F(ExpansionImporterTest, ClearedRunFlagAbortsAfterTheCurrentEntry)
{
    const std::string package = folder.path("dl/five.quorvelcontent");
    writePackage(package, {{".info", "Name=Five\n"}, {"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}});
    std::atomic<int> running{1};
    CallRecord record;
    CExpansionImporter importer(content());
    const bool imported = importer.ImportContent(
        package.c_str(),
        [&](float fraction) {
            record.progress.push_back(fraction);
            if (record.progress.size() == 3)
                running = 0;
        },
        record.doneCallback(), {}, &running, errorText, true);
    EXPECT_FALSE(imported);
    EXPECT_EQ(errorText, "Import aborted");
    EXPECT_EQ(filesUnder(at("expansions/Five.qvxp")), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(record.progress.size(), 3u);
    EXPECT_EQ(record.done, 0);
    EXPECT_TRUE(std::filesystem::exists(package));
}

TEST_F(ExpansionImporterTest, FailedExtractionInvalidatesThatExpansionOnly)
{
    folder.writeText("d1/d2/content/.info", "the content location's own");
    std::filesystem::create_directories(at("expansions/Broken.qvxp/blocked.qrvl"));
    const std::string package = folder.path("dl/broken.quorvelcontent");
    writePackage(package, {{".info", "Name=Broken\n"}, {"a.txt", "a"}, {"blocked.qrvl", "x"}, {"z.txt", "z"}});
    CallRecord record;
    EXPECT_FALSE(import(package, record, true));
    EXPECT_EQ(errorText, kCannotWrite);
    EXPECT_EQ(filesUnder(at("expansions/Broken.qvxp")), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(textOfFile(folder, "d1/d2/content/.info"), "the content location's own");
    EXPECT_EQ(record.progress.size(), 2u);
    EXPECT_EQ(record.done, 0);
    EXPECT_TRUE(std::filesystem::exists(package));
}

TEST_F(ExpansionImporterTest, NamesThatLeaveTheirFolderAreDamagedData)
{
    // ".settingsimport//etc/x" too: a file's name may hold "//", and "/etc/x" leaves the folder.
    std::vector<std::string> cases;
    for (const char* name : {"../x", "/etc/x", "C:x", "a\\..\\b", "a/../../x", "../../../x"}) {
        cases.push_back(name);
        cases.push_back(std::string(".settingsimport/") + name);
    }
    int number = 0;
    for (const std::string& entry : cases) {
        SCOPED_TRACE(entry);
        std::filesystem::remove_all(folder.path("d1"));
        const std::string package = folder.path("dl/bad" + std::to_string(number++) + ".quorvelcontent");
        writePackage(package, {{".info", "Name=Bad\n"}, {"ok.txt", "ok"}, {entry, "evil"}, {"after.txt", "after"}});
        CallRecord record;
        errorText = kUntouched;
        EXPECT_FALSE(import(package, record, false));
        std::vector<std::string> expected{"d1/d2/content/expansions/Bad.qvxp/ok.txt", "dl/bad" + std::to_string(number - 1) + ".quorvelcontent"};
        EXPECT_EQ(errorText, "Error: cannot extract file from container. Data corrupted!");
        // The expansion no longer counts as installed.
        EXPECT_EQ(record.done, 0);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesUnder(folder.path("")), expected);
        std::filesystem::remove(package);
    }
}

class EncodedImportTest : public ExpansionImporterTest {
protected:
    const std::vector<PackageEntry> entries{{".info", "Name=Pads\n"},
                                            {".SettingsImport/FX/warm.fxPreset", "warm fx"},
                                            {"Presets/Pad.qrvl", std::string(2000, 'p')}};
};

TEST_F(EncodedImportTest, PackageInTheExpansionsFolderIsMovedToItsInstalledName)
{
    const std::string package = at("expansions/Pads.quorvelcontent");
    writePackage(package, entries, true);
    const contenttest::Bytes original = testsupport::readFileBytes(package);
    CallRecord record;
    ASSERT_TRUE(import(package, record, true));

    const std::string installed = content() + "/expansions/Pads.qvxp";
    EXPECT_EQ(record.events,
              (std::vector<std::string>{"progress", "target:" + installed, "progress", "done"}));
    EXPECT_EQ(record.progress.back(), 1.0f);
    EXPECT_EQ(testsupport::readFileBytes(installed), original);
    EXPECT_FALSE(std::filesystem::exists(package));
    EXPECT_EQ(textOfFile(folder, "d1/d2/content/settings/FX/warm.fxPreset"), "warm fx");
    EXPECT_EQ(errorText, kUntouched);
}

TEST_F(EncodedImportTest, ConsumedPackageFromElsewhereIsNotInstalled)
{
    const std::string package = folder.path("dl/Pads.quorvelcontent");
    writePackage(package, entries, true);
    CallRecord record;
    EXPECT_FALSE(import(package, record, true));
    EXPECT_EQ(textOfFile(folder, "d1/d2/content/settings/FX/warm.fxPreset"), "warm fx");
    EXPECT_FALSE(exists("expansions/Pads.qvxp"));
    EXPECT_TRUE(std::filesystem::exists(package));
    EXPECT_EQ(record.done, 1);
    EXPECT_EQ(record.events.back(), "done");
}

TEST_F(EncodedImportTest, KeptPackageIsCopiedWithProgress)
{
    const std::string package = folder.path("dl/Pads.quorvelcontent");
    writePackage(package, entries, true);
    const contenttest::Bytes original = testsupport::readFileBytes(package);
    CallRecord record;
    ASSERT_TRUE(import(package, record, false));
    EXPECT_EQ(testsupport::readFileBytes(at("expansions/Pads.qvxp")), original);
    EXPECT_TRUE(std::filesystem::exists(package));
    // The settings step, then a call per 512-byte block of the copy.
    ASSERT_GE(record.progress.size(), 1 + original.size() / 512);
    EXPECT_TRUE(std::is_sorted(record.progress.begin() + 1, record.progress.end()));
    EXPECT_EQ(record.progress.back(), 1.0f);
    EXPECT_EQ(record.done, 1);
}

TEST_F(EncodedImportTest, ClearedRunFlagStopsTheCopyButStillEndsTheImport)
{
    const std::string package = folder.path("dl/Pads.quorvelcontent");
    writePackage(package, entries, true);
    const std::atomic<int> stopped{0};
    CallRecord record;
    EXPECT_FALSE(import(package, record, false, &stopped));
    EXPECT_EQ(errorText, "Import aborted");
    EXPECT_FALSE(exists("expansions/Pads.qvxp"));
    EXPECT_EQ(record.done, 1);
}

TEST_F(EncodedImportTest, PackageAlreadyAtItsInstalledPathStays)
{
    for (const bool removeSource : {true, false}) {
        SCOPED_TRACE(removeSource);
        const std::string package = at("expansions/Pads.qvxp");
        writePackage(package, entries, true);
        const contenttest::Bytes original = testsupport::readFileBytes(package);
        CallRecord record;
        EXPECT_TRUE(import(package, record, removeSource));
        EXPECT_EQ(testsupport::readFileBytes(package), original);
        EXPECT_EQ(record.events, (std::vector<std::string>{"progress", "target:" + package, "progress", "done"}));
        EXPECT_EQ(record.progress.back(), 1.0f);
    }
}

TEST_F(EncodedImportTest, FailedMoveIsReported)
{
    std::filesystem::create_directories(at("expansions/Pads.qvxp/taken"));
    const std::string package = at("expansions/Pads.quorvelcontent");
    writePackage(package, entries, true);
    CallRecord record;
    EXPECT_FALSE(import(package, record, true));
    EXPECT_TRUE(std::filesystem::exists(package));
    EXPECT_EQ(record.done, 1);
    // Only the settings step's progress.
    EXPECT_EQ(record.progress.size(), 1u);
}

TEST_F(EncodedImportTest, SettingsNamesThatLeaveTheFolderAreRefusedAndTheImportGoesOn)
{
    const std::string package = folder.path("dl/Pads.quorvelcontent");
    writePackage(package, {{".settingsimport/../../x", "evil"}, {".info", "Name=Pads\n"}}, true);
    CallRecord record;
    EXPECT_TRUE(import(package, record, false));
    EXPECT_EQ(errorText, "Error: cannot extract file from container. Data corrupted!");
    EXPECT_EQ(filesUnder(folder.path("")),
              (std::vector<std::string>{"d1/d2/content/expansions/Pads.qvxp", "dl/Pads.quorvelcontent"}));
    EXPECT_EQ(record.done, 1);
}

TEST(ExpansionImporter, MatchExistingFolderCaseTakesTheFirstMatchOfTheFirstFolder)
{
    CExpansionImporter importer("/content");
    const std::vector<std::string> existing{"/.", "/..", "notes.txt", "/PRESETS", "/presets"};
    EXPECT_EQ(importer.MatchExistingFolderCase("presets/a/b.qrvl", existing), "PRESETS/a/b.qrvl");
    EXPECT_EQ(importer.MatchExistingFolderCase("Notes.TXT", existing), "Notes.TXT");
    EXPECT_EQ(importer.MatchExistingFolderCase("NOTES.txt/x", existing), "notes.txt/x");
    EXPECT_EQ(importer.MatchExistingFolderCase("Samples/x.wav", existing), "Samples/x.wav");
}

}  // namespace
