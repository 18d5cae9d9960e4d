#include "source/online/StoredCredentials.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CORE/HttpClient.h"
#include "CORE/HttpCodecs.h"
#include "online/AccountTestSupport.h"
#include "platform/os/OsRegistry.h"
#include "source/online/CAccountClient.h"
#include "source/online/account_data_t.h"

namespace {

namespace fs = std::filesystem;
using BManager::account_data_t;

constexpr const char* kCredentialsKeyPath = "Software\\BRENNIX\\b-man\\";
constexpr const char* kStoredEmail = "player@brennix.test";
constexpr const char* kStoredPassword = "Tr0ub4dor&3";

// The scrambled form worked out here from the key text itself.
std::string scrambledByHand(const std::string& text)
{
    std::string bytes = text;
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ BManager::kCredentialKey[i % 91]);
    return Core::http::base64_encode(bytes);
}

std::optional<std::string> userValue(const char* name)
{
    return os::registryReadValue(os::RegistryHive::kCurrentUser, kCredentialsKeyPath, name);
}

bool anyFileHolds(const fs::path& root, const std::string& needle)
{
    std::error_code ignored;
    for (fs::recursive_directory_iterator item(root, ignored), end; item != end; item.increment(ignored)) {
        if (!item->is_regular_file(ignored))
            continue;
        std::ifstream file(item->path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (content.find(needle) != std::string::npos)
            return true;
    }
    return false;
}

TEST(StoredCredentials, TheKeyIsNinetyOneLowerCaseLettersAndDigitsWithOneSpace)
{
    const std::string key = BManager::kCredentialKey;
    ASSERT_EQ(key.size(), 91u);
    int spaces = 0;
    for (const char c : key) {
        spaces += c == ' ' ? 1 : 0;
        EXPECT_TRUE(c == ' ' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
    }
    EXPECT_EQ(spaces, 1);
}

TEST(StoredCredentials, ScramblingUsesTheKeyByteAtEachPositionAndRoundTrips)
{
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += static_cast<char>('A' + i % 26);
    // Byte i of the XOR is byte i mod 91 of the key: 0-90, then 0-8.
    const std::string decoded = Core::http::base64_decode(BManager::ScrambleCredential(hundred));
    ASSERT_EQ(decoded.size(), 100u);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(static_cast<char>(decoded[i] ^ hundred[i]), BManager::kCredentialKey[i < 91 ? i : i - 91]) << i;
    EXPECT_EQ(BManager::ScrambleCredential(hundred), scrambledByHand(hundred));

    // Bytes equal to their key bytes scramble to zero bytes, which survive.
    const std::string keyHead = std::string("x") + std::string(BManager::kCredentialKey).substr(1, 4) + "y";
    const std::string zeros = Core::http::base64_decode(BManager::ScrambleCredential(keyHead));
    EXPECT_EQ(zeros.substr(1, 4), std::string(4, '\0'));
    for (const std::string& text : {hundred, keyHead, std::string(), std::string("\xff\x01 a@b")})
        EXPECT_EQ(BManager::UnscrambleCredential(BManager::ScrambleCredential(text)), text);

    // A stored text that is not Base64 decodes up to its first stray character.
    const std::string scrambled = BManager::ScrambleCredential("abcdef");
    EXPECT_EQ(BManager::UnscrambleCredential(scrambled.substr(0, 4) + "*" + scrambled.substr(4)), "abc");
}

class StoredCredentialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        certificates = std::make_unique<testsupport::TestCertificateAuthority>(setup.folder());
        Core::http::setTrustedCertificates(certificates->ca_file());
        server = std::make_unique<accounttest::AccountServer>(certificates->loopback());
        server->answer(200, accounttest::accountReply("<expansionlist/>"));
        setup.setServer(server->baseUrl(), accounttest::testLoginPath());
        client = std::make_unique<BManager::CAccountClient>(&owner);
    }
    void TearDown() override { Core::http::setTrustedCertificates(""); }

    Core::CResult login(const std::string& email, const std::string& password)
    {
        record.setEmail(email);
        record.setPassword(password);
        return BManager::LoginAndRemember(record, *client);
    }
    // The folders the system writes: the scratch registry and the data root of the process.
    bool anyFileHoldsPassword() const
    {
        const fs::path dataRoot = std::getenv("QUORVEL_DATA_ROOT") ? std::getenv("QUORVEL_DATA_ROOT") : "";
        for (const std::string& form : {std::string(kStoredPassword), BManager::ScrambleCredential(kStoredPassword),
                                        Core::http::base64_encode(kStoredPassword)})
            if (anyFileHolds(setup.folder() / "registry", form) || (!dataRoot.empty() && anyFileHolds(dataRoot, form)))
                return true;
        return false;
    }

    accounttest::ScratchAccountSetup setup;
    std::unique_ptr<testsupport::TestCertificateAuthority> certificates;
    std::unique_ptr<accounttest::AccountServer> server;
    accounttest::OwnerRecorder owner;
    account_data_t record{&owner};
    std::unique_ptr<BManager::CAccountClient> client;
};

TEST_F(StoredCredentialsTest, AGoodLoginKeepsTheScrambledAddressAndThePasswordOnlyInTheStore)
{
    accounttest::FakeCredentialStore store;
    ASSERT_EQ(login(kStoredEmail, kStoredPassword).code, 0);
    EXPECT_EQ(userValue("email"), scrambledByHand(kStoredEmail));
    EXPECT_EQ(userValue("pass"), "");
    EXPECT_EQ(store.passwords, (std::map<std::string, std::string>{{kStoredEmail, kStoredPassword}}));
    EXPECT_FALSE(anyFileHoldsPassword());

    account_data_t next;
    next.setPassword("stale");
    BManager::LoadStoredCredentials(next);
    EXPECT_EQ(next.getEmail(), kStoredEmail);
    EXPECT_EQ(next.getPassword(), kStoredPassword);
    EXPECT_TRUE(next.hasCredentials());
}

TEST_F(StoredCredentialsTest, LogoutClearsTheSecretAndThePasswordValueButKeepsTheAddress)
{
    accounttest::FakeCredentialStore store;
    ASSERT_EQ(login(kStoredEmail, kStoredPassword).code, 0);
    BManager::ForgetStoredPassword(record);
    EXPECT_EQ(record.getPassword(), "");
    EXPECT_EQ(record.getEmail(), kStoredEmail);
    EXPECT_TRUE(store.passwords.empty());
    EXPECT_EQ(userValue("email"), scrambledByHand(kStoredEmail));
    EXPECT_EQ(userValue("pass"), "");

    account_data_t next;
    BManager::LoadStoredCredentials(next);
    EXPECT_EQ(next.getEmail(), kStoredEmail);
    EXPECT_EQ(next.getPassword(), "");
    EXPECT_FALSE(next.hasCredentials());
}

TEST_F(StoredCredentialsTest, ALoginUnderANewAddressTakesTheOldAddresssSecretOut)
{
    accounttest::FakeCredentialStore store;
    ASSERT_EQ(login(kStoredEmail, kStoredPassword).code, 0);
    ASSERT_EQ(login("second@brennix.test", "another secret").code, 0);
    EXPECT_EQ(store.passwords, (std::map<std::string, std::string>{{"second@brennix.test", "another secret"}}));
    EXPECT_EQ(userValue("email"), scrambledByHand("second@brennix.test"));
    EXPECT_FALSE(anyFileHoldsPassword());
    // The same address again keeps its newest secret.
    ASSERT_EQ(login("second@brennix.test", "third secret").code, 0);
    EXPECT_EQ(store.passwords, (std::map<std::string, std::string>{{"second@brennix.test", "third secret"}}));
}

TEST_F(StoredCredentialsTest, ARefusedOrIncompleteLoginWritesNothing)
{
    accounttest::FakeCredentialStore store;
    server->answer(403, "wrong password");
    EXPECT_EQ(login(kStoredEmail, kStoredPassword).message, "wrong password");
    server->answer(200, accounttest::accountReply("<expansionlist/>"));
    // The server may accept an empty password; nothing is kept without one.
    EXPECT_EQ(login(kStoredEmail, "").code, 0);
    EXPECT_EQ(login("", kStoredPassword).code, 0);
    EXPECT_FALSE(userValue("email").has_value());
    EXPECT_FALSE(userValue("pass").has_value());
    EXPECT_TRUE(store.passwords.empty());
}

TEST_F(StoredCredentialsTest, SavingNeedsAnAddressAndAPasswordUnlessAnEmptyOneIsAllowed)
{
    accounttest::FakeCredentialStore store;
    BManager::SaveStoredCredentials("", kStoredPassword, true);
    BManager::SaveStoredCredentials(kStoredEmail, "", false);
    EXPECT_FALSE(userValue("email").has_value());
    EXPECT_FALSE(userValue("pass").has_value());
    BManager::SaveStoredCredentials(kStoredEmail, "", true);
    EXPECT_EQ(userValue("email"), scrambledByHand(kStoredEmail));
    EXPECT_EQ(userValue("pass"), "");
    EXPECT_TRUE(store.passwords.empty());
}

TEST_F(StoredCredentialsTest, OnlyTheCurrentUsersValuesPickTheAccount)
{
    accounttest::FakeCredentialStore store;
    store.passwords[kStoredEmail] = kStoredPassword;
    // An installer's machine-wide values alone.
    const fs::path machineFile = os::registryFilePath(os::RegistryHive::kLocalMachine);
    fs::create_directories(machineFile.parent_path());
    std::ofstream(machineFile) << "[" << kCredentialsKeyPath << "]\nemail=" << scrambledByHand(kStoredEmail)
                               << "\npass=" << scrambledByHand(kStoredPassword) << "\n";
    ASSERT_EQ(os::registryReadValue(os::RegistryHive::kLocalMachine, kCredentialsKeyPath, "email"),
              scrambledByHand(kStoredEmail));

    account_data_t fresh;
    fresh.setEmail("old@x.y");
    fresh.setPassword("old");
    BManager::LoadStoredCredentials(fresh);
    EXPECT_EQ(fresh.getEmail(), "");
    EXPECT_EQ(fresh.getPassword(), "");
    EXPECT_FALSE(userValue("email").has_value()) << "nothing copied for the user";
}

TEST_F(StoredCredentialsTest, WithoutASecretStoreOnlyTheAddressIsKept)
{
    accounttest::FakeCredentialStore store(false);
    ASSERT_EQ(login(kStoredEmail, kStoredPassword).code, 0);
    EXPECT_EQ(userValue("email"), scrambledByHand(kStoredEmail));
    EXPECT_EQ(userValue("pass"), "");
    EXPECT_FALSE(anyFileHoldsPassword());
    account_data_t next;
    BManager::LoadStoredCredentials(next);
    EXPECT_EQ(next.getEmail(), kStoredEmail);
    EXPECT_EQ(next.getPassword(), "");
    EXPECT_FALSE(next.hasCredentials()) << "no log-in by itself";
}

}  // namespace
