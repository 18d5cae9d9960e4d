#pragma once

// The account's credentials kept from one use of the plug-in to the next: the e-mail address
// scrambled under the content manager's registry key of the current user, the password only in
// the credential store. The registry's "pass" value is only ever written empty.

#include <string>

#include "CORE/CResult.h"

namespace BManager {

class CAccountClient;
class account_data_t;

constexpr const char* kCredentialsMaker = "BRENNIX";
constexpr const char* kCredentialsProduct = "b-man";
constexpr const char* kStoredEmailValue = "email";
constexpr const char* kStoredPasswordValue = "pass";

// XORed byte by byte (index mod its length) into the e-mail address before Base64. Every build
// that reads another's values needs the same text.
constexpr const char kCredentialKey[] =
    "ejwyq12810xjgk0hn9g9jw3rfnn z3k2o4nfv189yq059k065tw09rjuu04r9hu5kzvffmvgezgh1kwxelv8c68aixg";
constexpr size_t kCredentialKeyLength = sizeof kCredentialKey - 1;
static_assert(kCredentialKeyLength == 91);

// XOR with the key, then Base64; zero bytes of the XOR are kept.
std::string ScrambleCredential(const std::string& text);
// Base64 decoding (up to the first character outside the alphabet), then XOR with the key.
std::string UnscrambleCredential(const std::string& text);

// "Software\BRENNIX\b-man\".
std::string storedCredentialsKeyPath();

// Replaces the record's e-mail address and password: the address from the current user's
// values only, the password from the credential store; each empty when missing.
void LoadStoredCredentials(account_data_t& record);
// Keeps the address and the password (an empty one only when allowed, which clears the stored
// one); writes nothing without an address or with a refused empty password.
void SaveStoredCredentials(const std::string& email, const std::string& password, bool allowEmptyPassword);
// Logs in and, after a successful login with both texts given, keeps them. The login's result.
Core::CResult LoginAndRemember(account_data_t& record, CAccountClient& client);
// The logout rule: the record's password is emptied and so is the stored one; the address stays.
void ForgetStoredPassword(account_data_t& record);

}  // namespace BManager
