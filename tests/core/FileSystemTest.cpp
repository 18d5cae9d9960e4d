#include "CORE/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CoreTestSupport.h"
#include "platform/os/OsFileSystem.h"

namespace fs = std::filesystem;

namespace {

using testsupport::EnvironmentOverride;

std::string content(int bytes)
{
    std::string text(static_cast<size_t>(bytes), 0);
    for (int i = 0; i < bytes; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
    return text;
}

// Names in a folder, to show that no temporary copy is left behind.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FileSystem, ExistenceAndSize)
{
    coretest::TemporaryFolder folder;
    const std::string file = folder.write("five.bin", "12345");
    const std::string sub = folder.makeFolder("sub");
    EXPECT_EQ(Core::get_file_size(file.c_str()), 5u);
    EXPECT_EQ(Core::get_file_size((folder / "missing").c_str()), 0u);
    EXPECT_EQ(Core::get_file_size(sub.c_str()), 0u);
    EXPECT_TRUE(Core::file_exists(file.c_str()));
    EXPECT_TRUE(Core::file_exists(sub.c_str()));
    EXPECT_TRUE(Core::file_exists_str(file));
    EXPECT_FALSE(Core::file_exists((folder / "missing").c_str()));

    struct Row {
        std::string path;
        bool expected;
    } rows[] = {
        {sub, true}, {sub + "/", true}, {sub + "\\", true}, {file, false}, {"", false}, {folder / "missing", false},
        {"/", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(Core::directory_exists(row.path.c_str()), row.expected);
    }
}

TEST(FileSystem, CreateDirectories)
{
    coretest::TemporaryFolder folder;
    EXPECT_TRUE(Core::create_directories((folder.str() + "\\a\\b").c_str()));
    EXPECT_TRUE(fs::is_directory(folder / "a/b"));
    // Existing folders, and the root, still give true.
    EXPECT_TRUE(Core::create_directories((folder.str() + "/a/b/").c_str()));
    EXPECT_TRUE(Core::create_directories("/"));
    // A file in the way: the whole path is not a folder afterwards.
    folder.write("file", "x");
    EXPECT_FALSE(Core::create_directories((folder.str() + "/file/sub").c_str()));
    EXPECT_FALSE(Core::create_directories(""));
}

TEST(FileSystem, RemoveDirectoryRecursive)
{
    coretest::TemporaryFolder folder;
    folder.write("tree/a.txt", "a");
    folder.write("tree/.hidden", "h");
    folder.write("tree/S/T/deep.bin", "d");
    folder.makeFolder("tree/empty");
    const std::string outside = folder.write("outside/keep.txt", "keep");
    fs::create_directory_symlink(folder / "outside", folder / "tree/S/link");

    EXPECT_TRUE(Core::remove_directory_recursive((folder / "tree").c_str()));
    EXPECT_FALSE(fs::exists(folder / "tree"));
    // A link inside the tree goes; what it points to stays.
    EXPECT_EQ(coretest::readWholeFile(outside), "keep");

    EXPECT_FALSE(Core::remove_directory_recursive((folder / "tree").c_str()));
}

TEST(FileSystem, RemoveFile)
{
    coretest::TemporaryFolder folder;
    const std::string file = folder.write("f", "x");
    const std::string sub = folder.makeFolder("sub");
    EXPECT_TRUE(Core::remove_file(file.c_str()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(Core::remove_file(file.c_str()));
    EXPECT_FALSE(Core::remove_file(sub.c_str()));
    EXPECT_TRUE(fs::is_directory(sub));
}

// Moves on one file system and through the copying path that moves across file systems take.
class MoveFile : public testing::TestWithParam<bool> {
protected:
    bool move(const std::string& source, const std::string& target, bool overwrite)
    {
        return GetParam() ? os::moveFileByCopying(source.c_str(), target.c_str(), overwrite)
                          : Core::move_file(source, target, overwrite);
    }
    coretest::TemporaryFolder folder;
};

TEST_P(MoveFile, OverwriteReplacesTheTarget)
{
    const std::string source = folder.write("source", "new data");
    const std::string target = folder.write("target", "old data that is longer");
    EXPECT_TRUE(move(source, target, true));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(coretest::readWholeFile(target), "new data");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"target"}));

    const std::string second = folder.write("second", "2");
    EXPECT_TRUE(move(second, folder / "fresh", true));
    EXPECT_EQ(coretest::readWholeFile(folder / "fresh"), "2");
}

TEST_P(MoveFile, WithoutOverwriteAnExistingTargetStays)
{
    const std::string source = folder.write("source", "new data");
    const std::string target = folder.write("target", "old data");
    EXPECT_FALSE(move(source, target, false));
    EXPECT_EQ(coretest::readWholeFile(source), "new data");
    EXPECT_EQ(coretest::readWholeFile(target), "old data");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"source", "target"}));

    EXPECT_TRUE(move(source, folder / "fresh", false));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(coretest::readWholeFile(folder / "fresh"), "new data");
}

TEST_P(MoveFile, FailuresKeepTheSource)
{
    const std::string source = folder.write("source", "data");
    EXPECT_FALSE(move(source, folder / "no/such/folder/target", true));
    EXPECT_FALSE(move(folder / "missing", folder / "target", true));
    EXPECT_EQ(coretest::readWholeFile(source), "data");
    // Onto itself, also under another name of the same file: nothing is lost.
    EXPECT_TRUE(move(source, source, true));
    EXPECT_TRUE(move(source, folder.str() + "/./source", true));
    EXPECT_FALSE(move(source, source, false));
    EXPECT_EQ(coretest::readWholeFile(source), "data");
}

INSTANTIATE_TEST_SUITE_P(Paths, MoveFile, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Copying" : "Renaming"; });

TEST(FileSystem, MoveAcrossFileSystems)
{
    // /dev/shm is a memory file system on most Linux machines; without it there is nothing to test.
    struct stat shm {}, temporary {};
    coretest::TemporaryFolder folder;
    if (stat("/dev/shm", &shm) != 0 || stat(folder.str().c_str(), &temporary) != 0 || shm.st_dev == temporary.st_dev)
        GTEST_SKIP() << "no second file system";
    char pattern[] = "/dev/shm/quorvel-move-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path other = pattern;

    const std::string source = folder.write("source", content(5000));
    const std::string taken = (other / "taken").string();
    { std::ofstream(taken) << "keep me"; }
    EXPECT_FALSE(Core::move_file(source, taken, false));
    EXPECT_EQ(coretest::readWholeFile(taken), "keep me");
    EXPECT_TRUE(fs::exists(source));

    EXPECT_TRUE(Core::move_file(source, taken, true));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(coretest::readWholeFile(taken), content(5000));

    const std::string back = folder / "back";
    EXPECT_TRUE(Core::move_file(taken, back, false));
    EXPECT_EQ(coretest::readWholeFile(back), content(5000));
    EXPECT_TRUE(fs::is_empty(other));
    fs::remove_all(other);
}

TEST(FileSystem, QueryFileAccess)
{
    coretest::TemporaryFolder folder;
    const std::string normal = folder.write("normal", "x");
    const std::string readOnly = folder.write("read-only", "x");
    const std::string program = folder.write("program", "x");
    fs::permissions(normal, fs::perms(0644));
    fs::permissions(readOnly, fs::perms(0444));
    fs::permissions(program, fs::perms(0755));
    uint32_t result = 99;
    EXPECT_EQ(Core::query_file_access_path(&result, normal.c_str()), 8u + 4u + 2u);
    EXPECT_EQ(result, 14u);
    EXPECT_EQ(Core::query_file_access(&result, "%s/%s", folder.str().c_str(), "read-only"), 8u + 4u);
    EXPECT_EQ(Core::query_file_access_path(&result, program.c_str()), 8u + 4u + 2u + 1u);
    EXPECT_EQ(Core::query_file_access_path(&result, (folder / "missing").c_str()), 0u);
    EXPECT_EQ(result, 0u);
}

TEST(FileSystem, CopyWithProgress)
{
    coretest::TemporaryFolder folder;
    const std::string source = folder.write("source", content(1300));
    const std::string target = folder.write("target", content(4000));
    std::vector<float> progress;
    int asked = 0;
    EXPECT_TRUE(Core::copy_file_with_progress(
        source.c_str(), target.c_str(), [&] { return ++asked > 0; }, [&](float f) { progress.push_back(f); }, true));
    EXPECT_EQ(coretest::readWholeFile(target), content(1300)) << "nothing of the former target stays";
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_FLOAT_EQ(progress[0], 512.0f / 1300.0f);
    EXPECT_FLOAT_EQ(progress[1], 1024.0f / 1300.0f);
    EXPECT_FLOAT_EQ(progress[2], 1.0f);
    EXPECT_EQ(asked, 3);

    // Both callables may be empty.
    EXPECT_TRUE(Core::copy_file_with_progress(source.c_str(), (folder / "plain").c_str(), {}, {}, false));
    EXPECT_EQ(coretest::readWholeFile(folder / "plain"), content(1300));
    EXPECT_TRUE(Core::copy_file(source.c_str(), (folder / "copy").c_str()));
    EXPECT_EQ(coretest::readWholeFile(folder / "copy"), content(1300));
}

TEST(FileSystem, CopyEdgeCases)
{
    coretest::TemporaryFolder folder;
    const std::string empty = folder.write("empty", "");
    int calls = 0;
    EXPECT_TRUE(Core::copy_file_with_progress(
        empty.c_str(), (folder / "empty-copy").c_str(), [&] { return ++calls > 0; }, [&](float) { ++calls; }, true));
    EXPECT_TRUE(fs::exists(folder / "empty-copy"));
    EXPECT_EQ(fs::file_size(folder / "empty-copy"), 0u);
    EXPECT_EQ(calls, 0);

    const std::string source = folder.write("source", content(2000));
    EXPECT_FALSE(Core::copy_file_with_progress(source.c_str(), (folder / "cancelled").c_str(), [] { return false; }, {}, true));
    EXPECT_FALSE(fs::exists(folder / "cancelled"));
    EXPECT_TRUE(Core::copy_file_with_progress(source.c_str(), (folder / "partial").c_str(), [] { return false; }, {}, false));
    EXPECT_EQ(coretest::readWholeFile(folder / "partial"), content(512));

    EXPECT_FALSE(Core::copy_file((folder / "missing").c_str(), (folder / "never").c_str()));
    EXPECT_FALSE(fs::exists(folder / "never"));
    EXPECT_FALSE(Core::copy_file(source.c_str(), folder.makeFolder("dir").c_str()));
    // A file copied onto itself would be emptied by opening the target.
    EXPECT_FALSE(Core::copy_file(source.c_str(), (folder.str() + "/./source").c_str()));
    EXPECT_EQ(coretest::readWholeFile(source), content(2000));
}

TEST(FileSystem, WholeFileBytes)
{
    coretest::TemporaryFolder folder;
    const std::string path = folder / "bytes.bin";
    EXPECT_EQ(Core::read_file_bytes((folder / "missing").c_str(), nullptr, 4), 4);
    EXPECT_EQ(Core::write_file_bytes(path.c_str(), "abcdef", 6), 0);
    char buffer[10];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Core::read_file_bytes(path.c_str(), buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "abcdef####");
    EXPECT_EQ(Core::read_file_bytes((folder / "missing").c_str(), buffer, 4), -1);
    EXPECT_EQ(Core::write_file_bytes(folder.makeFolder("dir").c_str(), "x", 1), -1);
}

TEST(FileSystem, SpecialFoldersUnderTheDataRoot)
{
    coretest::TemporaryFolder folder;
    EnvironmentOverride environment;
    environment.set("QUORVEL_DATA_ROOT", folder.str().c_str());
    char out[260];
    EXPECT_STREQ(Core::get_special_folder(out, 2, "Sub/"), (folder.str() + "/PublicDocuments/Sub/").c_str());
    EXPECT_STREQ(Core::get_special_folder(out, 3, nullptr), (folder.str() + "/ProgramData/").c_str());
    EXPECT_STREQ(Core::get_special_folder(out, 0, "x.txt"), (folder.str() + "/Desktop/x.txt").c_str());
    EXPECT_STREQ(Core::get_special_folder(out, 1, ""), (folder.str() + "/CommonFiles/").c_str());
    EXPECT_STREQ(Core::get_special_folder(out, 7, "Sub/"), "");
    EXPECT_STREQ(Core::get_special_folder(out, -1, nullptr), "");

    const char* shared = Core::get_special_folder_static(nullptr, 3, "Brennix/KDR Quorvel/config.xml");
    EXPECT_STREQ(shared, (folder.str() + "/ProgramData/Brennix/KDR Quorvel/config.xml").c_str());
    EXPECT_EQ(Core::get_special_folder_static(out, 0, nullptr), out);

    // A result that does not fit the buffer is not cut to another path.
    const std::string longSub(300, 's');
    EXPECT_STREQ(Core::get_special_folder(out, 2, longSub.c_str()), "");
    std::vector<char> large(2048);
    EXPECT_EQ(std::strlen(Core::get_special_folder(large.data(), 2, longSub.c_str(), large.size())),
              folder.str().size() + std::strlen("/PublicDocuments/") + 300);
}

TEST(FileSystem, SpecialFoldersUnderXdgFolders)
{
    EnvironmentOverride environment;
    environment.set("QUORVEL_DATA_ROOT", nullptr);
    environment.set("HOME", "/home/musician");
    environment.set("XDG_DATA_HOME", nullptr);
    char out[260];
    EXPECT_STREQ(Core::get_special_folder(out, 0, nullptr), "/home/musician/Desktop/");
    EXPECT_STREQ(Core::get_special_folder(out, 2, nullptr), "/home/musician/Documents/");
    EXPECT_STREQ(Core::get_special_folder(out, 3, nullptr), "/home/musician/.local/share/");
    environment.set("XDG_DATA_HOME", "/data/xdg");
    EXPECT_STREQ(Core::get_special_folder(out, 3, nullptr), "/data/xdg/");
    EXPECT_STREQ(Core::get_special_folder(out, 1, nullptr), "/data/xdg/CommonFiles/");
    environment.set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_STREQ(Core::get_special_folder(out, 3, nullptr), "/home/musician/.local/share/");
}

TEST(FileSystem, FailedSpecialFolderLookupIsEmpty)
{
    EnvironmentOverride environment;
    environment.set("QUORVEL_DATA_ROOT", nullptr);
    environment.set("HOME", nullptr);
    environment.set("XDG_DATA_HOME", nullptr);
    char out[260] = "stale";
    EXPECT_STREQ(Core::get_special_folder(out, 0, "file.txt"), "");
    std::strcpy(out, "stale");
    EXPECT_STREQ(Core::get_special_folder_static(out, 3, "Brennix/"), "");
    EXPECT_STREQ(Core::get_special_folder_static(nullptr, 2, "Sub/"), "");
}
