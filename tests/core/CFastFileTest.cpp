#include "CORE/CFastFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "platform/os/OsResources.h"

namespace {

// The table bytes of a seed, read off by scrambling zeros at positions 0..127.
std::vector<uint8_t> tableOf(const Core::CFastFile& file)
{
    std::vector<uint8_t> table(128, 0);
    file.apply_xor(table.data(), table.size(), 0);
    return table;
}

}  // namespace

TEST(CFastFile, OpenFlags)
{
    coretest::TemporaryFolder folder;
    const std::string existing = folder.write("existing.bin", "old content");
    Core::CFastFile file;

    // 2: an existing file is emptied.
    ASSERT_TRUE(file.open_path(existing.c_str(), Core::CFastFile::kWrite));
    EXPECT_EQ(file.size(), 0);
    file.close();

    // 10: the old content stays, the position is 0 until the caller seeks to the end.
    folder.write("existing.bin", "old");
    ASSERT_TRUE(file.open_path(existing.c_str(), Core::CFastFile::kWrite | Core::CFastFile::kKeepContents));
    EXPECT_EQ(file.size(), 3);
    EXPECT_EQ(file.get_position(), 0u);
    EXPECT_EQ(file.seek(0, 2), 3);
    char more[] = "+new";
    EXPECT_EQ(file.write(more, 4), 4u);
    EXPECT_EQ(file.size(), 7);  // follows the writes
    char back[4];
    EXPECT_EQ(file.read(back, 4), 0u) << "a file open for writing cannot be read";
    file.close();
    EXPECT_EQ(coretest::readWholeFile(existing), "old+new");

    // Both writing forms create a missing file; reading needs one.
    ASSERT_TRUE(file.open("%s/created-%d.bin", Core::CFastFile::kWrite, folder.str().c_str(), 2));
    EXPECT_TRUE(std::filesystem::exists(folder / "created-2.bin"));
    ASSERT_TRUE(file.open_path((folder / "created-10.bin").c_str(), 10));
    EXPECT_TRUE(std::filesystem::exists(folder / "created-10.bin"));
    EXPECT_FALSE(file.open_path((folder / "missing.bin").c_str(), Core::CFastFile::kShareRead));
    EXPECT_EQ(file.get_state(), Core::CFastFile::kStateOpenFailed);
    EXPECT_FALSE(file.is_open());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.bin"));

    // 5 reads like 1.
    ASSERT_TRUE(file.open_path(existing.c_str(), 5));
    EXPECT_EQ(file.get_state(), Core::CFastFile::kStateNormal);
    char content[8] = {};
    EXPECT_EQ(file.read(content, sizeof content), 7u);
    EXPECT_STREQ(content, "old+new");
}

TEST(CFastFile, AFolderNeverOpens)
{
    coretest::TemporaryFolder folder;
    const std::string sub = folder.makeFolder("sub");
    for (uint32_t flags : {1u, 2u, 5u, 10u}) {
        SCOPED_TRACE(flags);
        Core::CFastFile file;
        EXPECT_FALSE(file.open_path(sub.c_str(), flags));
        EXPECT_FALSE(file.open_path((sub + "/").c_str(), flags));
        EXPECT_EQ(file.get_state(), Core::CFastFile::kStateOpenFailed);
        EXPECT_EQ(file.size(), -1);
    }
    EXPECT_TRUE(std::filesystem::is_directory(sub));
}

TEST(CFastFile, PathsAreFormatsOrLiteralText)
{
    coretest::TemporaryFolder folder;
    const std::string odd = folder.write("100%s and %n.txt", "odd");
    Core::CFastFile file;
    EXPECT_TRUE(file.open_path(odd.c_str(), 1));
    EXPECT_TRUE(file.open("%s", 1, odd.c_str()));
    uint64_t size = 0;
    void* data = file.read_all_path(odd.c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3u);
    std::free(data);

    // Backslashes separate folders like slashes.
    folder.write("a/b.txt", "b");
    EXPECT_TRUE(file.open_path((folder.str() + "\\a\\b.txt").c_str(), 1));

    // A formatted path that does not fit is refused, never cut to another name.
    const std::string longName(5000, 'x');
    EXPECT_FALSE(file.open("%s/%s", 2, folder.str().c_str(), longName.c_str()));
    EXPECT_EQ(file.get_state(), Core::CFastFile::kStateOpenFailed);
}

TEST(CFastFile, ScrambledWriteAndReadWithTheSameSeed)
{
    coretest::TemporaryFolder folder;
    const std::string path = folder / "scrambled.bin";
    std::vector<uint8_t> plain(300);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7 + 1);

    Core::CFastFile writer;
    writer.set_xor_seed(0x5EED1234);
    const std::vector<uint8_t> table = tableOf(writer);
    std::vector<uint8_t> buffer = plain;
    ASSERT_TRUE(writer.open_path(path.c_str(), 2));
    EXPECT_EQ(writer.write(buffer.data(), 100), 100u);
    EXPECT_EQ(writer.write(buffer.data() + 100, 200), 200u);
    writer.close();
    EXPECT_EQ(buffer, plain) << "the caller's bytes come back unchanged";

    // Stored byte p is the plain byte XOR table[p mod 128].
    const std::string stored = coretest::readWholeFile(path);
    ASSERT_EQ(stored.size(), plain.size());
    for (size_t p = 0; p < plain.size(); ++p)
        ASSERT_EQ(static_cast<uint8_t>(stored[p]), plain[p] ^ table[p % 128]) << p;

    // The seed survives close and reopen; a reader that starts in the middle still decodes.
    ASSERT_TRUE(writer.open_path(path.c_str(), 1));
    EXPECT_EQ(writer.seek(126, 0), 126);
    uint8_t four[4];
    EXPECT_EQ(writer.read(four, 4), 4u);
    EXPECT_EQ(std::vector<uint8_t>(four, four + 4), std::vector<uint8_t>(plain.begin() + 126, plain.begin() + 130));

    uint64_t size = 0;
    uint8_t* whole = static_cast<uint8_t*>(writer.read_all_path(path.c_str(), &size));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(whole, whole + size), plain);
    std::free(whole);
}

TEST(CFastFile, XorTable)
{
    Core::CFastFile file;
    EXPECT_FALSE(file.is_xor_enabled());
    file.set_xor_seed(42);
    EXPECT_TRUE(file.is_xor_enabled());
    const std::vector<uint8_t> table = tableOf(file);
    EXPECT_NE(table, std::vector<uint8_t>(128, 0));

    // Four bytes at stream position 126 use table bytes 126, 127, 0 and 1.
    uint8_t zeros[4] = {};
    file.apply_xor(zeros, 4, 126);
    EXPECT_EQ(std::vector<uint8_t>(zeros, zeros + 4), (std::vector<uint8_t>{table[126], table[127], table[0], table[1]}));

    // Seed 0 turns scrambling off without clearing the table; the same seed gives the same table.
    file.set_xor_seed(0);
    EXPECT_FALSE(file.is_xor_enabled());
    EXPECT_EQ(tableOf(file), std::vector<uint8_t>(128, 0));
    file.set_xor_seed(43);
    EXPECT_NE(tableOf(file), table);
    file.set_xor_seed(42);
    EXPECT_EQ(tableOf(file), table);

    uint8_t untouched[2] = {9, 9};
    file.apply_xor(untouched, 0, 5);
    EXPECT_EQ(untouched[0], 9);
}

TEST(CFastFile, ViewSeeksClampInsideTheView)
{
    uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Core::CFastFile view;
    EXPECT_EQ(view.open_memory(data, sizeof data), 1);
    EXPECT_TRUE(view.is_open());
    EXPECT_EQ(view.size(), 10);

    EXPECT_EQ(view.seek(10, 0), 9);
    uint8_t out[16];
    EXPECT_EQ(view.read(out, 16), 1u);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(view.read(out, 16), 0u);

    struct Row {
        int64_t start;
        int64_t offset;
        int origin;
        int64_t expected;
    } rows[] = {
        {0, 4, 0, 4},  {0, -3, 0, 0}, {5, 2, 1, 7},  {5, -20, 1, 0}, {5, 100, 1, 9},
        {0, -1, 2, 9}, {0, 0, 2, 9},  {0, -4, 2, 6}, {0, -30, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.start) + " " + std::to_string(row.offset) + " " + std::to_string(row.origin));
        view.seek(row.start, 0);
        EXPECT_EQ(view.seek(row.offset, row.origin), row.expected);
        EXPECT_EQ(view.get_position(), static_cast<uint64_t>(row.expected));
    }

    Core::CFastFile empty;
    empty.open_memory(data, 0);
    EXPECT_EQ(empty.seek(3, 0), 0);
    EXPECT_EQ(empty.read(out, 4), 0u);
}

TEST(CFastFile, ViewWritesNeverGrowAndScramble)
{
    uint8_t data[8] = {};
    Core::CFastFile view;
    view.open_memory(data, sizeof data);
    view.seek(5, 0);
    uint8_t source[20];
    std::memset(source, 0xAB, sizeof source);
    EXPECT_EQ(view.write(source, sizeof source), 3u);
    EXPECT_EQ(data[4], 0);
    EXPECT_EQ(data[5], 0xAB);
    EXPECT_EQ(data[7], 0xAB);

    view.set_xor_seed(7);
    const std::vector<uint8_t> table = tableOf(view);
    view.seek(0, 0);
    EXPECT_EQ(view.write(source, 2), 2u);
    EXPECT_EQ(data[0], 0xAB ^ table[0]);
    EXPECT_EQ(data[1], 0xAB ^ table[1]);
    view.seek(0, 0);
    uint8_t back[2];
    EXPECT_EQ(view.read(back, 2), 2u);
    EXPECT_EQ(back[0], 0xAB);
    EXPECT_EQ(back[1], 0xAB);
}

TEST(CFastFile, ClosedObject)
{
    Core::CFastFile file;
    uint8_t byte = 1;
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.read(&byte, 1), 0u);
    EXPECT_EQ(file.write(&byte, 1), 0u);
    EXPECT_EQ(file.seek(0, 0), -1);
    EXPECT_EQ(file.size(), -1);
    EXPECT_EQ(file.close(), 0);

    coretest::TemporaryFolder folder;
    const std::string path = folder.write("f", "abc");
    ASSERT_TRUE(file.open_path(path.c_str(), 1));
    EXPECT_NE(file.close(), 0);
    EXPECT_EQ(file.close(), 0);
    file.open_memory(&byte, 1);
    EXPECT_EQ(file.close(), 0) << "a view is only forgotten";
    EXPECT_EQ(byte, 1);
}

TEST(CFastFile, FileSeeksFollowTheSystem)
{
    coretest::TemporaryFolder folder;
    const std::string path = folder.write("f", "0123456789");
    Core::CFastFile file;
    ASSERT_TRUE(file.open_path(path.c_str(), 1));
    EXPECT_EQ(file.seek(4, 0), 4);
    EXPECT_EQ(file.seek(-1, 1), 3);
    EXPECT_EQ(file.seek(-2, 2), 8);
    // A refused seek reports -1 and leaves the position at the system's file pointer.
    EXPECT_EQ(file.seek(-100, 0), -1);
    EXPECT_EQ(file.get_position(), 8u);
    char two[3] = {};
    EXPECT_EQ(file.read(two, 2), 2u);
    EXPECT_STREQ(two, "89");
    EXPECT_EQ(file.seek(20, 0), 20) << "files, unlike views, may be sought past their end";
    EXPECT_EQ(file.read(two, 2), 0u);
}

TEST(CFastFile, WholeFileReadAndWrite)
{
    coretest::TemporaryFolder folder;
    Core::CFastFile file;
    uint64_t size = 99;

    const std::string empty = folder.write("empty", "");
    char* data = static_cast<char*>(file.read_all("%s", &size, empty.c_str()));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(data[0], 0);
    std::free(data);
    EXPECT_FALSE(file.is_open());

    const std::string text = folder.write("text.txt", "line one\nline two");
    data = static_cast<char*>(file.read_all_path(text.c_str(), &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 17u);
    EXPECT_STREQ(data, "line one\nline two");
    std::free(data);

    size = 99;
    EXPECT_EQ(file.read_all_path((folder / "missing").c_str(), &size), nullptr);
    EXPECT_EQ(size, 0u);

    // The buffer is freed when asked, also when the file cannot be opened (the leak checker
    // of the test build sees any block left over).
    void* owned = std::malloc(5);
    std::memcpy(owned, "hello", 5);
    EXPECT_EQ(file.write_all("%s/out.bin", owned, 5, true, folder.str().c_str()), 5u);
    EXPECT_EQ(coretest::readWholeFile(folder / "out.bin"), "hello");
    char kept[] = "hi";
    EXPECT_EQ(file.write_all_path((folder / "out.bin").c_str(), kept, 2, false), 2u);
    EXPECT_EQ(coretest::readWholeFile(folder / "out.bin"), "hi");
    folder.makeFolder("dir");
    EXPECT_EQ(file.write_all_path((folder / "dir").c_str(), std::malloc(4), 4, true), 0u);
    EXPECT_FALSE(file.is_open());
}

TEST(CFastFile, ModuleResources)
{
    static const char blob[] = "built-in bytes";
    os::registerResource("QV_TEST_RESOURCE", blob, sizeof blob);
    const os::ModuleHandle module = os::moduleContaining(reinterpret_cast<const void*>(&tableOf));

    coretest::TemporaryFolder folder;
    const std::string path = folder.write("f", "x");
    Core::CFastFile file;
    ASSERT_TRUE(file.open_path(path.c_str(), 1));
    uint64_t size = 0;
    const void* found = file.open_resource_data(module, "qv_test_%s", &size, "Resource");
    EXPECT_EQ(found, blob);
    EXPECT_EQ(size, sizeof blob);
    EXPECT_FALSE(file.is_open()) << "the object itself stays closed";

    size = 7;
    EXPECT_EQ(file.open_resource_data_path(module, "QV_TEST_MISSING", &size), nullptr);
    EXPECT_EQ(size, 0u);
}
