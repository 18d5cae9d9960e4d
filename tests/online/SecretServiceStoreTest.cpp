#include "source/online/SecretServiceStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "CORE/HttpClient.h"
#include "online/AccountTestSupport.h"
#include "platform/os/OsRegistry.h"
#include "source/online/StoredCredentials.h"
#include "source/online/account_data_t.h"

namespace {

TEST(SecretServiceStore, ASessionBusAddressPointingNowhereLeavesOnlyTheAddressStored)
{
    accounttest::ScratchAccountSetup setup;
    testsupport::EnvironmentOverride environment;
    const std::string nowhere = "unix:path=" + (setup.folder() / "no-bus").string();
    environment.set("DBUS_SESSION_BUS_ADDRESS", nowhere.c_str());

    BManager::SecretServiceStore store;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.is_available());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(BManager::SecretServiceStore::kProbeLimitMs));
    EXPECT_FALSE(store.store_password("u@h.x", "secret"));
    EXPECT_EQ(store.lookup_password("u@h.x"), "");
    EXPECT_FALSE(store.clear_password("u@h.x"));

    // A good login through this store keeps the address and never the password.
    BManager::install_credential_store(&store);
    testsupport::TestCertificateAuthority certificates(setup.folder());
    Core::http::setTrustedCertificates(certificates.ca_file());
    {
        accounttest::AccountServer server(certificates.loopback());
        server.answer(200, accounttest::accountReply("<expansionlist/>"));
        setup.setServer(server.baseUrl(), accounttest::testLoginPath());
        accounttest::OwnerRecorder owner;
        BManager::CAccountClient client(&owner);
        BManager::account_data_t record(&owner);
        record.setEmail("u@h.x");
        record.setPassword("secret");
        EXPECT_EQ(BManager::LoginAndRemember(record, client).code, 0);
    }
    Core::http::setTrustedCertificates("");
    BManager::account_data_t next;
    BManager::LoadStoredCredentials(next);
    BManager::install_credential_store(nullptr);
    EXPECT_EQ(next.getEmail(), "u@h.x");
    EXPECT_EQ(next.getPassword(), "");
    EXPECT_EQ(os::registryReadValue(os::RegistryHive::kCurrentUser, BManager::storedCredentialsKeyPath(), "pass"),
              std::optional<std::string>(""));
}

}  // namespace
