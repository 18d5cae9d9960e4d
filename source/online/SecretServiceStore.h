#pragma once

// Account passwords in the desktop's Secret Service (through libsecret), one item per e-mail
// address under our own schema.

#include <mutex>
#include <optional>

#include "source/online/ICredentialStore.h"

namespace BManager {

// Schema name and attribute of the items.
constexpr const char* kSecretSchemaName = "com.brennix.bman.Account";
constexpr const char* kSecretEmailAttribute = "email";

class SecretServiceStore : public ICredentialStore {
public:
    // How long finding out whether a Secret Service answers may take.
    static constexpr int kProbeLimitMs = 2000;

    // Asks the session bus once, on first use, whether a Secret Service runs or can be started.
    bool is_available() override;
    bool store_password(const std::string& email, const std::string& password) override;
    std::string lookup_password(const std::string& email) override;
    bool clear_password(const std::string& email) override;

private:
    static bool probeSessionBus();

    std::mutex probeLock;
    std::optional<bool> available;
};

}  // namespace BManager
