/*
 * Checks that whole files survive a round trip through CFileFormat, what its calls do when a file
 * cannot be opened, and that the C-header variant neither reads nor writes through them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/CFileFormat.h"
#include "support/TestSupport.h"

namespace {

TEST(CFileFormatTest, WholeFilesGoOutAndComeBack)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("file-format");
    const std::string path = (folder / "blob.bin").string();
    // The zero byte after four characters and the 0xFF would expose any handling as text; sizeof
    // counts the final terminator too.
    const char content[] = "ppst\0binary\xFF bytes";
    Ostra::CFileFormat format;
    EXPECT_STREQ(format.getExtension(), ".none");
    ASSERT_TRUE(format.writeFile(path.c_str(), content, sizeof content));

    uint8_t* data = nullptr;
    int32_t size = 0;
    format.readFile(path.c_str(), &data, &size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, static_cast<int32_t>(sizeof content));
    EXPECT_EQ(std::memcmp(data, content, sizeof content), 0);
    format.freeBuffer(data);
    format.freeBuffer(nullptr);

    ASSERT_TRUE(format.writeFile(path.c_str(), nullptr, 0));
    format.readFile(path.c_str(), &data, &size);
    // The size was 19 before, and a failed read would have left it so; 0 shows that the file was
    // read and its old content replaced.
    EXPECT_EQ(size, 0) << "an empty file reads as an empty array";
    format.freeBuffer(data);
    std::filesystem::remove_all(folder);
}

TEST(CFileFormatTest, AFileThatCannotBeOpenedLeavesTheOutputsUntouched)
{
    Ostra::CFileFormat format;
    // The marker and 77 are recognisable start values. As a failed read reports nothing else,
    // callers must initialise both outputs to notice it.
    uint8_t marker = 0;
    uint8_t* data = &marker;
    int32_t size = 77;
    format.readFile("/nonexistent/folder/file.bin", &data, &size);
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(size, 77);
    EXPECT_FALSE(format.writeFile("/nonexistent/folder/file.bin", "x", 1));
    EXPECT_FALSE(format.writeFile(nullptr, "x", 1));
}

TEST(CFileFormatTest, TheHeaderFormIsWrittenOnlyByTheArchive)
{
    Ostra::CFileFormatCppHeader header;
    EXPECT_STREQ(header.getExtension(), ".h");
    uint8_t* data = nullptr;
    int32_t size = 5;
    header.readFile("/anything", &data, &size);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_FALSE(header.writeFile("/anything", "x", 1));
}

}  // namespace
