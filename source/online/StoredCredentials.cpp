#include "source/online/StoredCredentials.h"

#include <optional>

#include "CORE/CString.h"
#include "CORE/HttpCodecs.h"
#include "CORE/RegistryValues.h"
#include "platform/os/OsRegistry.h"
#include "source/online/CAccountClient.h"
#include "source/online/ICredentialStore.h"
#include "source/online/account_data_t.h"

namespace BManager {

namespace {

std::string xorWithKey(std::string bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ kCredentialKey[i % kCredentialKeyLength]);
    return bytes;
}

// The current user's value only: a machine-wide value never picks the account.
std::string readUserValue(const char* name)
{
    const std::optional<std::string> value =
        os::registryReadValue(os::RegistryHive::kCurrentUser, storedCredentialsKeyPath(), name);
    return value ? *value : std::string();
}

}  // namespace

std::string ScrambleCredential(const std::string& text) { return Core::http::base64_encode(xorWithKey(text)); }

std::string UnscrambleCredential(const std::string& text) { return xorWithKey(Core::http::base64_decode(text)); }

std::string storedCredentialsKeyPath()
{
    Core::CStringBufferd<256> path;
    return Core::make_registry_key_path(path, kCredentialsMaker, kCredentialsProduct);
}

void LoadStoredCredentials(account_data_t& record)
{
    const std::string stored = readUserValue(kStoredEmailValue);
    const std::string email = stored.empty() ? std::string() : UnscrambleCredential(stored);
    std::string password;
    if (!email.empty()) {
        ICredentialStore& store = credential_store();
        if (store.is_available())
            password = store.lookup_password(email);
    }
    record.setEmail(email);
    record.setPassword(password);
}

void SaveStoredCredentials(const std::string& email, const std::string& password, bool allowEmptyPassword)
{
    if (email.empty() || (password.empty() && !allowEmptyPassword))
        return;
    ICredentialStore& store = credential_store();
    if (store.is_available()) {
        // The store keeps one account: a login under another address takes the old secret out.
        const std::string stored = readUserValue(kStoredEmailValue);
        const std::string previous = stored.empty() ? std::string() : UnscrambleCredential(stored);
        if (!previous.empty() && previous != email)
            store.clear_password(previous);
        if (password.empty())
            store.clear_password(email);
        else
            store.store_password(email, password);
    }
    const std::string key = storedCredentialsKeyPath();
    Core::registry_write_string(key.c_str(), kStoredEmailValue, ScrambleCredential(email).c_str());
    Core::registry_write_string(key.c_str(), kStoredPasswordValue, "");
}

Core::CResult LoginAndRemember(account_data_t& record, CAccountClient& client)
{
    const Core::CResult result = client.AccountLogin(&record);
    if (result.equals(Core::CResult::ok_result) && record.hasCredentials())
        SaveStoredCredentials(record.getEmail(), record.getPassword(), false);
    return result;
}

void ForgetStoredPassword(account_data_t& record)
{
    record.setPassword("");
    SaveStoredCredentials(record.getEmail(), record.getPassword(), true);
}

}  // namespace BManager
