// The packer tool that builds the module's resource archives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CORE/CFastFile.h"

#include "ResourceTestSupport.h"
#include "framework/CResourceArchive.h"
#include "support/RunProgram.h"

namespace {

// Runs the packer as a separate program on a temporary folder and reads the archive back through
// the module's own classes. The folder holds the inputs under res, fonts and generated, the
// staging area and the output. Each test gets a new fixture, so nothing carries over between
// tests.
class QuorvelPack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the variable the packer is looked for in the working directory, so the test then
        // has to be started from the build folder.
        const char* build = std::getenv("QUORVEL_TEST_BUILD_DIR");
        packer = std::string(build ? build : ".") + "/quorvel-pack";
    }

    // Writes the manifest to res/archive.txt, replacing that of an earlier call, and runs the
    // packer on it. Sources of the form file:authored/x are therefore written by the tests under
    // res/authored. The caller judges the outcome from the exit status and the error text.
    testsupport::ProgramRun pack(const std::string& manifest, const std::string& output, bool asHeader = false,
                                 const std::string& generated = "")
    {
        const std::string manifestPath = folder.write("res/archive.txt", manifest);
        std::vector<std::string> words = {packer, "--manifest", manifestPath, "--output", output,
                                          "--fonts",  folder.str() + "/fonts", "--staging", folder / "staging"};
        // Asks for the archive as header text instead of binary; the other arguments stay the
        // same.
        if (asHeader)
            words.push_back("--header");
        // With no generated folder the option is left out altogether, which is a different case
        // from naming a folder that lacks the tree.
        if (!generated.empty())
            words.insert(words.end(), {"--generated", generated});
        return testsupport::runProgram(words);
    }

    // The names and sizes of a packed zip entry's items, in their order.
    std::vector<std::string> zipItems(const std::string& output, const char* name)
    {
        // The zip is itself an entry of the archive, so it is unpacked in two steps: the entry's
        // bytes first, then the zip items from memory.
        const std::string zip = entry(coretest::readWholeFile(output), name);
        Core::CFastFile file;
        std::vector<std::string> items;
        // Follows the linked list of items and writes each as name:size with the unpacked size, so
        // a folder item reads "Presets/:0".
        for (const Core::CFastFile::ZipEntry* item = file.open_zip_memory(zip.data(), zip.size()); item; item = item->next)
            items.push_back(std::string(item->name) + ":" + std::to_string(item->uncompressed_size));
        return items;
    }
    // The bytes of one item of a packed zip entry; "<null>" when it is missing.
    std::string zipItemText(const std::string& output, const char* name, const char* item)
    {
        const std::string zip = entry(coretest::readWholeFile(output), name);
        Core::CFastFile file;
        uint64_t size = 0;
        // The item is looked up only when the zip opened. The bytes come back in a buffer this
        // function has to free.
        void* bytes = file.open_zip_memory(zip.data(), zip.size()) ? file.read_entry_name(item, &size) : nullptr;
        // Copied with the explicit size, so zero bytes inside the item survive, and copied before
        // the buffer is freed.
        const std::string text = bytes ? std::string(static_cast<const char*>(bytes), size) : "<null>";
        std::free(bytes);
        return text;
    }

    // Takes one entry out of an archive image. A missing entry gives "<null>" and an empty one
    // gives "", so the tests can tell them apart.
    std::string entry(const std::string& archiveBytes, const char* name)
    {
        Ostra::CResourceArchive archive(archiveBytes.data(), static_cast<int64_t>(archiveBytes.size()));
        int32_t size = 0;
        void* data = archive.extract(name, &size);
        // The bytes are copied into the result while the local archive still exists.
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : "<null>";
    }

    coretest::TemporaryFolder folder{"quorvel-pack"};
    std::string packer;
};

TEST_F(QuorvelPack, PacksAuthoredAndGeneratedEntries)
{
    folder.write("res/authored/notes.txt", "authored text");
    folder.write("fonts/Face.ttf", "font bytes");
    const std::string output = folder / "out/archive.res";
    // One line for each kind of source, after a comment and a blank line that must make no entry.
    // The source ends at the first blank and the rest is the entry name, which may hold blanks
    // itself, as in "docs/With Space.txt".
    const testsupport::ProgramRun run = pack("# comment line\n"
                                             "\n"
                                             "file:authored/notes.txt   docs/With Space.txt\n"
                                             "font:Face.ttf             editor/font/Face.ttf\n"
                                             "png:4x2:ff0000            images/red.png\n"
                                             "wav:tone:50               Sounds/Hum 50hz.wav\n"
                                             "shaper:0                  shaper/SHAPER_0.tbl\n"
                                             "zip:editor/skin.txt       skins/factory.zip\n"
                                             "empty                     language/de/tooltip.txt\n",
                                             output);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string bytes = coretest::readWholeFile(output);
    Ostra::CResourceArchive archive(bytes.data(), static_cast<int64_t>(bytes.size()));
    ASSERT_EQ(archive.getEntryCount(), 7);
    // Entries keep the order of the manifest.
    EXPECT_STREQ(archive.getEntry(0)->name, "docs/With Space.txt");
    EXPECT_EQ(entry(bytes, "docs/With Space.txt"), "authored text");
    EXPECT_EQ(entry(bytes, "editor/font/Face.ttf"), "font bytes");
    // A PNG signature has one byte before the letters, so the comparison starts at offset 1.
    EXPECT_EQ(entry(bytes, "images/red.png").substr(1, 3), "PNG");
    // The 44-byte WAV header is followed by 44100 samples of 2 bytes, which makes 88200.
    EXPECT_EQ(entry(bytes, "Sounds/Hum 50hz.wav").size(), 44u + 88200u) << "one second of 16-bit mono";
    EXPECT_EQ(entry(bytes, "shaper/SHAPER_0.tbl").size(), 65540u);
    // The signature of a local file header. A zip without items would start with its end record,
    // so this also shows that something was packed.
    EXPECT_EQ(entry(bytes, "skins/factory.zip").substr(0, 4), "PK\x03\x04");
    // The entry exists and is empty; a missing one would read "<null>".
    EXPECT_EQ(entry(bytes, "language/de/tooltip.txt"), "");

    // The header form of the same manifest holds the same bytes.
    const testsupport::ProgramRun header = pack(coretest::readWholeFile(folder / "res/archive.txt"),
                                                folder / "out/archive.h", true);
    ASSERT_EQ(header.status, 0) << header.errors;
    // Parsing the header text back into bytes allows a comparison with the whole binary archive,
    // not just with single entries.
    EXPECT_EQ(resourcetest::parseHeaderItems(coretest::readWholeFile(folder / "out/archive.h")), bytes);
}

TEST_F(QuorvelPack, ZipItemsTakeTheirBytesFromOtherSources)
{
    folder.write("res/authored/import.txt", "Presets=Presets\r\n");
    const std::string output = folder / "out/archive.res";
    const testsupport::ProgramRun run =
        pack("zip:import.txt=file:authored/import.txt,Presets/,Presets/hum.wav=wav:tone:50  updates/patch.zip\n", output);
    ASSERT_EQ(run.status, 0) << run.errors;
    // Items are separated by commas; one with '=' names its source, and one that ends in '/'
    // without a source is an empty folder. The sizes are 17 for the text, with its carriage return
    // and line feed, and 44 + 88200 = 88244 for the sound.
    EXPECT_EQ(zipItems(output, "updates/patch.zip"),
              (std::vector<std::string>{"import.txt:17", "Presets/:0", "Presets/hum.wav:88244"}));
    EXPECT_EQ(zipItemText(output, "updates/patch.zip", "import.txt"), "Presets=Presets\r\n");
}

// A tree item takes the files a build tool wrote, names with blanks among them, in name order
// whatever order the folder lists them in; the first pass, before any tool ran, has none.
TEST_F(QuorvelPack, ZipTreeItemsTakeEveryFileOfAGeneratedFolder)
{
    // Written before the files of "Kind A", so an archive in order of creation would fail the
    // comparison.
    folder.write("generated/presets/Kind B/Last One.pre", "bb");
    folder.write("generated/presets/Kind A/Chords/Basic Chords 1.pre", "a1a1");
    folder.write("generated/presets/Kind A/Arp.pre", "a");
    // A folder without files must leave no trace in the zip.
    folder.makeFolder("generated/presets/Empty");
    // The part before '=' is put in front of each path found below generated/presets.
    const std::string manifest = "zip:first.txt=empty,settings/=tree:presets  updates/patch.zip\n";
    const std::string output = folder / "out/archive.res";

    const testsupport::ProgramRun run = pack(manifest, output, false, folder / "generated");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(zipItems(output, "updates/patch.zip"),
              (std::vector<std::string>{"first.txt:0", "settings/Kind A/Arp.pre:1",
                                        "settings/Kind A/Chords/Basic Chords 1.pre:4", "settings/Kind B/Last One.pre:2"}));
    EXPECT_EQ(zipItemText(output, "updates/patch.zip", "settings/Kind A/Chords/Basic Chords 1.pre"), "a1a1");

    // The same manifest without a generated folder: the tree item yields nothing and the run still
    // succeeds. Once the folder is given, a missing tree is an error, as the failure cases below
    // show.
    const testsupport::ProgramRun firstPass = pack(manifest, output);
    ASSERT_EQ(firstPass.status, 0) << firstPass.errors;
    EXPECT_EQ(zipItems(output, "updates/patch.zip"), std::vector<std::string>{"first.txt:0"});
}

TEST_F(QuorvelPack, FailsLoudlyAndKeepsTheOldArchive)
{
    // The old output is there before each failing run, and its text is compared afterwards to show
    // that a failure does not touch it.
    const std::string output = folder.write("out/archive.res", "previous archive");
    struct Case {
        const char* name;
        std::string manifest;
        const char* message;
    };
    // The message is a part of the expected error text. An image of size 0x0 is reported as an
    // unknown source, and a name of 300 characters as something that cannot be read; neither has a
    // message of its own.
    const Case cases[] = {
        {"missing file", "file:missing.txt  a.txt\n", "cannot read"},
        {"missing font", "font:Missing.ttf  a.ttf\n", "cannot read"},
        {"unknown source", "bogus:x  a.txt\n", "unknown source"},
        {"no entry name", "empty\n", "needs a source and a name"},
        {"bad image size", "png:0x0:ffffff  a.png\n", "unknown source"},
        {"name too long", "empty  " + std::string(300, 'n') + "\n", "cannot read"},
        {"missing zip part", "zip:a.txt=file:missing.txt  a.zip\n", "cannot read"},
        {"unknown zip part", "zip:a.txt=bogus:x  a.zip\n", "unknown source"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const testsupport::ProgramRun run = pack(row.manifest, output);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(row.message), std::string::npos) << run.errors;
        EXPECT_EQ(coretest::readWholeFile(output), "previous archive");
    }
    // Tree items, with the generated folder given.
    const Case treeCases[] = {
        {"missing tree", "zip:s/=tree:missing  a.zip\n", "cannot read the folder"},
        {"tree name without slash", "zip:settings=tree:presets  a.zip\n", "ending in '/'"},
    };
    // Makes the tree itself valid, so the second case can only fail for the missing slash.
    folder.write("generated/presets/a.pre", "a");
    for (const Case& row : treeCases) {
        SCOPED_TRACE(row.name);
        const testsupport::ProgramRun run = pack(row.manifest, output, false, folder / "generated");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(row.message), std::string::npos) << run.errors;
        EXPECT_EQ(coretest::readWholeFile(output), "previous archive");
    }
    // An output that cannot be written.
    const testsupport::ProgramRun run = pack("empty  a.txt\n", folder.makeFolder("out/is-a-folder"));
    // The output path names an existing folder, so the manifest is fine and the failure comes from
    // writing.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot"), std::string::npos) << run.errors;
    EXPECT_NE(testsupport::runProgram({packer}).status, 0) << "no arguments";
}

}  // namespace
