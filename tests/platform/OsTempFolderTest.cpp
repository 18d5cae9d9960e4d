#include "platform/os/OsTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

TEST(OsTempFolder, TemporaryFolderComesFromTmpdirElseTmp)
{
    struct Row {
        const char* name;
        const char* tmpdir;  // null: unset
        const char* folder;
    };
    const Row rows[] = {
        {"set", "/var/scratch", "/var/scratch"},
        {"trailing slashes", "/var/scratch//", "/var/scratch"},
        {"root", "/", "/"},
        {"empty", "", "/tmp"},
        {"unset", nullptr, "/tmp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::EnvironmentOverride environment;
        environment.set("TMPDIR", row.tmpdir);
        EXPECT_EQ(os::temporaryFolder(), row.folder);
    }
}

TEST(OsTempFolder, PrivateFolderIsMadeForTheUserOnlyWhateverTheMask)
{
    const fs::path root = testsupport::makeTemporaryFolder("private");
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(0777)}) {
        SCOPED_TRACE(mask);
        const fs::path folder = root / ("mask" + std::to_string(mask));
        const mode_t saved = ::umask(mask);
        const bool made = os::makePrivateFolder((folder.string() + "/").c_str());
        ::umask(saved);
        EXPECT_TRUE(made);
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(os::makePrivateFolder(folder.c_str())) << "an existing private folder is taken";
    }
    fs::remove_all(root);
}

TEST(OsTempFolder, PrivateFilesAreNewPlainFilesOfTheFolder)
{
    const fs::path root = testsupport::makeTemporaryFolder("private");
    const fs::path folder = root / "mine";
    ASSERT_TRUE(os::makePrivateFolder(folder.c_str()));
    const std::string bytes = "spilled bytes";
    ASSERT_EQ(os::writePrivateFile(folder.c_str(), "a", bytes.data(), bytes.size()), os::PrivateFileResult::kWritten);
    EXPECT_EQ(os::writePrivateFile(folder.c_str(), "a", "other", 5), os::PrivateFileResult::kNameTaken);

    char back[13] = {};
    EXPECT_TRUE(os::readPrivateFile(folder.c_str(), "a", back, sizeof back));
    EXPECT_EQ(std::string(back, sizeof back), bytes) << "the taken name kept its bytes";
    EXPECT_FALSE(os::readPrivateFile(folder.c_str(), "a", back, sizeof back - 1)) << "another size";

    for (const char* name : {"", ".", "..", "../escape", "sub/a"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(os::writePrivateFile(folder.c_str(), name, "x", 1), os::PrivateFileResult::kFailed);
        EXPECT_FALSE(os::removePrivateFile(folder.c_str(), name));
    }
    EXPECT_FALSE(fs::exists(root / "escape"));

    EXPECT_TRUE(os::removePrivateFile(folder.c_str(), "a"));
    EXPECT_FALSE(os::removePrivateFile(folder.c_str(), "a"));
    EXPECT_FALSE(os::readPrivateFile(folder.c_str(), "a", back, sizeof back));
    fs::remove_all(root);
}
