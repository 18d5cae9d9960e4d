/*
 * Checks that the file stream reads and seeks but refuses writes, and that it has defined answers
 * while closed, on an empty file and after reopening.
 */
#include "CORE/CFileDataStream.h"

#include <gtest/gtest.h>

#include <memory>

#include "CoreTestSupport.h"

TEST(CFileDataStream, ReadsAFile)
{
    coretest::TemporaryFolder folder;
    // The "%s" in the name shows that open takes the path literally and not as a format.
    const std::string path = folder.write("100%s.bin", "0123456789");
    std::unique_ptr<Core::IStreamInterface> stream = std::make_unique<Core::CFileDataStream>();
    ASSERT_TRUE(static_cast<Core::CFileDataStream&>(*stream).open(path.c_str()));
    EXPECT_FALSE(stream->supports_write());
    EXPECT_EQ(stream->size(), 10);
    EXPECT_FALSE(stream->at_end());
    char out[16] = {};
    EXPECT_EQ(stream->read(out, 4), 4);
    EXPECT_STREQ(out, "0123");
    EXPECT_EQ(stream->write("xy", 2), 0);

    // Origin 1 counts from the position, 4 + 2 = 6, and origin 2 from the end, 10 - 3 = 7. The new
    // position is returned.
    EXPECT_EQ(stream->seek(2, 1), 6);
    EXPECT_EQ(stream->seek(-3, 2), 7);
    EXPECT_EQ(stream->seek(5, 7), 5) << "an unknown origin counts from the start";
    EXPECT_EQ(stream->read(out, 16), 5);
    EXPECT_TRUE(stream->at_end());
    EXPECT_EQ(stream->read(out, 16), 0);
    EXPECT_EQ(coretest::readWholeFile(path), "0123456789");
}

TEST(CFileDataStream, EmptyMissingAndReopened)
{
    coretest::TemporaryFolder folder;
    Core::CFileDataStream stream;
    char out[4];
    EXPECT_TRUE(stream.at_end());
    EXPECT_EQ(stream.read(out, 4), 0);
    EXPECT_EQ(stream.seek(0, 0), -1);
    EXPECT_EQ(stream.size(), -1);

    EXPECT_FALSE(stream.open((folder / "missing").c_str()));
    EXPECT_FALSE(stream.open(folder.makeFolder("dir").c_str()));

    ASSERT_TRUE(stream.open(folder.write("empty", "").c_str()));
    EXPECT_TRUE(stream.at_end());
    EXPECT_EQ(stream.size(), 0);

    // Opening again needs no close; size and position then belong to the new file.
    ASSERT_TRUE(stream.open(folder.write("second", "ab").c_str()));
    EXPECT_EQ(stream.size(), 2);
    EXPECT_EQ(stream.read(out, 4), 2);
    EXPECT_EQ(out[0], 'a');
}
