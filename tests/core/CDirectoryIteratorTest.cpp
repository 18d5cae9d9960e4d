#include "CORE/CDirectoryIterator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreTestSupport.h"

using Names = std::vector<std::string>;

namespace {

// Every name the iterator gives, in order.
Names iterate(const std::string& folder, uint32_t options)
{
    Core::CDirectoryIterator iterator(folder.c_str(), false, options);
    Names names;
    char buffer[260];
    while (iterator.next(buffer))
        names.emplace_back(buffer);
    return names;
}

// A tree with files and folders at three levels below the top, one hidden file and a folder
// whose name starts with two dots.
class DirectoryTree : public testing::Test {
protected:
    void SetUp() override
    {
        folder.write("a.txt", "a");
        folder.write("S/x.wav", "x");
        folder.write("S/T/y.wav", "y");
        folder.write("S/T/U/z.wav", "z");
        folder.write("..dots/k.txt", "k");
        folder.write(".hidden", "h");
    }
    coretest::TemporaryFolder folder;
};

TEST(CDirectoryIterator, ListFilesMarksFoldersAndKeepsDotEntries)
{
    coretest::TemporaryFolder folder;
    folder.write("f.txt", "1");
    folder.makeFolder("sub");
    Names names;
    Core::list_files(folder.str().c_str(), names);
    EXPECT_EQ(names, (Names{"/.", "/..", "f.txt", "/sub"}));

    // Appends to what the list holds.
    Core::list_files((folder.str() + "/").c_str(), names);
    EXPECT_EQ(names.size(), 8u);
}

TEST(CDirectoryIterator, OptionsHideHiddenEntries)
{
    coretest::TemporaryFolder folder;
    folder.write(".hidden", "1");
    folder.write("shown", "2");
    EXPECT_EQ(iterate(folder.str(), 0), (Names{"/.", "/..", "", "shown"}));
    EXPECT_EQ(iterate(folder.str(), Core::CDirectoryIterator::kReturnHidden), (Names{"/.", "/..", ".hidden", "shown"}));

    Core::CDirectoryIterator iterator(folder.str().c_str(), false, 0);
    Core::CFileFinderEntry entry;
    ASSERT_TRUE(iterator.next_entry(entry));  // "."
    ASSERT_TRUE(iterator.next_entry(entry));  // ".."
    ASSERT_TRUE(iterator.next_entry(entry));
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.path, folder.str() + "/");
    EXPECT_TRUE(entry.is_file());
}

TEST(CDirectoryIterator, EntriesCarryNamePathAndFlag)
{
    coretest::TemporaryFolder folder;
    folder.write("Kick.WAV", "1");
    folder.makeFolder("Loops");
    Core::CDirectoryIterator iterator((folder.str() + "\\").c_str(), false, 0);
    Core::CFileFinderEntry entry;
    std::vector<std::string> paths;
    while (iterator.next_entry(entry)) {
        if (entry.name_equals("Kick.WAV")) {
            EXPECT_TRUE(entry.is_file());
            EXPECT_TRUE(entry.has_extension("aif|wav"));
            EXPECT_FALSE(entry.name_equals("Kick.wav"));
            EXPECT_FALSE(entry.name_equals("Kick.WA"));
        }
        if (entry.name_equals("Loops")) {
            EXPECT_TRUE(entry.is_directory());
        }
        paths.push_back(entry.path);
    }
    const std::string base = folder.str() + "\\";
    EXPECT_EQ(paths, (Names{base + ".", base + "..", base + "Kick.WAV", base + "Loops"}));
}

TEST(CDirectoryIterator, MissingFolderAndRestart)
{
    coretest::TemporaryFolder folder;
    const std::string missing = folder / "missing";
    Core::CDirectoryIterator iterator(missing.c_str(), false, 0);
    char buffer[260];
    EXPECT_FALSE(iterator.next(buffer));
    EXPECT_FALSE(iterator.next(buffer));
    EXPECT_FALSE(std::filesystem::exists(missing));

    // The search is tried again on every step, so a folder that appears is then listed.
    folder.write("missing/one", "1");
    ASSERT_TRUE(iterator.next(buffer));
    EXPECT_STREQ(buffer, "/.");
    ASSERT_TRUE(iterator.next(buffer));
    ASSERT_TRUE(iterator.next(buffer));
    EXPECT_STREQ(buffer, "one");
    EXPECT_FALSE(iterator.next(buffer));
    EXPECT_FALSE(iterator.next(buffer));

    iterator.close();
    ASSERT_TRUE(iterator.next(buffer));
    EXPECT_STREQ(buffer, "/.");
}

TEST(CDirectoryIterator, CreateFlagMakesOneLevel)
{
    coretest::TemporaryFolder folder;
    Core::CDirectoryIterator created((folder / "new").c_str(), true, 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "new"));
    Core::CDirectoryIterator deeper((folder / "a/b").c_str(), true, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "a"));
    char buffer[260];
    EXPECT_TRUE(created.next(buffer));
}

TEST(CDirectoryIterator, FileIsNotAFolder)
{
    coretest::TemporaryFolder folder;
    const std::string file = folder.write("file", "1");
    Names names;
    Core::list_files(file.c_str(), names);
    EXPECT_TRUE(names.empty());
}

TEST(CDirectoryIterator, SymbolicLinksAreNotFollowed)
{
    coretest::TemporaryFolder folder;
    folder.write("real/inside", "1");
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    Names names;
    Core::list_files_recursive(folder.str().c_str(), names, -1);
    EXPECT_EQ(names, (Names{"link", "/real", "/real/inside"}));
}

TEST_F(DirectoryTree, RecursiveListingDepthLimits)
{
    struct Row {
        int depth;
        Names expected;
    } rows[] = {
        {0, {"/..dots", ".hidden", "/S", "a.txt"}},
        {1, {"/..dots", "/..dots/k.txt", ".hidden", "/S", "/S/T", "/S/x.wav", "a.txt"}},
        {2, {"/..dots", "/..dots/k.txt", ".hidden", "/S", "/S/T", "/S/T/U", "/S/T/y.wav", "/S/x.wav", "a.txt"}},
        {-1,
         {"/..dots", "/..dots/k.txt", ".hidden", "/S", "/S/T", "/S/T/U", "/S/T/U/z.wav", "/S/T/y.wav", "/S/x.wav",
          "a.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        Names names;
        Core::list_files_recursive(folder.str().c_str(), names, row.depth);
        EXPECT_EQ(names, row.expected);
    }
}

TEST_F(DirectoryTree, RecursiveListingOfAMissingFolderAddsNothing)
{
    Names names{"kept"};
    Core::list_files_recursive((folder / "nothing").c_str(), names, -1);
    EXPECT_EQ(names, (Names{"kept"}));
}

}  // namespace
