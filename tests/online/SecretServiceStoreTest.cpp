#include "source/online/SecretServiceStore.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "CORE/HttpClient.h"
#include "online/AccountTestSupport.h"
#include "platform/os/OsRegistry.h"
#include "source/online/StoredCredentials.h"
#include "source/online/account_data_t.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A session bus of the test's own (dbus-daemon on a socket in the folder), optionally with a
// service file that makes the Secret Service's name activatable.
class PrivateSessionBus {
public:
    PrivateSessionBus(const fs::path& folder, bool activatableSecrets)
    {
        fs::create_directories(folder / "services");
        if (activatableSecrets)
            std::ofstream(folder / "services" / "org.freedesktop.secrets.service")
                << "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/false\n";
        const fs::path socket = folder / "bus";
        std::ofstream(folder / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
            << "<listen>unix:path=" << socket.string() << "</listen><auth>EXTERNAL</auth>"
            << "<servicedir>" << (folder / "services").string() << "</servicedir>"
            << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        std::string program = "dbus-daemon";
        std::string config = "--config-file=" + (folder / "bus.conf").string();
        std::string noFork = "--nofork";
        char* argv[] = {program.data(), config.data(), noFork.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, argv, environ) != 0)
            daemon_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // Listening within a few ms; polled in 1 ms steps.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (daemon_ != 0 && !fs::exists(socket) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        address_ = "unix:path=" + socket.string();
    }
    ~PrivateSessionBus()
    {
        if (daemon_ != 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool running() const { return daemon_ != 0; }
    const std::string& address() const { return address_; }

private:
    pid_t daemon_ = 0;
    std::string address_;
};

// A client of the bus that owns the Secret Service's name while it lives, answering nothing.
class SecretsNameOwner {
public:
    explicit SecretsNameOwner(const std::string& address)
    {
        const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        connection_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
        if (connection_ == nullptr)
            return;
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.secrets", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, nullptr);
        if (reply != nullptr) {
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            owns_ = answer == 1;  // the primary owner
            g_variant_unref(reply);
        }
    }
    ~SecretsNameOwner()
    {
        if (connection_ != nullptr) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }
    SecretsNameOwner(const SecretsNameOwner&) = delete;
    SecretsNameOwner& operator=(const SecretsNameOwner&) = delete;

    bool owns() const { return owns_; }

private:
    GDBusConnection* connection_ = nullptr;
    bool owns_ = false;
};

TEST(SecretServiceStore, IsAvailableWhenTheBusHasTheServiceRunningOrActivatable)
{
    const fs::path folder = testsupport::makeTemporaryFolder("secret-bus");
    testsupport::EnvironmentOverride environment;
    {
        PrivateSessionBus bus(folder / "plain", false);
        ASSERT_TRUE(bus.running());
        environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
        BManager::SecretServiceStore withoutService;
        EXPECT_FALSE(withoutService.is_available()) << "a bus alone is not a Secret Service";

        SecretsNameOwner owner(bus.address());
        ASSERT_TRUE(owner.owns());
        BManager::SecretServiceStore withService;
        EXPECT_TRUE(withService.is_available());
        // Asked once per store.
        EXPECT_FALSE(withoutService.is_available());
    }
    {
        PrivateSessionBus bus(folder / "activatable", true);
        ASSERT_TRUE(bus.running());
        environment.set("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str());
        BManager::SecretServiceStore startable;
        EXPECT_TRUE(startable.is_available());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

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
