#pragma once

// The content manager's account record: the credentials as typed or stored, and what the last
// account replies brought, with the per-expansion download state of the expansion list.

#include <cstdint>
#include <string>
#include <vector>

namespace Merra {
class CBitmap;
}

namespace BManager {

class IAccountOwner;

// One row of the account's expansion list, copied by value into the list.
struct account_expansion_t {
    enum Kind : int32_t { kAccountExpansion = 0, kMoreHeading = 1, kOrderExpansion = 2 };
    enum ThirdParty : int32_t { kThirdPartyNone = 0, kThirdPartyDownload = 1, kThirdPartyNoDownload = 2 };

    uint64_t uid = 0;
    std::string name;
    std::string icon;                     // absolute URL
    Merra::CBitmap* iconBitmap = nullptr;  // one counted reference, held by the list's row
    std::string url;                      // as the reply gives it
    bool installed = false;
    int32_t kind = kAccountExpansion;
    float progress = 0.0f;
    float rate = 0.0f;  // smoothed transfer rate
    int32_t state = 0;  // 0: idle
    std::string localPath;
    int32_t thirdParty = kThirdPartyNone;
};

// No locks of its own: the window's login thread fills it, the GUI thread and the expansion
// list's workers read and update rows. Entry pointers stay valid only until the list changes.
class account_data_t {
public:
    explicit account_data_t(IAccountOwner* owner = nullptr) : owner(owner) {}
    // Releases the icons still held.
    ~account_data_t();
    account_data_t(const account_data_t&) = delete;
    account_data_t& operator=(const account_data_t&) = delete;

    std::string getEmail() const { return email; }
    void setEmail(const std::string& text) { email = text; }
    std::string getPassword() const { return password; }
    void setPassword(const std::string& text) { password = text; }
    std::string getUserName() const { return userName; }
    void setUserName(const std::string& text) { userName = text; }

    bool hasCredentials() const { return !email.empty() && !password.empty(); }
    // An '@' after the first character, and a last '.', if any, behind that first '@'.
    bool isEmailValid() const;

    // Keeps the first row of a uid: false (the row not taken, its icon still the caller's)
    // when the uid is already listed.
    bool addExpansion(const account_expansion_t& row);
    void clearExpansions();
    const std::vector<account_expansion_t>& getExpansions() const { return expansions; }
    std::vector<account_expansion_t>& getExpansions() { return expansions; }
    bool hasExpansion(uint64_t uid) const;

    // Entries are found by their address in the list; any other address changes nothing.
    void markInstalled(account_expansion_t* entry);
    void setExpansionProgress(account_expansion_t* entry, int32_t state, float progress, float rate);
    void setExpansionLocalPath(account_expansion_t* entry, const std::string& path);

    IAccountOwner* getOwner() const { return owner; }

private:
    account_expansion_t* findEntry(const account_expansion_t* entry);

    std::string email;
    std::string password;
    std::string userName;
    std::vector<account_expansion_t> expansions;
    IAccountOwner* owner;
};

}  // namespace BManager
