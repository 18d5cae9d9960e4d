#pragma once

// The content manager's client of the account server: posts the user's e-mail address and
// password as a form and reads the XML reply into the account record and the owning window.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "CORE/CResult.h"

class TiXmlElement;
namespace httplib {
class ClientImpl;
}
namespace Merra {
class CBitmap;
}

namespace BManager {

class IAccountOwner;
class account_data_t;

// Settings of the account server, both empty by default: the base URL ("https://" and the
// server, no path) and the path of the login form, which is never logged or shown.
constexpr const char* kAccountServerUrlSetting = "AccountServerUrl";
constexpr const char* kAccountLoginPathSetting = "AccountLoginPath";

// Replies above this size are refused unread.
constexpr size_t kMaxAccountReplyBytes = 1024 * 1024;

constexpr const char* kNoAccountServerText = "no account server set";
constexpr const char* kConnectionFailedText = "error while connecting server";
constexpr const char* kInvalidReplyText = "invalid server response";
constexpr const char* kLoginCancelledText = "login cancelled";
constexpr const char* kMoreExpansionsHeading = "MORE EXPANSIONS AVAILABLE";
constexpr uint64_t kMoreExpansionsUid = 100;

// "download" 1, "no_download" 2, anything else (or null) 0.
int ParseThirdParty(const char* value);

// One per window; a login runs on a worker thread and blocks it until the reply has come.
class CAccountClient {
public:
    // A new bitmap for an icon URL (the row takes its reference), or null.
    using IconLoader = std::function<Merra::CBitmap*(const char* url)>;

    // Reads the server settings; no network activity.
    explicit CAccountClient(IAccountOwner* owner);
    ~CAccountClient();
    CAccountClient(const CAccountClient&) = delete;
    CAccountClient& operator=(const CAccountClient&) = delete;

    // Registers both server settings (empty by default) with the global settings.
    static void registerSettings();

    // Logs in with the record's e-mail address and password and reads the reply into it.
    Core::CResult AccountLogin(account_data_t* record);
    // Ends a running login at once; that login then fails. Nothing when none runs.
    void cancel();
    Core::CResult ParseAccountReply(const char* body, size_t length);
    // Links that begin with "http" stay; others are put behind the base URL.
    std::string MakeAbsoluteUrl(const std::string& link) const;

    // The record the next parse fills; each login sets it.
    void setAccount(account_data_t* record) { account = record; }
    account_data_t* getAccount() const { return account; }
    // Replaces the cached-icon loader (for icons from elsewhere).
    void setIconLoader(IconLoader loader) { iconLoader = std::move(loader); }
    const std::string& getBaseUrl() const { return baseUrl; }

private:
    bool serverIsSet() const;
    Core::CResult postLogin(httplib::ClientImpl& client, const std::string& form);
    void readExpansionList(const TiXmlElement& list, int32_t kind);
    void addRow(const TiXmlElement& expansion, int32_t kind);

    IAccountOwner* owner;
    std::string baseUrl;
    std::string loginPath;
    account_data_t* account = nullptr;
    IconLoader iconLoader;

    std::mutex activeLock;
    httplib::ClientImpl* activeClient = nullptr;  // the running login's, under activeLock
    std::atomic<bool> cancelled{false};
};

}  // namespace BManager
