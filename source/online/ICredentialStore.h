#pragma once

// Where the content manager keeps the account's password: the desktop's secret store, never a
// file. Installable, so that tests use one of their own.

#include <string>

namespace BManager {

class ICredentialStore {
public:
    virtual ~ICredentialStore() = default;

    // False when no store answers; then nothing is kept and the login page asks each time.
    virtual bool is_available() = 0;
    // The password of the account with this e-mail address; true when it was stored.
    virtual bool store_password(const std::string& email, const std::string& password) = 0;
    // Empty when none is stored.
    virtual std::string lookup_password(const std::string& email) = 0;
    // True when the store was asked and holds none for the address afterwards.
    virtual bool clear_password(const std::string& email) = 0;
};

// The installed store, else the process's Secret Service store.
ICredentialStore& credential_store();
// Null gives the Secret Service store back. Not while a login or logout runs.
void install_credential_store(ICredentialStore* store);

}  // namespace BManager
