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

class QuorvelPack : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* build = std::getenv("QUORVEL_TEST_BUILD_DIR");
        packer = std::string(build ? build : ".") + "/quorvel-pack";
    }

    testsupport::ProgramRun pack(const std::string& manifest, const std::string& output, bool asHeader = false)
    {
        const std::string manifestPath = folder.write("res/archive.txt", manifest);
        std::vector<std::string> words = {packer, "--manifest", manifestPath, "--output", output,
                                          "--fonts",  folder.str() + "/fonts", "--staging", folder / "staging"};
        if (asHeader)
            words.push_back("--header");
        return testsupport::runProgram(words);
    }

    std::string entry(const std::string& archiveBytes, const char* name)
    {
        Ostra::CResourceArchive archive(archiveBytes.data(), static_cast<int64_t>(archiveBytes.size()));
        int32_t size = 0;
        void* data = archive.extract(name, &size);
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
    EXPECT_STREQ(archive.getEntry(0)->name, "docs/With Space.txt");
    EXPECT_EQ(entry(bytes, "docs/With Space.txt"), "authored text");
    EXPECT_EQ(entry(bytes, "editor/font/Face.ttf"), "font bytes");
    EXPECT_EQ(entry(bytes, "images/red.png").substr(1, 3), "PNG");
    EXPECT_EQ(entry(bytes, "Sounds/Hum 50hz.wav").size(), 44u + 88200u) << "one second of 16-bit mono";
    EXPECT_EQ(entry(bytes, "shaper/SHAPER_0.tbl").size(), 65540u);
    EXPECT_EQ(entry(bytes, "skins/factory.zip").substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(entry(bytes, "language/de/tooltip.txt"), "");

    // The header form of the same manifest holds the same bytes.
    const testsupport::ProgramRun header = pack(coretest::readWholeFile(folder / "res/archive.txt"),
                                                folder / "out/archive.h", true);
    ASSERT_EQ(header.status, 0) << header.errors;
    EXPECT_EQ(resourcetest::parseHeaderItems(coretest::readWholeFile(folder / "out/archive.h")), bytes);
}

TEST_F(QuorvelPack, ZipItemsTakeTheirBytesFromOtherSources)
{
    folder.write("res/authored/import.txt", "Presets=Presets\r\n");
    const std::string output = folder / "out/archive.res";
    const testsupport::ProgramRun run =
        pack("zip:import.txt=file:authored/import.txt,Presets/,Presets/hum.wav=wav:tone:50  updates/patch.zip\n", output);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string zip = entry(coretest::readWholeFile(output), "updates/patch.zip");
    Core::CFastFile file;
    std::vector<std::string> names;
    for (const Core::CFastFile::ZipEntry* item = file.open_zip_memory(zip.data(), zip.size()); item; item = item->next)
        names.push_back(std::string(item->name) + ":" + std::to_string(item->uncompressed_size));
    EXPECT_EQ(names, (std::vector<std::string>{"import.txt:17", "Presets/:0", "Presets/hum.wav:88244"}));
    uint64_t size = 0;
    void* text = file.read_entry_name("import.txt", &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(text), size), "Presets=Presets\r\n");
    std::free(text);
}

TEST_F(QuorvelPack, FailsLoudlyAndKeepsTheOldArchive)
{
    const std::string output = folder.write("out/archive.res", "previous archive");
    struct Case {
        const char* name;
        std::string manifest;
        const char* message;
    };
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
    // An output that cannot be written.
    const testsupport::ProgramRun run = pack("empty  a.txt\n", folder.makeFolder("out/is-a-folder"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot"), std::string::npos) << run.errors;
    EXPECT_NE(testsupport::runProgram({packer}).status, 0) << "no arguments";
}

}  // namespace
