#include "framework/CFileFormat.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CoreTestSupport.h"

TEST(CFileFormat, ReadsAndWritesWholeFiles)
{
    coretest::TemporaryFolder folder("quorvel-fileformat");
    Ostra::CFileFormat format;
    EXPECT_STREQ(format.getExtension(), ".none");
    const std::string path = folder / "data.bin";
    const std::string content("binary\0content", 14);
    ASSERT_TRUE(format.writeFile(path.c_str(), reinterpret_cast<const uint8_t*>(content.data()), 14));
    uint8_t* data = nullptr;
    int64_t size = 0;
    ASSERT_TRUE(format.readFile(path.c_str(), &data, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)), content);
    format.freeBuffer(data);
    format.freeBuffer(nullptr);

    uint8_t marker = 0;
    data = &marker;
    size = 77;
    EXPECT_FALSE(format.readFile((folder / "missing.bin").c_str(), &data, &size));
    EXPECT_EQ(data, &marker) << "outputs stay untouched when the file cannot be opened";
    EXPECT_EQ(size, 77);
    EXPECT_FALSE(format.writeFile((folder / "no/folder/x.bin").c_str(), data, 1));
}

TEST(CFileFormat, TheHeaderFormIsWriteOnlyThroughTheArchive)
{
    Ostra::CFileFormatCppHeader header;
    EXPECT_STREQ(header.getExtension(), ".h");
    uint8_t* data = nullptr;
    int64_t size = 0;
    EXPECT_FALSE(header.readFile("/anything", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(header.writeFile("/anything", nullptr, 0));
}
