// The product skin file writer: the scrambled copy, its three failures, and that a failed write
// never damages the skin file already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "SkinContainerTestSupport.h"
#include "source/skin/CSkinFileContainers.h"
#include "source/skin/SkinFileWriter.h"
#include "support/FileSizeLimit.h"
#include "support/PngEncoder.h"

namespace skinarchivetest {

namespace {

void expectNoFileWritten(const std::filesystem::path& destination)
{
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_FALSE(std::filesystem::exists(destination.string() + ".part"));
}

}  // namespace

TEST(SkinFileWriter, TheSkinFileIsTheZipXoredWithAKeyThatRepeatsEvery128Bytes)
{
    ScratchFolder folder;
    const std::string zip = zipBytes(folder.path(), skinEntries());
    ASSERT_GT(zip.size(), 3 * 128u);
    writeBytes(folder / "Night Blue.zip", zip);
    const std::filesystem::path destination = folder / "Night Blue.qv_skin";
    writeBytes(destination, "an older skin file that is longer than nothing");

    const Core::CResult result = Merra::ConvertZipToSkinFile((folder / "Night Blue.zip").c_str(), destination.c_str());
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.sub_code, 0);
    EXPECT_EQ(result.message, "");
    EXPECT_FALSE(std::filesystem::exists(destination.string() + ".part"));

    const std::string out = fileBytes(destination);
    ASSERT_EQ(out.size(), zip.size());
    size_t scrambled = 0;
    for (size_t p = 0; p < out.size(); ++p) {
        const uint8_t key = uint8_t(out[p] ^ zip[p]);
        scrambled += key != 0;
        ASSERT_EQ(key, uint8_t(out[p % 128] ^ zip[p % 128])) << "at " << p;
    }
    EXPECT_GT(scrambled, 64u) << "the key stream is not all zero";
    EXPECT_NE(out.substr(0, 2), "PK");
}

TEST(SkinFileWriter, AFileReadThroughTheSkinFileEqualsTheSameFileThroughTheZip)
{
    ScratchFolder folder;
    writeBytes(folder / "Source.zip", zipBytes(folder.path(), skinEntries()));
    ASSERT_EQ(Merra::ConvertZipToSkinFile((folder / "Source.zip").c_str(), (folder / "Source.qv_skin").c_str()).code, 0);
    Merra::ISkinFileContainer* zip = Merra::CSkinFileContainer_ZIPFile::create((folder / "Source.zip").c_str());
    Merra::ISkinFileContainer* skin = Merra::CSkinFileContainer_QuorvelSkinFile::create((folder / "Source.qv_skin").c_str());
    for (const char* name : {"editor/skin.txt", "editor/large.txt", "#x("}) {
        SCOPED_TRACE(name);
        const ReadResult plain = readThrough(*zip, name);
        const ReadResult unscrambled = readThrough(*skin, name);
        EXPECT_TRUE(plain.found);
        EXPECT_TRUE(unscrambled.found);
        EXPECT_EQ(unscrambled.bytes, plain.bytes);
    }
    zip->release();
    skin->release();
}

TEST(SkinFileWriter, ASourceThatIsNoZipOrCannotBeReadFailsAndWritesNothing)
{
    ScratchFolder folder;
    testsupport::PngLayout pixel;
    pixel.samples = {1, 2, 3, 255};
    writeBytes(folder / "picture.zip", testsupport::encodePng(pixel));
    writeBytes(folder / "empty.zip", "");
    writeBytes(folder / "one.zip", "P");
    std::filesystem::create_directory(folder / "folder.zip");
    struct Row {
        const char* source;
        int32_t subCode;
        const char* message;
    };
    const Row rows[] = {
        {"picture.zip", 1, "zip file has wrong format"},
        {"one.zip", 1, "zip file has wrong format"},
        {"empty.zip", 3, "cannot read source file"},
        {"missing.zip", 3, "cannot read source file"},
        {"folder.zip", 3, "cannot read source file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const std::filesystem::path destination = folder / "Out.qv_skin";
        const Core::CResult result = Merra::ConvertZipToSkinFile((folder / row.source).c_str(), destination.c_str());
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.sub_code, row.subCode);
        EXPECT_EQ(result.message, row.message);
        expectNoFileWritten(destination);
    }
}

TEST(SkinFileWriter, AnUnwritableDestinationFailsAndLeavesTheFileThereAsItWas)
{
    ScratchFolder folder;
    writeBytes(folder / "Source.zip", zipBytes(folder.path(), skinEntries()));
    const std::string source = (folder / "Source.zip").string();

    const std::filesystem::path nowhere = folder / "no such folder" / "Out.qv_skin";
    Core::CResult result = Merra::ConvertZipToSkinFile(source.c_str(), nowhere.c_str());
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.sub_code, 2);
    EXPECT_EQ(result.message, "cannot write destination file");
    expectNoFileWritten(nowhere);

    // A write cut short (a full disk) must neither truncate nor replace the published file.
    const std::filesystem::path existing = folder / "Existing.qv_skin";
    const std::string before = "the skin file published last week, kept byte for byte";
    writeBytes(existing, before);
    {
        const testsupport::FileSizeLimit limit(100);
        result = Merra::ConvertZipToSkinFile(source.c_str(), existing.c_str());
    }
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.sub_code, 2);
    EXPECT_EQ(result.message, "cannot write destination file");
    EXPECT_EQ(fileBytes(existing), before);
    EXPECT_FALSE(std::filesystem::exists(existing.string() + ".part"));

    // A folder in the destination's place is never written into or replaced.
    std::filesystem::create_directory(folder / "Folder.qv_skin");
    result = Merra::ConvertZipToSkinFile(source.c_str(), (folder / "Folder.qv_skin").c_str());
    EXPECT_EQ(result.sub_code, 2);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Folder.qv_skin"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Folder.qv_skin.part"));
}

}  // namespace skinarchivetest
