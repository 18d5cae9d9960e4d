/*
 * Imports packages into a content location and checks the files left there, the result and the
 * message. A plain package is unpacked to a folder below expansions, a masked one is copied there
 * as a single file, and entries under .settingsimport go to settings in both cases. When a plain
 * import fails part way, the entries already written stay but the expansion's .info is removed.
 * importFile works from a path and without views; the test that cancels part way opens the
 * container itself so that it can watch the reads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ContentImportFixtures.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentImport.h"

namespace {

using importfixture::Entry;
using importfixture::ImportLocation;
using PackageFiles = std::vector<std::string>;

// Put into message before an import, so that finding it afterwards proves that the import wrote no
// message.
constexpr const char* kPackageUntouched = "untouched";
constexpr const char* kPackageIncomplete = "File seems to be corrupted or incomplete.\nPlease download it again";
constexpr const char* kPackageCorrupted = "Error: cannot extract file from container. Data corrupted!";

class ContentPackageImport : public ::testing::Test {
protected:
    // Null views and an empty rectangle run the import without a progress display. A null running
    // gives it no flag to watch; a flag that holds 0 stops it.
    bool importFile(const std::string& path, const std::atomic<int>* running = nullptr)
    {
        message = kPackageUntouched;
        return Merra::importContentFile(path.c_str(), nullptr, nullptr, Merra::CRect(), running, message);
    }

    ImportLocation location;
    std::string message;
};

TEST_F(ContentPackageImport, PlainPackageIsUnpackedIntoAFolderNamedAfterIt)
{
    struct Case {
        const char* name;
        std::vector<Entry> info;  // the ".info" entry, when there is one
        const char* folder;
    };
    // The package file is named after the row, for example "no info.quorvelcontent", so the
    // expected "some" is a fixed fallback and does not come from the file name. In "Pads: Vol. 1"
    // both the colon and the dot are dropped.
    const std::vector<Case> cases = {
        {"name with digits", {{".info", "UID=4\r\nName=Deep Pads 20\r\nArtist=x\r\n"}}, "Deep Pads 20.qvxp"},
        {"forbidden characters dropped", {{".info", "Name=Pads: Vol. 1\n"}}, "Pads Vol 1.qvxp"},
        {"no info", {}, "some.qvxp"},
        {"no name key", {{".info", "Artist=Me\r\n"}}, "some.qvxp"},
        // Nothing left of the name: ".qvxp" alone would be a hidden folder no scan lists.
        {"nothing left of the name", {{".info", "Name=::\r\n"}}, "some.qvxp"},
        {"empty name", {{".info", "Name=\r\n"}}, "some.qvxp"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // One location serves all the rows, so the previous row's files are cleared first; a
        // leftover folder would show up in contents.
        std::filesystem::remove_all(location.content());
        std::vector<Entry> entries = row.info;
        entries.push_back({"Presets/Pad.qrvl", "pad"});
        ASSERT_TRUE(importFile(location.package(std::string(row.name) + ".quorvelcontent", entries))) << message;
        EXPECT_EQ(message, kPackageUntouched);
        PackageFiles expected = {std::string("expansions/") + row.folder + "/Presets/Pad.qrvl"};
        if (!row.info.empty())
            expected.insert(expected.begin(), std::string("expansions/") + row.folder + "/.info");
        // An empty folder is listed with a slash at its end: settings is created even though these
        // packages hold no settings entry.
        expected.push_back("settings/");
        EXPECT_EQ(location.contents(), expected);
    }
}

TEST_F(ContentPackageImport, SettingsEntriesGoToTheSettingsFolder)
{
    const std::string package = location.package(
        "pack.quorvelcontent", {{".info", "Name=Arps\n"}, {".settingsimport/arp/My.preset", "my arp"},
                                {"Presets/a.qrvl", "a"}});
    // The prefix is dropped and the rest of the name, arp/My.preset, becomes the path below
    // settings.
    ASSERT_TRUE(importFile(package)) << message;
    EXPECT_EQ(location.text("settings/arp/My.preset"), "my arp");
    EXPECT_EQ(location.contents(), (PackageFiles{"expansions/Arps.qvxp/.info", "expansions/Arps.qvxp/Presets/a.qrvl",
                                          "settings/arp/My.preset"}));
}

TEST_F(ContentPackageImport, PackageFillsTheFoldersOfAnInstalledExpansion)
{
    location.location().folderExpansion("Pads.qvxp", "Name=Pads\n", {{"Presets/old.qrvl", "old"}, {"keep.txt", "keep"}});
    // Folders are matched without regard to case, so presets/x.qrvl lands in the existing Presets.
    // File names are not: KEEP.txt is written beside keep.txt, which needs a case-sensitive disk.
    // The installed .info is replaced and the other old files stay.
    const std::string package = location.package(
        "pads.quorvelcontent", {{".info", "Name=Pads\nUID=7\n"}, {"presets/x.qrvl", "x"}, {"KEEP.txt", "other case"}});
    ASSERT_TRUE(importFile(package)) << message;
    EXPECT_EQ(location.contents("expansions/Pads.qvxp"),
              (PackageFiles{".info", "KEEP.txt", "Presets/old.qrvl", "Presets/x.qrvl", "keep.txt"}));
    EXPECT_EQ(location.text("expansions/Pads.qvxp/.info"), "Name=Pads\nUID=7\n");
}

TEST_F(ContentPackageImport, MaskedPackageStaysOneFileAndReplacesAnInstalledOne)
{
    // The installed "Strings" is read through its open container until the import lets it go.
    std::filesystem::create_directories(location.at("expansions"));
    location.location().containerExpansion("Strings.qvxp", "Name=Strings\nUID=31\n", {{"a.txt", "old"}}, true);
    location.location().scan();
    CExpansion* installed = CExpansionManager::getInstance().findExpansionById(31);
    ASSERT_NE(installed, nullptr);
    uint64_t size = 0;
    // This read proves that the container is readable before the import; without it the null at
    // the end of the test would show nothing. The buffer belongs to the caller and is released
    // with free.
    void* before = installed->readContainerEntry("a.txt", &size);
    ASSERT_NE(before, nullptr);
    std::free(before);

    const std::string package = location.package(
        "Strings.quorvelcontent",
        {{".info", "Name=Strings\nUID=31\n"}, {"a.txt", std::string(3000, 'n')}, {".settingsimport/FX/s.fxPreset", "fx"}},
        true);
    ASSERT_TRUE(importFile(package)) << message;
    EXPECT_EQ(message, kPackageUntouched);
    // Equal bytes show that the package was copied as it is, with its settings entry still inside;
    // that entry is also written out to settings.
    EXPECT_EQ(testsupport::readFileBytes(location.at("expansions/Strings.qvxp")), testsupport::readFileBytes(package));
    EXPECT_EQ(location.text("settings/FX/s.fxPreset"), "fx");
    EXPECT_EQ(location.contents(), (PackageFiles{"expansions/Strings.qvxp", "settings/FX/s.fxPreset"}));
    EXPECT_EQ(installed->readContainerEntry("a.txt", &size), nullptr) << "the old file was closed first";
}

TEST_F(ContentPackageImport, SettingsInAnyCaseNamesWithTwoSlashesAndTheInstalledFileAgainAllInstall)
{
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        bool masked;
        bool importTheInstalledFile;  // a second import, of the file the first one installed
        PackageFiles after;
    };
    const std::vector<Case> cases = {
        {"settings prefix in other capitals",
         {{".info", "Name=Caps\n"},
          {".SETTINGSIMPORT/FX/a.fxPreset", "a"},
          {".SettingsImport/Arpeggiator/b.arpPreset", "b"},
          {"Presets/p.qrvl", "p"}},
         false,
         false,
         {"expansions/Caps.qvxp/.info", "expansions/Caps.qvxp/Presets/p.qrvl", "settings/Arpeggiator/b.arpPreset",
          "settings/FX/a.fxPreset"}},
        {"names holding two slashes",
         {{".info", "Name=Slashes\n"}, {"Presets//Pad.qrvl", "pad"}, {"Keys//Deep//k.qrvl", "k"}},
         false,
         false,
         {"expansions/Slashes.qvxp/.info", "expansions/Slashes.qvxp/Keys/Deep/k.qrvl",
          "expansions/Slashes.qvxp/Presets/Pad.qrvl", "settings/"}},
        {"installed masked file imported onto itself",
         {{".info", "Name=Self\nUID=8\n"}, {"a.txt", std::string(700, 's')}, {".settingsimport/FX/s.fxPreset", "s"}},
         true,
         true,
         {"expansions/Self.qvxp", "settings/FX/s.fxPreset"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(location.content());
        const std::string package = location.package("Self.quorvelcontent", row.entries, row.masked);
        ASSERT_TRUE(importFile(package)) << message;
        // Source and target are the same file here. Opening the target for writing in the usual
        // way would empty the source before it was read, so the import has to keep the file as it
        // is.
        if (row.importTheInstalledFile) {
            ASSERT_TRUE(importFile(location.at("expansions/Self.qvxp").string())) << message;
            EXPECT_EQ(testsupport::readFileBytes(location.at("expansions/Self.qvxp")), testsupport::readFileBytes(package))
                << "the installed file is kept whole";
        }
        EXPECT_EQ(message, kPackageUntouched);
        EXPECT_EQ(location.contents(), row.after);
        EXPECT_TRUE(location.nothingOutside());
        for (const std::string& file : row.after) {
            // A name that ends in a slash is an empty folder. The second condition picks files
            // inside an expansion folder, which leaves out the single-file masked expansion
            // compared above.
            if (file.back() != '/' && file.find(".qvxp/") != std::string::npos) {
                EXPECT_FALSE(location.text(file).empty()) << file << " holds its entry's bytes";
            }
        }
    }
}

TEST_F(ContentPackageImport, AMaskedCopyThatCannotBeWrittenSaysSo)
{
    // A folder where the installed file would go: the copy cannot open its target.
    std::filesystem::create_directories(location.at("expansions/Blocked.qvxp/inside"));
    const std::string package =
        location.package("Blocked.quorvelcontent", {{".info", "Name=Blocked\n"}, {"a.txt", "a"}}, true);
    EXPECT_FALSE(importFile(package));
    EXPECT_EQ(message, CExpansionContainerFile::kCannotWriteText);
    // The settings folder is there although the copy failed, so it is created before the copy is
    // tried.
    EXPECT_EQ(location.contents(), (PackageFiles{"expansions/Blocked.qvxp/inside/", "settings/"}));
}

TEST_F(ContentPackageImport, IncompletePackageIsRefusedBeforeAnythingIsWritten)
{
    for (bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "plain");
        const std::string whole = location.package("whole.quorvelcontent",
                                                   {{".info", "Name=Cut\n"}, {".settingsimport/a", "a"}, {"b", "b"}}, masked);
        std::vector<uint8_t> bytes = testsupport::readFileBytes(whole);
        // One missing byte at the end is enough for a refusal, for a plain and for a masked
        // package.
        bytes.pop_back();
        const std::string cut = location.file("cut.quorvelcontent", std::string(bytes.begin(), bytes.end()));
        EXPECT_FALSE(importFile(cut));
        EXPECT_EQ(message, kPackageIncomplete);
    }
    for (const std::string& path : {location.file("text.quorvelcontent", "QVCT but nothing more"),
                                    (location.content() / "missing.quorvelcontent").string()}) {
        EXPECT_FALSE(importFile(path));
        EXPECT_EQ(message, kPackageIncomplete);
    }
    // Not even the settings folder exists, so the check comes before the first write.
    EXPECT_EQ(location.contents(), PackageFiles{});
}

TEST_F(ContentPackageImport, ClearedFlagAfterTheThirdOfTenEntriesAbortsTheImport)
{
    std::vector<Entry> entries = {{".info", "Name=Ten\n"}};
    for (int k = 2; k <= 10; ++k)
        entries.push_back({"file" + std::to_string(k) + ".txt", "data " + std::to_string(k)});
    CExpansionContainerFile container;
    // Opened by hand because the observer has to sit on the same container object that the import
    // reads; importContentPackage takes that object directly.
    container.open(location.package("ten.quorvelcontent", entries).c_str());
    ASSERT_TRUE(container.checkMagic());
    // Small entries are read in one block each: the third read belongs to the third entry.
    std::atomic<int> running{1};
    int reads = 0;
    container.setExtractReadObserver([&](uint64_t) {
        // Reads 1, 2 and 3 belong to .info, file2.txt and file3.txt. Clearing the flag during the
        // third still lets file3.txt be finished, and the import stops before file4.txt.
        if (++reads == 3)
            running = 0;
    });
    message = kPackageUntouched;
    EXPECT_FALSE(Merra::importContentPackage(container, nullptr, nullptr, Merra::CRect(), &running, message));
    EXPECT_EQ(message, "Import aborted");
    EXPECT_EQ(location.contents(), (PackageFiles{"expansions/Ten.qvxp/file2.txt", "expansions/Ten.qvxp/file3.txt", "settings/"}))
        << "the three entries stay, the expansion's .info is gone";
}

TEST_F(ContentPackageImport, CancelledMaskedCopyLeavesNoFile)
{
    const std::string package =
        location.package("Big.quorvelcontent", {{".info", "Name=Big\n"}, {"a.bin", std::string(5000, 'b')}}, true);
    // The flag is already 0 at the start. Unlike the plain import above, a cancelled copy returns
    // false without a message of its own, so the marker text is still in place.
    std::atomic<int> running{0};
    EXPECT_FALSE(importFile(package, &running));
    EXPECT_EQ(message, kPackageUntouched);
    EXPECT_FALSE(location.exists("expansions/Big.qvxp"));
}

TEST_F(ContentPackageImport, FailedExtractionRetiresTheExpansionFolderOnly)
{
    // A folder named like the third entry makes its extraction fail. By then a.txt is written,
    // z.txt is not reached, and the expansion's .info is taken away again.
    std::filesystem::create_directories(location.at("expansions/Broken.qvxp/blocked.qrvl"));
    // A second .info at the content root shows that the clean-up removes the one in the expansion
    // folder and not this one.
    testsupport::writeFileBytes(location.at(".info"), {'o', 'w', 'n'});
    const std::string package = location.package(
        "broken.quorvelcontent", {{".info", "Name=Broken\n"}, {"a.txt", "a"}, {"blocked.qrvl", "x"}, {"z.txt", "z"}});
    EXPECT_FALSE(importFile(package));
    EXPECT_EQ(message, CExpansionContainerFile::kCannotWriteText);
    EXPECT_EQ(location.contents(), (PackageFiles{".info", "expansions/Broken.qvxp/a.txt", "expansions/Broken.qvxp/blocked.qrvl/",
                                          "settings/"}));
    EXPECT_EQ(location.text(".info"), "own") << "the content location's own file stays";
}

TEST_F(ContentPackageImport, NamesThatLeaveTheirFolderAreRefused)
{
    for (const char* name : {"../x", "/etc/x", "C:x", "a\\..\\b", "a/../../x"}) {
        for (const std::string& entry : {std::string(name), std::string(".settingsimport/") + name}) {
            for (bool masked : {false, true}) {
                SCOPED_TRACE(entry + (masked ? " masked" : " plain"));
                std::filesystem::remove_all(location.content());
                const std::string package = location.package(
                    "bad.quorvelcontent", {{".info", "Name=Bad\n"}, {"ok.txt", "ok"}, {entry, "evil"}}, masked);
                const bool imported = importFile(package);
                // A masked package's other entries stay in its file.
                const bool refused = !masked || entry.rfind(".settingsimport", 0) == 0;
                if (refused) {
                    EXPECT_EQ(message, kPackageCorrupted);
                }
                EXPECT_EQ(imported, masked || !refused) << message << "; a masked package's copy decides its result";
                EXPECT_TRUE(location.nothingOutside());
                if (!masked && refused) {
                    EXPECT_FALSE(location.exists("expansions/Bad.qvxp/.info"));
                }
            }
        }
    }
}

}  // namespace
