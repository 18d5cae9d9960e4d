#pragma once

#include <string>

#include "CORE/CString.h"

namespace Core {

// Registry values: written to the current user's key; reads fall back to the machine-wide key
// and copy what they find there for the user, so an installer can seed values for everyone.
// Texts are UTF-8 here and UTF-16 in the store.

// "Software\<maker>\<product>\" into out; returns its text.
const char* make_registry_key_path(CString& out, const char* maker, const char* product);

// True when the value was stored.
bool registry_write_string(const char* keyPath, const char* valueName, const char* text);

// True when the value was found; out then holds it, else the default (or an empty text). A
// missing value is stored with the default for the user. A value the user already has is never
// replaced, also not when it is too long to be read (more than 258 UTF-16 units). out cuts a
// value longer than its capacity.
bool registry_read_string(const char* keyPath, const char* valueName, CString& out, const char* defaultText);

// The value, or an empty text when neither key holds it.
std::string registry_read_std_string(const char* keyPath, const char* valueName);

}  // namespace Core
