#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/OsRegistry.h"
#include "support/TestSupport.h"

namespace {

using os::RegistryHive;
using os::RegistryWrite;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

class OsRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::makeTemporaryFolder("os-registry");
        os::setRegistryRoot(root.string());
    }
    void TearDown() override
    {
        os::setRegistryRoot("");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(OsRegistryTest, BothStoresLiveUnderTheRoot)
{
    EXPECT_EQ(os::registryRoot(), root.string());
    EXPECT_EQ(os::registryFilePath(RegistryHive::kCurrentUser), (root / "user.reg").string());
    EXPECT_EQ(os::registryFilePath(RegistryHive::kLocalMachine), (root / "machine.reg").string());

    os::setRegistryRoot("");
    EXPECT_EQ(os::registryRoot(), std::string(std::getenv("QUORVEL_REGISTRY_ROOT")))
        << "without the setting the environment variable moves the root";
    os::setRegistryRoot(root.string());
}

TEST_F(OsRegistryTest, WritesGoToTheUserFileAsKeyValueLines)
{
    ASSERT_TRUE(os::registryWriteValue("Software\\BRENNIX\\KDR Quorvel\\", "LastBrowserPath", "/home/a b",
                                       RegistryWrite::kReplace));
    ASSERT_TRUE(os::registryWriteValue("Software\\BRENNIX\\KDR Quorvel\\", "skin", "Dark", RegistryWrite::kReplace));
    EXPECT_EQ(readFile(os::registryFilePath(RegistryHive::kCurrentUser)),
              "[Software\\BRENNIX\\KDR Quorvel\\]\nLastBrowserPath=/home/a b\nskin=Dark\n");
    EXPECT_FALSE(std::filesystem::exists(os::registryFilePath(RegistryHive::kLocalMachine)))
        << "the machine-wide store is never written";
}

TEST_F(OsRegistryTest, SpecialCharactersSurviveTheFile)
{
    struct Row {
        const char* name;
        const char* value;
    };
    const Row rows[] = {
        {"a=b", "x=y"}, {"[section]", "[not a key]"}, {"line\nbreak", "two\r\nlines"},
        {"100%", "%41 stays %41"}, {"\xC3\xBC", "\xE6\x97\xA5\xE6\x9C\xAC"}, {"empty", ""},
    };
    for (const Row& row : rows)
        ASSERT_TRUE(os::registryWriteValue("Software\\K]ey%\\", row.name, row.value, RegistryWrite::kReplace));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto value = os::registryReadValue(RegistryHive::kCurrentUser, "Software\\K]ey%\\", row.name);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, row.value);
    }
}

TEST_F(OsRegistryTest, KeysAndNamesIgnoreAsciiCaseAndTrailingSeparators)
{
    ASSERT_TRUE(os::registryWriteValue("Software\\Maker\\Product\\", "Email", "a@b", RegistryWrite::kReplace));
    EXPECT_EQ(os::registryReadValue(RegistryHive::kCurrentUser, "SOFTWARE\\maker\\product", "EMAIL").value_or("?"),
              "a@b");
    ASSERT_TRUE(os::registryWriteValue("software\\maker\\product\\", "email", "c@d", RegistryWrite::kReplace));
    EXPECT_EQ(os::registryReadValue(RegistryHive::kCurrentUser, "Software\\Maker\\Product\\", "Email").value_or("?"),
              "c@d");
    EXPECT_EQ(readFile(os::registryFilePath(RegistryHive::kCurrentUser)),
              "[Software\\Maker\\Product\\]\nEmail=c@d\n")
        << "one value, stored under its first spelling";
}

TEST_F(OsRegistryTest, OnlyIfAbsentKeepsAnExistingValue)
{
    EXPECT_TRUE(os::registryWriteValue("K", "v", "first", RegistryWrite::kOnlyIfAbsent));
    EXPECT_FALSE(os::registryWriteValue("K", "v", "second", RegistryWrite::kOnlyIfAbsent));
    EXPECT_EQ(os::registryReadValue(RegistryHive::kCurrentUser, "K", "v").value_or("?"), "first");
    EXPECT_TRUE(os::registryWriteValue("K", "v", "third", RegistryWrite::kReplace));
    EXPECT_EQ(os::registryReadValue(RegistryHive::kCurrentUser, "K", "v").value_or("?"), "third");
}

TEST_F(OsRegistryTest, MissingStoresKeysAndValuesReadAsNothing)
{
    EXPECT_FALSE(os::registryReadValue(RegistryHive::kCurrentUser, "K", "v").has_value());
    EXPECT_FALSE(os::registryReadValue(RegistryHive::kLocalMachine, "K", "v").has_value());
    writeFile(os::registryFilePath(RegistryHive::kLocalMachine),
              "stray=before any key\n[K]\nnot a value line\nv=machine\n[Other]\nw=1\n");
    EXPECT_EQ(os::registryReadValue(RegistryHive::kLocalMachine, "K", "v").value_or("?"), "machine");
    EXPECT_FALSE(os::registryReadValue(RegistryHive::kLocalMachine, "K", "w").has_value());
    EXPECT_FALSE(os::registryReadValue(RegistryHive::kLocalMachine, "K", "stray").has_value());
}

TEST_F(OsRegistryTest, AFailedReplacementLeavesNoTemporaryBehind)
{
    // A folder where the store should be: the final rename fails (also for a superuser).
    const std::string path = os::registryFilePath(RegistryHive::kCurrentUser);
    std::filesystem::create_directories(std::filesystem::path(path) / "occupied");
    EXPECT_FALSE(os::registryWriteValue("K", "v", "lost?", RegistryWrite::kReplace));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path) / "occupied"));
    for (const auto& entry : std::filesystem::directory_iterator(root))
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

}  // namespace
