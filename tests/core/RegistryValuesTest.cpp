/*
 * Exercises the registry helpers on stores kept as files under a temporary folder. A read looks
 * for the user's value first, then for the machine-wide one, then takes the default. What the
 * fallback finds is stored for the user, unless the user already has a value under that name. The
 * fixture supplies direct access to both stores, so tests can set up the machine side and inspect
 * the user side without going through the helpers under test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CORE/RegistryValues.h"
#include "platform/os/OsRegistry.h"
#include "support/TestSupport.h"

namespace {

// Ends with a backslash, the form that make_registry_key_path produces.
const char* const kKey = "Software\\BRENNIX\\Quorvel\\";

// GoogleTest builds a new fixture for each test, so values written by one test do not reach the
// next.
class RegistryValuesTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::makeTemporaryFolder("registry-values");
        // Has to happen before the test's first registry call, so that its values land in the
        // temporary folder.
        os::setRegistryRoot(root.string());
    }
    void TearDown() override
    {
        // The root is reset before the folder goes, so the registry is not left pointing at a
        // deleted place.
        os::setRegistryRoot("");
        std::filesystem::remove_all(root);
    }

    // What an installer leaves in the machine-wide store.
    void seedMachine(const std::string& name, const std::string& value)
    {
        // Appends, so earlier seeds survive; the section header is repeated on each call and the
        // reader has to cope with that. The temporary stream closes at the end of the statement,
        // which puts the value on disk before the next read. Name and value are written unescaped
        // and must not contain line breaks.
        std::ofstream(os::registryFilePath(os::RegistryHive::kLocalMachine), std::ios::app)
            << "[" << kKey << "]\n" << name << "=" << value << "\n";
    }

    // Bypasses the fallback and the copying of the Core read functions, so looking does not change
    // the store. An empty optional tells a missing value from an empty one.
    std::optional<std::string> userValue(const char* name)
    {
        return os::registryReadValue(os::RegistryHive::kCurrentUser, kKey, name);
    }

    std::filesystem::path root;
};

TEST_F(RegistryValuesTest, KeyPathIsFilledAndEndsWithABackslash)
{
    Core::CStringBufferd<256> path;
    EXPECT_STREQ(Core::make_registry_key_path(path, "BRENNIX", "KDR Quorvel"), "Software\\BRENNIX\\KDR Quorvel\\");
    // Capacity includes the terminator: 12 bytes hold the 11 characters of "Software\BR".
    Core::CStringBufferd<12> small;
    EXPECT_STREQ(Core::make_registry_key_path(small, "BRENNIX", "KDR Quorvel"), "Software\\BR")
        << "cut at the buffer's capacity";
}

TEST_F(RegistryValuesTest, WrittenValueIsReadInPlaceOfTheDefault)
{
    ASSERT_TRUE(Core::registry_write_string(kKey, "LastBrowserPath", "/music/kits"));
    Core::CStringBufferd<775> out;
    EXPECT_TRUE(Core::registry_read_string(kKey, "LastBrowserPath", out, "/"));
    EXPECT_STREQ(out.get(), "/music/kits");
    EXPECT_EQ(Core::registry_read_std_string(kKey, "LastBrowserPath"), "/music/kits");
}

TEST_F(RegistryValuesTest, MachineWideValueIsReadAndCopiedForTheUser)
{
    seedMachine("replace_text_edit", "true");
    Core::CStringBufferd<128> out;
    EXPECT_TRUE(Core::registry_read_string(kKey, "replace_text_edit", out, "false"));
    EXPECT_STREQ(out.get(), "true");
    EXPECT_EQ(userValue("replace_text_edit").value_or("?"), "true");

    seedMachine("email", "a@example.org");
    // The std::string form has no default, yet it copies a machine-wide value to the user just
    // like the buffer form.
    EXPECT_EQ(Core::registry_read_std_string(kKey, "email"), "a@example.org");
    EXPECT_EQ(userValue("email").value_or("?"), "a@example.org");
}

TEST_F(RegistryValuesTest, MissingValueWithDefaultStoresTheDefault)
{
    Core::CStringBufferd<128> out;
    // False reports that the default was used, even though the output is filled and the default is
    // stored.
    EXPECT_FALSE(Core::registry_read_string(kKey, "zoom", out, "100"));
    EXPECT_STREQ(out.get(), "100");
    EXPECT_EQ(userValue("zoom").value_or("?"), "100");

    Core::CStringBufferd<128> again;
    // The first default sticks: the stored "100" now counts as a found value and "75" is ignored.
    EXPECT_TRUE(Core::registry_read_string(kKey, "zoom", again, "75"));
    EXPECT_STREQ(again.get(), "100");
}

TEST_F(RegistryValuesTest, MissingValueWithoutDefaultStoresNothing)
{
    Core::CStringBufferd<128> out;
    // Old content makes it visible that a failed read empties the output.
    out.set("old");
    EXPECT_FALSE(Core::registry_read_string(kKey, "pass", out, nullptr));
    EXPECT_STREQ(out.get(), "");
    EXPECT_EQ(Core::registry_read_std_string(kKey, "pass"), "");
    EXPECT_FALSE(userValue("pass").has_value());
    // Without a default a failed read does not even create the user's file.
    EXPECT_FALSE(std::filesystem::exists(os::registryFilePath(os::RegistryHive::kCurrentUser)));
}

TEST_F(RegistryValuesTest, TextsOutsideAsciiSurviveUnchanged)
{
    // The literal is split before "e" because a hex escape would otherwise take that letter as
    // another digit.
    const char* text = "Gr\xC3\xBC\xC3\x9F" "e \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC";
    ASSERT_TRUE(Core::registry_write_string(kKey, "\xC3\xA9tat", text));
    Core::CStringBufferd<775> out;
    EXPECT_TRUE(Core::registry_read_string(kKey, "\xC3\xA9tat", out, nullptr));
    EXPECT_STREQ(out.get(), text);
}

TEST_F(RegistryValuesTest, ValuesLongerThan258UnitsCountAsMissing)
{
    // Two bytes of UTF-8 per unit: the limit is in UTF-16 units, not in bytes.
    std::string longest;
    // 258 characters of two bytes make 516 bytes but only 258 units, so the value still fits. The
    // 775-byte output holds any such text: 258 units of at most three bytes plus the terminator.
    for (int i = 0; i < 258; ++i)
        longest += "\xC3\xA9";
    ASSERT_TRUE(Core::registry_write_string(kKey, "fits", longest.c_str()));
    Core::CStringBufferd<775> out;
    EXPECT_TRUE(Core::registry_read_string(kKey, "fits", out, nullptr));
    EXPECT_EQ(std::string(out.get()), longest);

    // Writing has no such limit: the long value is stored, and only reading treats it as missing.
    ASSERT_TRUE(Core::registry_write_string(kKey, "tooLong", std::string(259, 'x').c_str()));
    EXPECT_FALSE(Core::registry_read_string(kKey, "tooLong", out, nullptr));
    EXPECT_EQ(Core::registry_read_std_string(kKey, "tooLong"), "");

    seedMachine("machineTooLong", std::string(300, 'm'));
    EXPECT_EQ(Core::registry_read_std_string(kKey, "machineTooLong"), "");
    EXPECT_FALSE(userValue("machineTooLong").has_value()) << "nothing found, nothing copied";
}

TEST_F(RegistryValuesTest, ALongUserValueIsNeverOverwritten)
{
    // Too long to be read, but still present in the user's store. The fallback must therefore
    // check for existence, not for a readable value, before it stores anything.
    const std::string users(300, 'u');
    ASSERT_TRUE(Core::registry_write_string(kKey, "withDefault", users.c_str()));
    ASSERT_TRUE(Core::registry_write_string(kKey, "withMachine", users.c_str()));
    seedMachine("withMachine", "machine");

    Core::CStringBufferd<775> out;
    EXPECT_FALSE(Core::registry_read_string(kKey, "withDefault", out, "default"));
    EXPECT_STREQ(out.get(), "default");
    EXPECT_EQ(userValue("withDefault").value_or("?"), users) << "the default does not replace it";

    EXPECT_TRUE(Core::registry_read_string(kKey, "withMachine", out, "default"));
    EXPECT_STREQ(out.get(), "machine");
    EXPECT_EQ(userValue("withMachine").value_or("?"), users) << "the machine-wide copy does not replace it";
    // The std::string form is checked as well, since it also copies machine-wide values.
    EXPECT_EQ(Core::registry_read_std_string(kKey, "withMachine"), "machine");
    EXPECT_EQ(userValue("withMachine").value_or("?"), users);
}

TEST_F(RegistryValuesTest, UserValueWinsOverTheMachineWideOne)
{
    seedMachine("skin", "Factory");
    ASSERT_TRUE(Core::registry_write_string(kKey, "skin", "Dark"));
    Core::CStringBufferd<128> out;
    EXPECT_TRUE(Core::registry_read_string(kKey, "skin", out, nullptr));
    EXPECT_STREQ(out.get(), "Dark");
}

TEST_F(RegistryValuesTest, OutputIsCutAtItsCapacity)
{
    ASSERT_TRUE(Core::registry_write_string(kKey, "path", "/a/rather/long/path"));
    Core::CStringBufferd<8> out;
    // Truncation still counts as success: 8 bytes hold 7 characters and the terminator.
    EXPECT_TRUE(Core::registry_read_string(kKey, "path", out, nullptr));
    EXPECT_STREQ(out.get(), "/a/rath");
}

TEST_F(RegistryValuesTest, NamesBeyondTheSystemLimitsFail)
{
    // One character over the limit; the 1023 below is the longest name accepted.
    const std::string longName(1024, 'n');
    EXPECT_FALSE(Core::registry_write_string(kKey, longName.c_str(), "x"));
    EXPECT_TRUE(Core::registry_write_string(kKey, std::string(1023, 'n').c_str(), "x"));
    Core::CStringBufferd<16> out;
    // A name that is too long acts like a missing value and yields the default.
    EXPECT_FALSE(Core::registry_read_string(kKey, longName.c_str(), out, "d"));
    EXPECT_STREQ(out.get(), "d");
    EXPECT_FALSE(Core::registry_write_string(nullptr, "v", "x"));
    EXPECT_FALSE(Core::registry_write_string(kKey, "v", nullptr));
}

// Thread and index together make the name unique, as in "v2_5", so no writer replaces another's
// value.
std::string writerValueName(int thread, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "v%d_%d", thread, index);
    return name;
}

TEST_F(RegistryValuesTest, WritersOnSeveralThreadsLoseNoValue)
{
    std::vector<std::thread> writers;
    // The thread number is captured by value, because the loop changes t while the threads run.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            // The 32 values share one key in one store, so a writer saving an outdated state would
            // drop values of the others.
            for (int i = 0; i < 8; ++i) {
                const std::string name = writerValueName(t, i);
                Core::registry_write_string(kKey, name.c_str(), name.c_str());
            }
        });
    // Joining first ensures that the reads below see finished writes; destroying a joinable thread
    // would also end the program.
    for (std::thread& writer : writers)
        writer.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 8; ++i) {
            const std::string name = writerValueName(t, i);
            EXPECT_EQ(Core::registry_read_std_string(kKey, name.c_str()), name);
        }
}

}  // namespace
