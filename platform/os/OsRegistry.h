#pragma once

#include <optional>
#include <string>

namespace os {

// The two stores of registry values: the current user's (writable) and the machine-wide one
// (read-only here; an installer seeds it).
enum class RegistryHive { kCurrentUser, kLocalMachine };

enum class RegistryWrite {
    kReplace,
    kOnlyIfAbsent,  // keeps a value that is already there, whatever it holds
};

// The folder of both stores: the setting when given, else $QUORVEL_REGISTRY_ROOT, else
// $XDG_CONFIG_HOME (or ~/.config) / "KDR Quorvel/registry". An empty text clears the setting.
void setRegistryRoot(const std::string& folder);
std::string registryRoot();

// The key=value file of a hive: "[key path]" section lines, then "name=value" lines, UTF-8,
// with '%', '=', '[', ']', CR and LF written as %XX where they would be read otherwise.
std::string registryFilePath(RegistryHive hive);

// Key paths and names compare without regard to ASCII case and trailing '\' as the system's
// registry does; the text is returned as stored. Nothing when the store, key or value is missing.
std::optional<std::string> registryReadValue(RegistryHive hive, const std::string& keyPath,
                                             const std::string& name);

// Into the current user's store (its key is created as needed), replacing the file atomically.
// True when the value was stored; false on a file failure or when kOnlyIfAbsent found one.
bool registryWriteValue(const std::string& keyPath, const std::string& name, const std::string& value,
                        RegistryWrite mode);

}  // namespace os
