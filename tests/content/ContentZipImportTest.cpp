/*
 * Checks how a patch zip is unpacked below the content location, from a file as well as from bytes
 * in memory. The fixture writes small archives with a given "import.txt", runs the import and
 * compares the result, the message and the listing of the content location. Each
 * "source=destination" line of "import.txt" picks entries by name and says under which folder they
 * land. The tests cover that selection, names that lead outside, what remains when an import stops
 * halfway, and the reader that splits the text into lines. The last test sends the built-in
 * settings update through the same import.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ContentImportFixtures.h"
#include "CORE/CFastFile.h"
#include "source/content/ContentImport.h"
#include "source/editor/CQuorvelContentUpdater.h"
#include "support/BuiltinResource.h"

namespace {

using importfixture::ImportLocation;
using ZipFiles = std::vector<std::string>;

// Differs from the error texts expected below, so finding it after an import proves that the
// message was left alone.
constexpr const char* kZipUntouched = "untouched";

class ContentZipImport : public ::testing::Test {
protected:
    bool importZip(const std::string& path)
    {
        // Set before each import because success does not clear the message: an error from an
        // earlier call would still stand there.
        message = kZipUntouched;
        return Merra::importContentFile(path.c_str(), nullptr, nullptr, Merra::CRect(), nullptr, message);
    }
    // A patch zip: its "import.txt" first, then the entries.
    std::string patch(const std::string& importText, std::vector<ziptest::Entry> entries,
                      const std::string& file = "patch.zip")
    {
        // The vector is a copy, so the caller's entries stay as they are. Being first matters for
        // the tests that stop halfway, since entries are written in archive order.
        entries.insert(entries.begin(), {"import.txt", importText});
        return location.zip(file, entries);
    }

    ImportLocation location;
    std::string message;
};

TEST_F(ContentZipImport, ArchiveWithoutImportTextIsNoPatchAndWritesNothing)
{
    const std::string zip = location.zip("plain.zip", {{"Presets/a.qrvl", "a"}, {"readme.txt", "r"}});
    EXPECT_FALSE(importZip(zip));
    EXPECT_EQ(message, "File seems not to be a patch file");
    // contents() gives sorted paths relative to the content location. A folder appears only when
    // it is empty, with a trailing '/', so an empty list also means that no folder was made.
    EXPECT_EQ(location.contents(), ZipFiles{});
}

TEST_F(ContentZipImport, WhatIsNoZipCannotBeRead)
{
    for (const std::string& path : {location.file("text.zip", "just some text, no archive"), location.file("empty.zip", ""),
                                    (location.content() / "missing.zip").string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(importZip(path));
        EXPECT_EQ(message, "Error reading ZIP file");
    }
    // The call for bytes in memory takes a pointer and a length: 6 is "no zip" without its closing
    // zero.
    EXPECT_FALSE(Merra::importContentZipFromPack("no zip", 6, nullptr, nullptr, Merra::CRect(), nullptr, message));
    EXPECT_EQ(message, "Error reading ZIP file");
    EXPECT_EQ(location.contents(), ZipFiles{});

    // An archive without entries is a zip, only no patch.
    const std::string empty = location.zip("nothing.zip", {});
    EXPECT_FALSE(importZip(empty));
    EXPECT_EQ(message, "File seems not to be a patch file");
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(empty);
    EXPECT_FALSE(Merra::importContentZipFromPack(bytes.data(), bytes.size(), nullptr, nullptr, Merra::CRect(), nullptr,
                                                 message));
    EXPECT_EQ(message, "File seems not to be a patch file");
}

TEST_F(ContentZipImport, SameNamesCopyTheFolderAndEveryNameThatBeginsLikeIt)
{
    // Seven characters are compared, ignoring case, and then cut. "presets/Bass/Fat.qrvl" thus
    // lands under the destination's own spelling, and "PresetsOld/a.qrvl" leaves "Old/a.qrvl",
    // which becomes "Presets/Old/a.qrvl". The entry without bytes creates no file, and
    // "Other/b.qrvl" does not match.
    const std::string zip = patch("Presets=Presets\r\n", {{"Presets/", ""},
                                                          {"presets/Bass/Fat.qrvl", "fat"},
                                                          {"PresetsOld/a.qrvl", "old"},
                                                          {"Presets/empty.qrvl", ""},
                                                          {"Other/b.qrvl", "b"}});
    ASSERT_TRUE(importZip(zip)) << message;
    EXPECT_EQ(message, kZipUntouched);
    EXPECT_EQ(location.contents(), (ZipFiles{"Presets/Bass/Fat.qrvl", "Presets/Old/a.qrvl"}));
    EXPECT_EQ(location.text("Presets/Bass/Fat.qrvl"), "fat");
    EXPECT_EQ(location.text("Presets/Old/a.qrvl"), "old");
}

TEST_F(ContentZipImport, SelectionAndCutFollowTheDestinationsLength)
{
    struct Case {
        const char* name;
        std::string importText;
        std::vector<ziptest::Entry> entries;
        ZipFiles expected;
    };
    // The destination's length says how many characters of the entry name must equal the source.
    // With "Presets=Sounds" that is six, so "Preset" is enough, and the entry keeps its whole name
    // below "Sounds/". The matched part is cut only in the row that maps "Presets" to itself. The
    // destination folder is made even if no entry matches.
    const std::vector<Case> cases = {
        // A source of the same length that is no prefix of the destination keeps whole names.
        {"equal lengths", "Factory=Presets", {{"Factory/a.qrvl", "a"}, {"Fact/b.qrvl", "b"}}, {"Presets/Factory/a.qrvl"}},
        // Eleven characters are compared: only a name as short as the source itself can match it.
        {"shorter source", "Arp=Presets/Arp", {{"Arp/x.arpPreset", "x"}, {"Arpeggio", "y"}, {"Arp", "z"}},
         {"Presets/Arp/Arp"}},
        {"comments and short lines",
         "// Presets=Presets\n/Presets=Presets\n\nab\na=b\n",
         {{"Presets/p.qrvl", "p"}, {"a/x.txt", "x"}},
         {"b/a/x.txt"}},
        {"blanks belong to the names", "Presets = Presets\n", {{"Presets/p.qrvl", "p"}, {"Presets /q.qrvl", "q"}},
         {" Presets/Presets /q.qrvl"}},
        {"further parts are ignored", "Presets=Sounds=Other\n", {{"Presets/p.qrvl", "p"}}, {"Sounds/Presets/p.qrvl"}},
        {"mappings in line order", "Presets=Presets\rPresets=Backup\r\n", {{"Presets/p.qrvl", "p"}},
         {"Backup/Presets/p.qrvl", "Presets/p.qrvl"}},
        // The destination's separator counts in the length: "Presets/" is not "Presets".
        {"a leading separator of the destination", "Presets=/Presets\n", {{"Presets/p.qrvl", "p"}}, {"Presets/"}},
        {"a mapping that selects nothing", "Empty=Nowhere\n", {{"Presets/p.qrvl", "p"}}, {"Nowhere/"}},
        {"only comments", "// nothing to do\n", {{"Presets/p.qrvl", "p"}}, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Files of the previous row would otherwise show up in this row's listing.
        std::filesystem::remove_all(location.content());
        // A mapping that matches nothing, or a text with only comments, still counts as a
        // successful import.
        ASSERT_TRUE(importZip(patch(row.importText, row.entries, std::string(row.name) + ".zip"))) << message;
        EXPECT_EQ(location.contents(), row.expected);
    }
}

TEST_F(ContentZipImport, ImportTextAndExtensionIgnoreCase)
{
    const std::string zip = location.zip("UPDATE.ZIP", {{"IMPORT.TXT", "Presets=Presets"}, {"Presets/p.qrvl", "p"}});
    ASSERT_TRUE(importZip(zip)) << message;
    EXPECT_EQ(location.text("Presets/p.qrvl"), "p");
}

TEST_F(ContentZipImport, ArchiveInMemoryGivesTheSameFiles)
{
    const std::string zip = patch("Presets=Presets\n", {{"Presets/Bass/Fat.qrvl", "fat"}, {"Presets/Lead.qrvl", "lead"}});
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(zip);
    // The path is not looked at when bytes are given.
    ASSERT_TRUE(Merra::importContentFile("not there.quorvelcontent", nullptr, nullptr, Merra::CRect(), nullptr, message,
                                         bytes.data(), bytes.size()))
        << message;
    // Kept as a copy, and the folder is removed before the second import, so the file version has
    // to produce the same listing by itself.
    const ZipFiles fromMemory = location.contents();
    std::filesystem::remove_all(location.content());
    ASSERT_TRUE(importZip(zip));
    EXPECT_EQ(location.contents(), fromMemory);
    EXPECT_EQ(fromMemory, (ZipFiles{"Presets/Bass/Fat.qrvl", "Presets/Lead.qrvl"}));
}

TEST_F(ContentZipImport, EntryThatDoesNotInflateStopsTheImport)
{
    std::vector<ziptest::Entry> entries = {{"Presets/a.qrvl", "a"}, {"Presets/b.qrvl", "bbbb"}, {"Presets/c.qrvl", "c"}};
    // Only the middle entry is damaged: "a" is already on disk when reading "b" fails, and "c" is
    // not reached. Nothing is rolled back.
    entries[1].wrongChecksum = true;
    EXPECT_FALSE(importZip(patch("Presets=Presets", entries)));
    EXPECT_EQ(message, "Error reading ZIP file");
    EXPECT_EQ(location.contents(), (ZipFiles{"Presets/a.qrvl"})) << "files written before stay";
}

TEST_F(ContentZipImport, TargetThatCannotBeWrittenStopsTheImport)
{
    // A folder standing at the target's path makes writing the file fail. It remains, empty, and
    // is therefore listed as "Presets/b.qrvl/".
    std::filesystem::create_directories(location.at("Presets/b.qrvl"));
    EXPECT_FALSE(importZip(patch("Presets=Presets", {{"Presets/a.qrvl", "a"}, {"Presets/b.qrvl", "b"}, {"Presets/c.qrvl", "c"}})));
    EXPECT_EQ(message, "Cannot write file Presets/b.qrvl");
    EXPECT_EQ(location.contents(), (ZipFiles{"Presets/a.qrvl", "Presets/b.qrvl/"}));
}

TEST_F(ContentZipImport, NamesThatLeaveTheContentLocationAreRefused)
{
    // Besides ".." as a path part, a backslash or a drive colon is enough for a refusal on any
    // platform, even where the rest would stay inside, as in "a\b".
    for (const char* name : {"../x", "C:x", "a\\..\\b", "a/../../x", "..", "a\\b"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(location.content());
        // As a mapping's destination.
        EXPECT_FALSE(importZip(patch(std::string("Presets=") + name, {{"Presets/p.qrvl", "p"}})));
        // The message repeats the name as it stood in the archive, not a cleaned or absolute path.
        EXPECT_EQ(message, std::string("Cannot write file ") + name);
        // As an entry that an empty destination selects whole.
        EXPECT_FALSE(importZip(patch("all=", {{"ok.txt", "ok"}, {name, "evil"}, {"after.txt", "after"}})));
        EXPECT_EQ(message, std::string("Cannot write file ") + name);
        // The empty destination selects "import.txt" too.
        EXPECT_EQ(location.contents(), (ZipFiles{"import.txt", "ok.txt"}));
        EXPECT_TRUE(location.nothingOutside());
    }
    // One leading separator is dropped: the rest stays inside.
    ASSERT_TRUE(importZip(patch("Presets=/etc/x", {{"Presets/p.qrvl", "p"}, {"/etc/y", "y"}}))) << message;
    ASSERT_TRUE(importZip(patch("all=", {{"/etc/y", "y"}}))) << message;
    // "import.txt" and "ok.txt" are also left from the last round of the loop, as the folder is
    // not emptied after it. For "Presets=/etc/x" the entry "/etc/y" does not match; only "all="
    // brings it in, as "etc/y".
    EXPECT_EQ(location.contents(), (ZipFiles{"etc/x/Presets/p.qrvl", "etc/y", "import.txt", "ok.txt"}));
    EXPECT_TRUE(location.nothingOutside());
}

TEST_F(ContentZipImport, WithoutAContentLocationNothingIsWritten)
{
    const std::string zip = patch("Presets=Presets", {{"Presets/p.qrvl", "p"}});
    // A reference into the settings: clearing it changes what the import reads. The old value is
    // put back before the checks, because later code shares this setting.
    std::string& setting = CConfigStore::getValue("ContentLocation");
    const std::string kept = setting;
    setting.clear();
    EXPECT_FALSE(importZip(zip));
    setting = kept;
    EXPECT_EQ(message, CExpansionContainerFile::kCannotWriteText);
    EXPECT_TRUE(location.nothingOutside());
}

TEST(ContentZipReadTextLine, LinesEndAtLineFeedCarriageReturnOrZero)
{
    const char text[] = "one\r\ntwo\nthree\0four\rfive";
    const char* at = text;
    // 24 characters without the closing zero. The length has to be passed, since the text has a
    // zero in its middle that ends a line but not the text.
    uint64_t left = sizeof text - 1;
    std::vector<std::string> lines;
    while (left > 0)
        lines.push_back(Merra::readTextLine(at, left));
    // A "\r\n" counts as two line ends, hence the empty line after "one". "five" has no line end
    // and stops where the count reaches 0.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two", "three", "four", "five"}));
    EXPECT_EQ(at, text + sizeof text - 1);
    EXPECT_EQ(Merra::readTextLine(at, left), "") << "nothing left";
}

}  // namespace

namespace {

// The module-preset update from the built-in archive: every file it carries lands below the
// content location's "settings/" with its bytes, nothing else is written, and the update check
// is satisfied afterwards, so an editor opening again does not ask.
TEST_F(ContentZipImport, BuiltInSettingsUpdateInstallsEveryModulePresetAndSatisfiesTheUpdateCheck)
{
    const std::string zip = testsupport::builtinResource(Ostra::BuiltinArchive::kMain, "updates/settings_update.zip");
    ASSERT_FALSE(zip.empty());
    EXPECT_TRUE(CQuorvelContentUpdater::isUpdateNeeded());
    ASSERT_TRUE(Merra::importContentZipFromPack(zip.data(), zip.size(), nullptr, nullptr, Merra::CRect(), nullptr, message))
        << message;

    Core::CFastFile archive;
    ZipFiles carried;
    // The archive is read a second time, independently of the import, as a linked list of entries
    // whose last "next" is null.
    for (const Core::CFastFile::ZipEntry* entry = archive.open_zip_memory(zip.data(), zip.size()); entry; entry = entry->next) {
        // The mapping text steers the import and is not installed itself.
        if (std::string(entry->name) == "import.txt")
            continue;
        carried.push_back(entry->name);
        uint64_t size = 0;
        // The caller owns the returned buffer and frees it with std::free. The assertion leaves
        // the test only when there is no buffer.
        void* bytes = archive.read_entry_data(entry, &size);
        ASSERT_NE(bytes, nullptr) << entry->name;
        // Built with an explicit size, so zero bytes inside a preset are compared too.
        EXPECT_EQ(location.text(entry->name), std::string(static_cast<const char*>(bytes), size)) << entry->name;
        std::free(bytes);
    }
    // The archive's order is arbitrary, while contents() is sorted.
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ(location.contents(), carried) << "every carried file, and nothing else";
    EXPECT_TRUE(location.exists("settings/Arpeggiator/Chords/Basic Chords 1.arpPreset"));
    EXPECT_TRUE(location.nothingOutside());
    EXPECT_FALSE(CQuorvelContentUpdater::isUpdateNeeded());
}

}  // namespace
