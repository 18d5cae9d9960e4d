#pragma once

// What the account tests share: an account server on 127.0.0.1 (plain or TLS) that records the
// requests it gets, a recorder standing in for the window that owns the client, a credential
// store in memory, and the scratch registry and settings of one test.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/OsRegistry.h"
#include "source/online/CAccountClient.h"
#include "source/online/ContentManager.h"
#include "source/online/IAccountOwner.h"
#include "source/online/ICredentialStore.h"
#include "source/presets/CConfigStore.h"
#include "support/TestCertificateAuthority.h"
#include "support/TestSupport.h"

namespace accounttest {

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

// Answers every request with one status and body; can hold answers until released.
class AccountServer {
public:
    AccountServer() : server_(std::make_unique<httplib::Server>()) { start(); }
    explicit AccountServer(const testsupport::CertificateFiles& certificate)
        : server_(std::make_unique<httplib::SSLServer>(certificate.certificate.c_str(), certificate.key.c_str())),
          secure_(true)
    {
        start();
    }
    ~AccountServer()
    {
        release();
        server_->stop();
        if (listener_.joinable())
            listener_.join();
    }
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    // "https://127.0.0.1:<port>" (or "http://"), no trailing slash.
    std::string baseUrl() const
    {
        return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
    }
    void answer(int status, std::string body)
    {
        std::lock_guard<std::mutex> guard(lock_);
        status_ = status;
        body_ = std::move(body);
    }
    void holdAnswers()
    {
        std::lock_guard<std::mutex> guard(lock_);
        holding_ = true;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            holding_ = false;
        }
        changed_.notify_all();
    }
    // True once this many requests have come (gives up after 10 s).
    bool waitForRequests(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return requests_.size() >= count; });
    }
    std::vector<ReceivedRequest> requests() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return requests_;
    }

private:
    void start()
    {
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock<std::mutex> guard(lock_);
            requests_.push_back({request.method, request.path, request.get_header_value("Content-Type"), request.body});
            changed_.notify_all();
            changed_.wait(guard, [&] { return !holding_; });
            response.status = status_;
            response.set_content(body_, "text/xml");
        };
        server_->Post(".*", handler);
        server_->Get(".*", handler);
        port_ = server_->bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_->listen_after_bind(); });
        // Up within a few ms; polled in 1 ms steps.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
    int port_ = 0;
    bool secure_ = false;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    int status_ = 200;
    std::string body_;
    bool holding_ = false;
    std::vector<ReceivedRequest> requests_;
};

// The window's side of the client: what the parser wrote into it.
class OwnerRecorder : public BManager::IAccountOwner {
public:
    void set_installer_url(const std::string& url) override { installerUrl = url; }
    void set_manual_url(const std::string& url) override { manualUrl = url; }
    void set_installer_version(const char* version) override { installerVersion = version; }
    BManager::ContentManager* get_content_manager() override { return contentManager; }

    std::string installerUrl = "unchanged installer";
    std::string manualUrl = "unchanged manual";
    std::string installerVersion = "unchanged version";
    BManager::ContentManager* contentManager = nullptr;
};

// Passwords by e-mail address in memory; installed for the test's lifetime.
class FakeCredentialStore : public BManager::ICredentialStore {
public:
    explicit FakeCredentialStore(bool available = true) : available_(available)
    {
        BManager::install_credential_store(this);
    }
    ~FakeCredentialStore() override { BManager::install_credential_store(nullptr); }
    FakeCredentialStore(const FakeCredentialStore&) = delete;
    FakeCredentialStore& operator=(const FakeCredentialStore&) = delete;

    bool is_available() override { return available_; }
    bool store_password(const std::string& email, const std::string& password) override
    {
        if (!available_)
            return false;
        passwords[email] = password;
        return true;
    }
    std::string lookup_password(const std::string& email) override
    {
        const auto found = passwords.find(email);
        return available_ && found != passwords.end() ? found->second : std::string();
    }
    bool clear_password(const std::string& email) override
    {
        passwords.erase(email);
        return available_;
    }

    std::map<std::string, std::string> passwords;

private:
    bool available_;
};

// A registry root of the test's own and the two server settings, both emptied afterwards.
class ScratchAccountSetup {
public:
    ScratchAccountSetup() : folder_(testsupport::makeTemporaryFolder("account"))
    {
        os::setRegistryRoot((folder_ / "registry").string());
        BManager::CAccountClient::registerSettings();
    }
    ~ScratchAccountSetup()
    {
        setServer("", "");
        os::setRegistryRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchAccountSetup(const ScratchAccountSetup&) = delete;
    ScratchAccountSetup& operator=(const ScratchAccountSetup&) = delete;

    void setServer(const std::string& baseUrl, const std::string& loginPath)
    {
        CConfigStore::getValue(BManager::kAccountServerUrlSetting) = baseUrl;
        CConfigStore::getValue(BManager::kAccountLoginPathSetting) = loginPath;
    }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// A login path of the form the server uses: '/' and 61 upper-case letters and digits.
inline std::string testLoginPath() { return "/" + std::string(30, 'Q') + "0123456789" + std::string(21, 'Z'); }

// A reply with every required element around the given lists.
inline std::string accountReply(const std::string& lists, const std::string& userName = "Tester")
{
    return "<?xml version=\"1.0\"?><account><username>" + userName + "</username>" + lists +
           "<installer_win>/files/setup.exe</installer_win><manual_en>http://docs/manual.pdf</manual_en>"
           "<installer_version>1.5.0</installer_version></account>";
}

}  // namespace accounttest
