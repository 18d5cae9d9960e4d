#include "CORE/RegistryValues.h"

#include <optional>

#include "platform/os/OsRegistry.h"

namespace Core {

namespace {

// The system's limits: names of at most 1,023 UTF-16 units; values are read only when their
// data, terminator included, takes at most 519 bytes (258 units).
constexpr size_t kMaxNameUnits = 1023;
constexpr size_t kMaxReadBytes = 519;

std::u16string to_wide(const char* text)
{
    char16_t* converted = utf8_to_wide(text, nullptr, -1);
    std::u16string wide(converted);
    free_converted_text(converted);
    return wide;
}

std::string to_utf8(const std::u16string& wide)
{
    char* converted = wide_to_utf8(wide.c_str(), nullptr);
    std::string text(converted);
    free_converted_text(converted);
    return text;
}

// A text as it comes back after a trip through the UTF-16 store.
std::string stored_form(const char* text) { return to_utf8(to_wide(text)); }

bool names_fit(const char* keyPath, const char* valueName)
{
    return keyPath && valueName && to_wide(keyPath).size() <= kMaxNameUnits &&
           to_wide(valueName).size() <= kMaxNameUnits;
}

bool is_readable(const std::string& value) { return (to_wide(value.c_str()).size() + 1) * 2 <= kMaxReadBytes; }

std::optional<std::string> read_value(os::RegistryHive hive, const char* keyPath, const char* valueName)
{
    std::optional<std::string> value = os::registryReadValue(hive, keyPath, valueName);
    if (value && !is_readable(*value))
        return std::nullopt;
    return value;
}

// Copies for the current user never replace what the user has, whatever its length.
void seed_user_value(const char* keyPath, const char* valueName, const std::string& text)
{
    os::registryWriteValue(keyPath, valueName, text, os::RegistryWrite::kOnlyIfAbsent);
}

// Steps shared by both reads: the user's value, else the machine-wide one copied for the user.
std::optional<std::string> read_with_fallback(const char* keyPath, const char* valueName)
{
    if (!names_fit(keyPath, valueName))
        return std::nullopt;
    if (std::optional<std::string> user = read_value(os::RegistryHive::kCurrentUser, keyPath, valueName))
        return stored_form(user->c_str());
    std::optional<std::string> machine = read_value(os::RegistryHive::kLocalMachine, keyPath, valueName);
    if (!machine)
        return std::nullopt;
    const std::string text = stored_form(machine->c_str());
    seed_user_value(keyPath, valueName, text);
    return text;
}

}  // namespace

const char* make_registry_key_path(CString& out, const char* maker, const char* product)
{
    out.set("");
    out.append_format("Software\\%s\\%s\\", maker ? maker : "", product ? product : "");
    return out.c_str();
}

bool registry_write_string(const char* keyPath, const char* valueName, const char* text)
{
    if (!text || !names_fit(keyPath, valueName))
        return false;
    return os::registryWriteValue(keyPath, valueName, stored_form(text), os::RegistryWrite::kReplace);
}

bool registry_read_string(const char* keyPath, const char* valueName, CString& out, const char* defaultText)
{
    out.set(defaultText ? defaultText : "");
    if (std::optional<std::string> value = read_with_fallback(keyPath, valueName)) {
        out.set(value->c_str());
        return true;
    }
    if (defaultText && names_fit(keyPath, valueName))
        seed_user_value(keyPath, valueName, stored_form(defaultText));
    return false;
}

std::string registry_read_std_string(const char* keyPath, const char* valueName)
{
    return read_with_fallback(keyPath, valueName).value_or(std::string());
}

}  // namespace Core
